// What every header of the binary interface needs: symbol visibility and layout checks.
#pragma once

#include <cstddef>
#include <cstdint>

// Marks what the platform's libraries export.
#define TVPLATFORM_API __attribute__((visibility("default")))

// The television's records have fixed layouts, which these pin on 32-bit targets. On a 64-bit desktop a
// record simply grows, and only the field's name is checked.
#define TV_PIN_SIZE(Type, size) static_assert(sizeof(void*) != 4 || sizeof(Type) == (size), "size of " #Type)

// clang-format off
#define TV_PIN_FIELD(Type, field, offset)                                                              \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")            \
    static_assert(sizeof(void*) != 4 || offsetof(Type, field) == (offset), "offset of " #Type "::" #field); \
    _Pragma("GCC diagnostic pop") static_assert(true)
// clang-format on
