/*
 * Sends standard output and standard error to one temporary file while a CapturedLog exists. The
 * constructor saves both descriptors and the log mask, and the destructor puts them back. Text
 * reads the file afresh on every call.
 */
#include "common/captured_log.h"

#include <tvplatform/browser_log.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Holding the stream's lock keeps a logging thread from writing while the descriptor changes.
void Redirect(FILE* stream, int descriptor)
{
    flockfile(stream);
    // Flushed first, so text already buffered still goes to the old target.
    fflush(stream);
    dup2(descriptor, fileno(stream));
    funlockfile(stream);
}

} // namespace

CapturedLog::CapturedLog(int32_t mask)
    : m_file(tmpfile())
    , m_stdout(dup(STDOUT_FILENO))
    , m_stderr(dup(STDERR_FILENO))
    , m_mask(__atomic_exchange_n(&gbLogLevel, mask, __ATOMIC_RELAXED))
{
    fcntl(fileno(m_file), F_SETFL, O_APPEND);
    Redirect(stdout, fileno(m_file));
    Redirect(stderr, fileno(m_file));
}

CapturedLog::~CapturedLog()
{
    __atomic_store_n(&gbLogLevel, m_mask, __ATOMIC_RELAXED);
    Redirect(stdout, m_stdout);
    Redirect(stderr, m_stderr);
    // Printed after the streams are restored, and before the file it reads is closed.
    if (testing::Test::HasFailure())
        fputs(Text().c_str(), stdout);
    close(m_stdout);
    close(m_stderr);
    fclose(m_file);
}

std::string CapturedLog::Text() const
{
    std::string text;
    char block[4096];
    // pread leaves the file offset alone, so reading does not disturb later writes. An error's -1
    // becomes 0 and ends the loop like the end of the file.
    while (
        const ssize_t length = std::max<ssize_t>(0, pread(fileno(m_file), block, sizeof block, text.size())))
        text.append(block, length);
    return text;
}

bool CapturedLog::Contains(const std::string& part) const
{
    return Text().find(part) != std::string::npos;
}
