// The system's gzip and base64, and Python's: codecs that share no mistake with the library's.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

// What a shell command makes of its standard input.
inline std::string Filter(const std::string& input, const std::string& command)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(tmpfile(), fclose);
    fwrite(input.data(), 1, input.size(), file.get());
    fflush(file.get());
    FILE* pipe = popen(("cat /dev/fd/" + std::to_string(fileno(file.get())) + " | " + command).c_str(), "r");
    std::string output;
    for (int c = fgetc(pipe); c != EOF; c = fgetc(pipe))
        output += static_cast<char>(c);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

inline std::string Base64(const std::string& bytes)
{
    return Filter(bytes, "base64 -w0");
}

inline std::string Gzip(const std::string& text)
{
    return Filter(text, "gzip -n");
}

inline std::string TagValue(const std::string& items)
{
    return Filter(items, "gzip -n | base64 -w0 | tr '+/' '-_'");
}

inline std::string Tagged(const std::string& url, const std::string& items)
{
    return url + "?X-RAXO-INF=\"" + TagValue(items) + "\"";
}

// The URL with a tag that Python made of the items; `options` as python_tag.py takes them.
inline std::string PythonTagged(
    const std::string& url, const std::string& items, const std::string& options = "")
{
    return Filter(items, "python3 '" PYTHON_TAG_SCRIPT "' " + options + " '" + url + "'");
}
