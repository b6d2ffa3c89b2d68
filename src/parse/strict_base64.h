// The decoder for data URLs. It insists on whole quanta and on being told the exact size of the result.
#pragma once

#include <cstdint>
#include <string_view>

// A character's value, or 0xff for one outside the alphabet.
uint8_t Base64Value(char c);

// Three bytes for each quantum, whole or begun, less one for each "=".
size_t Base64DecodedSize(std::string_view text);

// Stops after the first padded quantum. False, with nothing written, when either size is wrong.
bool DecodeStrictBase64(std::string_view text, char* out, size_t outSize);
