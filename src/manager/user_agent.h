#pragma once

#include "support/c_string.h"

// The manager's user agent, copied under the manager lock: the text that vStrmMgr_GetUserAgent lends may be
// freed by another thread at any time.
OptionalString CopyUserAgent();
