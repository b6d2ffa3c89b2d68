#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// For its lifetime, sets the log mask and collects standard output and standard error in one text. Assertion
// messages would land there too, so a failing test gets the text printed at the end.
class CapturedLog {
public:
    static constexpr int32_t kEverything = 0xff;

    explicit CapturedLog(int32_t mask = kEverything);
    CapturedLog(const CapturedLog&) = delete;
    ~CapturedLog();

    std::string Text() const;
    bool Contains(const std::string& part) const;

private:
    FILE* m_file;
    int m_stdout;
    int m_stderr;
    int32_t m_mask;
};
