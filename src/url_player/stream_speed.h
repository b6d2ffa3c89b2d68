#pragma once

#include <tvplatform/stream_middleware.h>

// The nearest speed that the middleware can play. Refuses NaN and rates beyond 64 either way, and then leaves
// `speed` alone.
bool getKelStreamSpeed(double rate, IKEL_STREAM_SPEED_T& speed);
