// POSIX timers that expire when a test says so. They also spare ThreadSanitizer the C library's timer
// threads, on which it crashes.
#pragma once

#include <chrono>
#include <functional>

namespace fake_timers {

// Created and not yet deleted.
size_t Existing();

// Lets the timer that was armed with this delay expire, and answers its handler for the caller to run: at
// once, or late, as the real one's thread may. Empty when there is no such timer.
std::function<void()> Expire(std::chrono::seconds delay);

void FailNextCreate();
void FailNextArm();

} // namespace fake_timers
