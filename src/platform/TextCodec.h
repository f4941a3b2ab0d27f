#pragma once
// Game text is code page 932 (Shift-JIS) bytes; the desktop, the file names of games
// unpacked on Linux and our own messages are UTF-8. Conversions never fail: a byte
// that is not code page 932 becomes U+FFFD, a character code page 932 lacks becomes
// '?'. Safe to call from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The UTF-8 form only when every byte was valid code page 932, so a caller can tell a
// real name from one patched with replacement characters.
std::optional<std::string> Cp932ToUtf8Exact(std::string_view cp932);

}  // namespace platform
