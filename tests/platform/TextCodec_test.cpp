/*
 * Checks conversion between code page 932 and UTF-8 in both directions. Cp932ToUtf8 puts U+FFFD in
 * place of each bad byte and goes on, while Cp932ToUtf8Exact gives no value for the same input.
 * Utf8ToCp932 writes one question mark for each character the code page lacks and for each broken
 * sequence.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using platform::Cp932ToUtf8;
using platform::Cp932ToUtf8Exact;
using platform::Utf8ToCp932;

namespace {

struct TCodecCase {
  const char* what;
  std::string cp932;
  std::string utf8;
};

// Pairs that convert both ways unchanged.
const TCodecCase kRoundTrips[] = {
    {"ascii", "Title 01", "Title 01"},
    {"kanji", "\x8e\xe5\x90\x6c\x8c\xf6", "主人公"},
    {"katakana", "\x83\x5e\x83\x43\x83\x67\x83\x8b", "タイトル"},
    {"second byte 0x5C", "\x95\x5c\x83\x5c", "表ソ"},
    {"half-width katakana", "\xb1", "ｱ"},
    {"empty", "", ""},
};

TEST(TextCodecTest, ConvertsBothWays) {
  for (const auto& c : kRoundTrips) {
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.what;
    EXPECT_EQ(Cp932ToUtf8Exact(c.cp932), c.utf8) << c.what;
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.what;
  }
}

TEST(TextCodecTest, InvalidCp932BytesBecomeReplacementCharacters) {
  const TCodecCase cases[] = {
      {"byte not in the code page", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
      {"lead byte at the end", "a\x81", "a\xEF\xBF\xBD"},
      // The ASCII byte after a lead byte is no second byte and must survive.
      {"lead byte before a space", "\x81 x", "\xEF\xBF\xBD x"},
      {"valid text after a bad byte", "\xff\x8e\xe5", "\xEF\xBF\xBD主"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.what;
    // The exact converter must refuse every input that the lenient one had to patch.
    EXPECT_EQ(Cp932ToUtf8Exact(c.cp932), std::nullopt) << c.what;
  }
}

TEST(TextCodecTest, CharactersMissingFromTheCodePageBecomeOneQuestionMarkEach) {
  EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("a\xff" "b"), "a?b");     // not UTF-8 at all
  // A sequence cut short takes a single question mark, and the byte after it is still read as a
  // character of its own.
  EXPECT_EQ(Utf8ToCp932("\xe4\xb8" "A"), "?A");   // a sequence cut short
  EXPECT_EQ(Utf8ToCp932("€主"), "?\x8e\xe5");
}

// Four threads each run both directions two thousand times, and each counts mismatches only in its
// own slot of failures, so no counter is shared between threads.
TEST(TextCodecTest, ThreadsConvertIndependently) {
  const std::string cp932 = "\x8e\xe5\x90\x6c\x8c\xf6\x80";
  const std::string expected = "主人公\xEF\xBF\xBD";
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (Cp932ToUtf8(cp932) != expected || Utf8ToCp932("主") != "\x8e\xe5") ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
