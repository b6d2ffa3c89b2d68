#pragma once

#include <tvmedia/single_stream.h>

// One line of the backend's log.
#define SINGLE_LOG(format, ...) huvpi_log_ex(format "\n", ##__VA_ARGS__)
#define SINGLE_LOG_ENTRY() SINGLE_LOG("%s Enter", __func__)

// True when a precondition of the host holds; otherwise logs it.
#define SINGLE_REQUIRES(condition) \
    (static_cast<bool>(condition) || (SINGLE_LOG("%s refused: needs %s", __func__, #condition), false))
