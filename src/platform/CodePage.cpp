/*
 * Keeps the game's code page in one process-wide atomic and answers questions about the code pages
 * the player knows: their names, whether they use two-byte characters, which bytes lead or trail
 * such characters, and how a person's text names one. kCodePages holds each page's number, printed
 * name and byte width. Lookups by number scan that table, while the per-byte tests use switches.
 * Parsing tries a number first, then the printed names, then the aliases.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace platform {
namespace {

// Set once before any thread that draws text starts; atomic all the same so that a
// tool or test changing it is never a data race.
std::atomic<int> gameCodePage{kDefaultCodePage};

struct TCodePageInfo {
  int number;
  const char* name;  // the name printed for people
  bool doubleByte;
};

// Kept in the same order as kKnownCodePages, which is the order AcceptedCodePages prints them.
constexpr TCodePageInfo kCodePages[] = {
    {932, "shift_jis", true},
    {936, "gbk", true},
    {949, "euc-kr", true},
    {950, "big5", true},
    {1250, "windows-1250", false},
    {1251, "windows-1251", false},
    {1252, "windows-1252", false},
    {1253, "windows-1253", false},
    {1254, "windows-1254", false},
    {1255, "windows-1255", false},
    {1256, "windows-1256", false},
    {1257, "windows-1257", false},
    {874, "windows-874", false},
};

// Other names in common use, lower case.
struct TAlias {
  const char* name;
  int number;
};
// Every alias maps to a number listed in kCodePages.
constexpr TAlias kAliases[] = {
    {"shift-jis", 932}, {"sjis", 932},      {"cp932", 932},    {"ms932", 932},       {"windows-31j", 932},
    {"gb2312", 936},    {"cp936", 936},     {"uhc", 949},      {"cp949", 949},       {"ks_c_5601-1987", 949},
    {"cp950", 950},     {"big-5", 950},     {"tis-620", 874},  {"cp874", 874},
};

// A linear scan of the thirteen entries, returning null for any number not listed.
const TCodePageInfo* Find(int codePage) {
  for (const TCodePageInfo& info : kCodePages) {
    if (info.number == codePage) return &info;
  }
  return nullptr;
}

// Each byte goes through unsigned char, so bytes above 0x7F never reach tolower as negative
// values.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Accepts only plain decimal digits, one to five of them, so the value stays below 100000 and
// cannot overflow. Signs, spaces and empty text give nothing.
std::optional<int> Number(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// Relaxed loads and stores: the atomic only keeps this one int from being accessed in a race, and
// orders no other data.
int GameCodePage() { return gameCodePage.load(std::memory_order_relaxed); }
void SetGameCodePage(int codePage) { gameCodePage.store(codePage, std::memory_order_relaxed); }

bool IsKnownCodePage(int codePage) { return Find(codePage) != nullptr; }

// False both for one-byte pages and for numbers not in the table.
bool IsDoubleByteCodePage(int codePage) {
  const TCodePageInfo* info = Find(codePage);
  return info && info->doubleByte;
}

// Asked for every byte of every text drawn, so a switch rather than a search.
bool IsLeadByteIn(int codePage, uint8_t byte) {
  // Bytes below 0x81 are never lead bytes in any of the four pages; every other page, known or
  // not, has no lead bytes.
  switch (codePage) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

// The ranges ignore which lead byte came before. All four pages accept bytes from 0x40 or 0x41
// upward in the ASCII range, so a trail byte may look like a letter.
bool IsTrailByteIn(int codePage, uint8_t byte) {
  switch (codePage) {
    case 932: return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
    case 936: return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
    case 949: return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) || (byte >= 0x81 && byte <= 0xFE);
    case 950: return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
    default: return false;
  }
}

bool NeedsShaping(int codePage) { return codePage == 1255 || codePage == 1256 || codePage == 874; }

// Example: "Windows-1251" lowers to "windows-1251", loses its prefix and parses as 1251. "gbk"
// fails as a number and matches a printed name, and "sjis" matches only an alias. An unlisted
// number such as "1258" falls through to nothing.
std::optional<int> ParseCodePage(std::string_view text) {
  const std::string lower = Lower(text);
  std::string_view number = lower;
  for (std::string_view prefix : {"windows-", "cp"}) {
    if (number.starts_with(prefix)) number.remove_prefix(prefix.size());
  }
  if (std::optional<int> value = Number(number); value && IsKnownCodePage(*value)) return value;
  for (const TCodePageInfo& info : kCodePages) {
    if (lower == info.name) return info.number;
  }
  for (const TAlias& alias : kAliases) {
    if (lower == alias.name) return alias.number;
  }
  return std::nullopt;
}

// Builds one comma-separated line in table order, such as "932 (shift_jis), 936 (gbk)".
std::string AcceptedCodePages() {
  std::string list;
  for (const TCodePageInfo& info : kCodePages) {
    if (!list.empty()) list += ", ";
    list += std::to_string(info.number) + " (" + info.name + ")";
  }
  return list;
}

// A number not in the table is printed as the bare number.
std::string CodePageName(int codePage) {
  const TCodePageInfo* info = Find(codePage);
  return info ? info->name : std::to_string(codePage);
}

}  // namespace platform
