#pragma once
// The Windows code page a game's text is written in. Games store every string as the
// bytes of the code page of the system they were made on: 932 for Japanese games, 1252
// for most Western European ones, 1251 for Cyrillic, 936, 949 and 950 for Chinese and
// Korean, and so on. The code page is decided once when the game is opened and then
// holds for the whole run; until then (and in programs that never open a game) it is
// 932, the kit's own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kDefaultCodePage = 932;

// The code page of the game being played.
int GameCodePage();
void SetGameCodePage(int codePage);

// Sets the game's code page for the life of the object and puts the old one back
// afterwards (tools and tests that open a game of their own).
class TGameCodePageScope {
 public:
  explicit TGameCodePageScope(int codePage) : previous_(GameCodePage()) { SetGameCodePage(codePage); }
  ~TGameCodePageScope() { SetGameCodePage(previous_); }
  TGameCodePageScope(const TGameCodePageScope&) = delete;
  TGameCodePageScope& operator=(const TGameCodePageScope&) = delete;

 private:
  int previous_;
};

// Every code page the player reads, in the order they are listed to people.
inline constexpr int kKnownCodePages[] = {932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 874};

bool IsKnownCodePage(int codePage);
// 932, 936, 949 and 950: characters of one or two bytes.
bool IsDoubleByteCodePage(int codePage);
// The first byte of a two-byte character in that code page; never in a one-byte code page.
bool IsLeadByteIn(int codePage, uint8_t byte);
// A byte that may follow a lead byte in that code page.
bool IsTrailByteIn(int codePage, uint8_t byte);
// Hebrew, Arabic and Thai, whose letters need shaping that game windows do not do.
bool NeedsShaping(int codePage);

// A code page number ("1251") or a common name ("windows-1251", "shift_jis", "gbk",
// "big5", "euc-kr"), in any letter case; nothing for anything else.
std::optional<int> ParseCodePage(std::string_view text);
// The accepted values, for the one-line error about a value that is none of them.
std::string AcceptedCodePages();
// The name people know the code page by ("windows-1252", "shift_jis").
std::string CodePageName(int codePage);

}  // namespace platform
