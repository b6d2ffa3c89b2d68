#include "single/log.h"

#include "support/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void huvpi_log_ex(const char* format, ...)
{
    constexpr size_t kMaxMessageLength = 502;
    char line[512] = "[MBNEX] ";
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line + strlen(line), kMaxMessageLength + 1, format, arguments);
    va_end(arguments);
    PrintWhole(stderr, line, strlen(line));
}
