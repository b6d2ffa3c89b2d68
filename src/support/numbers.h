// Conversions that are defined for every value that a page or a server can send.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

// The one way from a double to an integer: toward zero, and no further than the type's limits. NaN gives 0.
template<typename Integer>
Integer SaturatingCast(double value)
{
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(Limits::min()))
        return Limits::min();
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<Integer>(value);
}

// The way back from 64-bit pixel arithmetic.
template<typename Integer>
constexpr Integer ClampTo(int64_t value)
{
    static_assert(sizeof(Integer) < sizeof(int64_t));
    using Limits = std::numeric_limits<Integer>;
    return static_cast<Integer>(std::clamp<int64_t>(value, Limits::min(), Limits::max()));
}

constexpr double kMillisecondsPerSecond = 1000.0;

template<typename Integer>
Integer SecondsToMilliseconds(double seconds)
{
    return SaturatingCast<Integer>(seconds * kMillisecondsPerSecond);
}

// A tag or a window id travels through C interfaces in a pointer.
inline void* NumberAsPointer(uint32_t number)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(number));
}

inline uint32_t PointerAsNumber(const void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

namespace KEL {

template<typename Number>
std::string ChangeNumToString(Number number)
{
    return std::to_string(number);
}

} // namespace KEL
