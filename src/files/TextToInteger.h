#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The one text-to-integer rule of the player (command-line numbers, ini values, the
// bracket numbers of message codes): leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X". An empty text, any
// other character or an overflow fails.
std::optional<int32_t> TextToInteger(std::string_view text);
