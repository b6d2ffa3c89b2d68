// Off the set only. The desktop platform pretends to play, and its clock stands still until it is told
// how time should pass. A set's own platform has no such header: build main.cpp alone there.
#include <tvplatform/desktop/control.h>

namespace {

const bool g_clockSet = (desktop::SetClock(desktop::Clock::Fast), true);

} // namespace
