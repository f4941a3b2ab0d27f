#pragma once
// Game text is bytes of the game's code page (932, Shift-JIS, for most games; see
// CodePage.h); the desktop, the file names of games unpacked on Linux and our own
// messages are UTF-8. Conversions never fail: a byte that is not of the code page
// becomes U+FFFD, a character the code page lacks becomes '?'. Safe to call from any
// thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 by the number Windows gives it; DecodeTextExact then checks that text is UTF-8.
inline constexpr int kUtf8CodePage = 65001;

std::string DecodeText(int codePage, std::string_view bytes);
std::string EncodeText(int codePage, std::string_view utf8);
// The UTF-8 form only when every byte was valid in the code page, so a caller can tell
// a real name from one patched with replacement characters.
std::optional<std::string> DecodeTextExact(int codePage, std::string_view bytes);
// The Unicode character of one character of the code page: a byte, or lead byte << 8
// | trail byte; nothing when the code page has no such character.
std::optional<char32_t> DecodeCharacter(int codePage, uint16_t code);

// The same in the code page of the game being played.
std::string DecodeGameText(std::string_view bytes);
std::string EncodeGameText(std::string_view utf8);
std::optional<std::string> DecodeGameTextExact(std::string_view bytes);

// Code page 932 whatever the game's: the kit's own names.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
std::optional<std::string> Cp932ToUtf8Exact(std::string_view cp932);

}  // namespace platform
