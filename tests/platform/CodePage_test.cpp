/*
 * Checks the code-page layer: parsing code-page names and numbers, the one-line list of accepted
 * values, lead- and trail-byte tests for each code page, the game-wide code page set by nested
 * scopes, and conversion between each code page's bytes and UTF-8. Each test runs the functions
 * over a table of cases and tags any failure with the case that caused it.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Glyphs.h"
#include "platform/TextCodec.h"

namespace {

// One parse case; an empty optional means the text must be refused.
struct TNameCase {
  const char* text;
  std::optional<int> codePage;
};

TEST(CodePageTest, ParsesNumbersAndCommonNamesInAnyCase) {
  // Names match in any letter case, and several names share one number, as "SJIS" and "932" both
  // give 932. Code pages outside the known list, such as 1258 and 437, a bare "windows-" prefix
  // and a number with an extra digit all give nothing.
  const TNameCase cases[] = {
      {"1251", 1251},          {"windows-1251", 1251}, {"Windows-1252", 1252}, {"CP1250", 1250},
      {"shift_jis", 932},      {"SJIS", 932},          {"932", 932},           {"gbk", 936},
      {"GB2312", 936},         {"big5", 950},          {"euc-kr", 949},        {"UHC", 949},
      {"windows-1257", 1257},  {"tis-620", 874},       {"1255", 1255},         {"", std::nullopt},
      {"utf-8", std::nullopt}, {"1258", std::nullopt}, {"437", std::nullopt},  {"windows-", std::nullopt},
      {"12510", std::nullopt}, {"latin1", std::nullopt},
  };
  for (const TNameCase& c : cases) EXPECT_EQ(platform::ParseCodePage(c.text), c.codePage) << c.text;
}

TEST(CodePageTest, TheListOfAcceptedValuesNamesEveryCodePage) {
  const std::string accepted = platform::AcceptedCodePages();
  for (const int codePage : platform::kKnownCodePages) {
    EXPECT_NE(accepted.find(std::to_string(codePage)), std::string::npos) << codePage;
  }
  EXPECT_EQ(accepted.find('\n'), std::string::npos);
}

// Each double-byte code page has its own lead bytes; one-byte code pages have none.
TEST(CodePageTest, LeadBytesFollowEachCodePage) {
  struct TLeadCase {
    int codePage;
    uint8_t byte;
    bool lead;
  };
  const TLeadCase cases[] = {
      {932, 0x81, true},   {932, 0x9F, true},  {932, 0xA0, false},  {932, 0xB1, false}, {932, 0xDF, false},
      {932, 0xE0, true},   {932, 0xFC, true},  {932, 0xFD, false},  {936, 0x80, false}, {936, 0x81, true},
      {936, 0xB1, true},   {936, 0xFE, true},  {949, 0xB0, true},   {949, 0xFF, false}, {950, 0xA4, true},
      {950, 0xFE, true},   {1252, 0xE9, false}, {1251, 0x81, false}, {1253, 0xC1, false}, {874, 0xA1, false},
  };
  for (const TLeadCase& c : cases) {
    EXPECT_EQ(platform::IsLeadByteIn(c.codePage, c.byte), c.lead) << c.codePage << " " << int{c.byte};
  }
  // Trail bytes are checked per code page too: 950 takes 0xA1 but not 0x80, and 949 refuses 0x5B.
  EXPECT_FALSE(platform::IsTrailByteIn(950, 0x80));
  EXPECT_TRUE(platform::IsTrailByteIn(950, 0xA1));
  EXPECT_FALSE(platform::IsTrailByteIn(949, 0x5B));
  EXPECT_TRUE(platform::IsDoubleByteCodePage(949));
  EXPECT_FALSE(platform::IsDoubleByteCodePage(1251));
}

TEST(CodePageTest, TheGamesCodePageDecidesLeadBytesUntilTheScopeEnds) {
  // With no scope open the game's code page is 932, so 0xB0 is not a lead byte there but 0x81 is.
  EXPECT_EQ(platform::GameCodePage(), 932);
  EXPECT_FALSE(platform::IsLeadByte(0xB0));
  {
    const platform::TGameCodePageScope korean(949);
    EXPECT_TRUE(platform::IsLeadByte(0xB0));
    // The inner scope overrides the outer one while both live. At the closing brace both end and
    // 932 applies again.
    const platform::TGameCodePageScope french(1252);
    EXPECT_FALSE(platform::IsLeadByte(0x81));
  }
  EXPECT_EQ(platform::GameCodePage(), 932);
  EXPECT_TRUE(platform::IsLeadByte(0x81));
}

TEST(CodePageTest, TextConvertsBothWaysInEachCodePage) {
  struct TCase {
    int codePage;
    std::string bytes, utf8;
  };
  // Each pair must round-trip: both decoders give the UTF-8 text, and the encoder gives back the
  // same bytes.
  const TCase cases[] = {
      {1252, "\xc9p\xe9" "e", "Épée"},
      {1250, "\xa3\xf3" "d\x9f", "Łódź"},
      {1251, "\xcc\xe5\xf7", "Меч"},
      {1253, "\xd3\xf0\xe1\xe8\xdf", "Σπαθί"},
      {1254, "\xde" "afak", "Şafak"},
      {1257, "Au\xf0ros", "Aušros"},
      {936, "\xbd\xa3", "剑"},
      {950, "\xbc\x43", "劍"},
      {949, "\xb0\xcb", "검"},
      {932, "\x8c\x95", "剣"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(platform::DecodeText(c.codePage, c.bytes), c.utf8) << c.codePage;
    EXPECT_EQ(platform::DecodeTextExact(c.codePage, c.bytes), c.utf8) << c.codePage;
    EXPECT_EQ(platform::EncodeText(c.codePage, c.utf8), c.bytes) << c.codePage;
  }
  EXPECT_EQ(platform::DecodeCharacter(1251, 0xC0), U'А');
  // A double-byte character is passed as one number, lead byte high and trail byte low: 0xBDA3 is
  // lead 0xBD with trail 0xA3.
  EXPECT_EQ(platform::DecodeCharacter(936, 0xBDA3), U'剑');
  EXPECT_EQ(platform::DecodeCharacter(1252, 0x81), std::nullopt);  // a byte 1252 leaves undefined
  EXPECT_EQ(platform::DecodeCharacter(936, 0xBD20), std::nullopt);  // no trail byte
  // On a byte with no mapping, the exact decoder gives nothing at all. The lenient one puts the
  // replacement character's UTF-8 bytes in its place and goes on.
  EXPECT_EQ(platform::DecodeTextExact(1252, "a\x81" "b"), std::nullopt);
  EXPECT_EQ(platform::DecodeText(1252, "a\x81" "b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
