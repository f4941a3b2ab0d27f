#pragma once
// A character set detector's guess at what encoding some text is in, through the
// uchardet library. Deciding what to do with the guess is the caller's.

#include <string>
#include <string_view>

namespace platform {

// The detector's name for the encoding ("WINDOWS-1252", "SHIFT_JIS", "GB18030",
// "ASCII"), or empty when it cannot tell.
std::string GuessCharset(std::string_view text);

}  // namespace platform
