// The checked byte reader under the picture, wave and MIDI readers: the numbers it
// reads in both byte orders, and the caller's own error, never a read past the data,
// for every read that would go beyond the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/ByteReader.h"

namespace {

const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF};

class EFormatError : public EGameError {
 public:
  EFormatError() : EGameError("Invalid format") {}
};

[[noreturn]] void RaiseFormatError(const char*) { throw EFormatError(); }

TEST(ByteReader, ReadsBothByteOrdersAtTheCursorAndAtOffsets) {
  TByteReader in(kBytes, "bad");
  EXPECT_EQ(in.U16Le(), 0x0201);
  EXPECT_EQ(in.U16Be(), 0x0304);
  EXPECT_EQ(in.I16Le(), -2);
  EXPECT_TRUE(in.AtEnd());
  in.Seek(0);
  EXPECT_EQ(in.U32Le(), 0x04030201u);
  in.Seek(1);
  EXPECT_EQ(in.U32Be(), 0x020304FEu);
  EXPECT_EQ(in.U8(), 0xFF);
  in.Seek(2);
  EXPECT_EQ(in.I32Le(), static_cast<int32_t>(0xFFFE0403));

  // Reads at an offset leave the cursor alone.
  in.Seek(1);
  EXPECT_EQ(in.U8At(5), 0xFF);
  EXPECT_EQ(in.U16LeAt(4), 0xFFFE);
  EXPECT_EQ(in.U16BeAt(0), 0x0102);
  EXPECT_EQ(in.U32LeAt(2), 0xFFFE0403u);
  EXPECT_EQ(in.U32BeAt(0), 0x01020304u);
  EXPECT_EQ(in.I16LeAt(4), -2);
  EXPECT_EQ(in.BytesAt(6, 0).size(), 0u);
  EXPECT_EQ(in.Position(), 1u);
  EXPECT_EQ(in.Remaining(), 5u);
}

TEST(ByteReader, EveryReadPastTheEndRaisesTheCallersError) {
  struct Case {
    const char* read;
    std::function<void(TByteReader&)> run;
  } cases[] = {
      {"U32Le at 3", [](TByteReader& in) { in.Seek(3), in.U32Le(); }},
      {"U16Be at the end", [](TByteReader& in) { in.Seek(6), in.U16Be(); }},
      {"U8 at the end", [](TByteReader& in) { in.Skip(6), in.U8(); }},
      {"Bytes(7)", [](TByteReader& in) { in.Bytes(7); }},
      {"Seek(7)", [](TByteReader& in) { in.Seek(7); }},
      {"Skip past the end", [](TByteReader& in) { in.Skip(4), in.Skip(3); }},
      {"U32LeAt(3)", [](TByteReader& in) { in.U32LeAt(3); }},
      {"U16BeAt(5)", [](TByteReader& in) { in.U16BeAt(5); }},
      {"U8At(6)", [](TByteReader& in) { in.U8At(6); }},
      // Offsets and counts that would wrap a sum must not slip under the check.
      {"BytesAt(huge, 2)", [](TByteReader& in) { in.BytesAt(UINT64_MAX - 1, 2); }},
      {"BytesAt(1, huge)", [](TByteReader& in) { in.BytesAt(1, UINT64_MAX); }},
      {"Bytes(huge)", [](TByteReader& in) { in.Skip(1), in.Bytes(UINT64_MAX); }},
      {"Seek(huge)", [](TByteReader& in) { in.Seek(UINT64_MAX); }},
  };
  for (const auto& c : cases) {
    TByteReader messageOnly(kBytes, "Invalid picture");
    try {
      c.run(messageOnly);
      ADD_FAILURE() << c.read << " did not fail";
    } catch (const EGameError& e) {
      EXPECT_STREQ(e.what(), "Invalid picture") << c.read;
    }
    TByteReader ownClass(kBytes, "unused", RaiseFormatError);
    EXPECT_THROW(c.run(ownClass), EFormatError) << c.read;
  }
}

TEST(ByteReader, EmptyDataAndARaiserThatReturns) {
  TByteReader empty(std::span<const uint8_t>{}, "Invalid picture");
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_NO_THROW(empty.Seek(0));
  EXPECT_THROW(empty.U8(), EGameError);
  // A raiser that forgets to throw still stops the read.
  TByteReader careless(kBytes, "Invalid picture", [](const char*) {});
  EXPECT_THROW(careless.U32LeAt(4), std::logic_error);
}

}  // namespace
