/*
 * Checks the bitmap decoder against files built field by field with BmpFile. The tests cover row
 * order set by the sign of the height, each accepted header size, short palettes, RLE8 runs and
 * moves, and other bit depths, plus a table of malformed files that must all fail with one
 * message. Each test starts from Indexed8, changes the fields it cares about and compares the
 * decoded pixels, read top row first.
 */
#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "graphics/VesperBmp.h"
#include "platform/Error.h"

namespace {

using namespace fixtures;

// Turns a decode into a string so table cases can compare it: the EGameError message, or "decoded"
// when nothing is thrown. Exceptions of other types are not caught here and fail the test.
std::string BmpError(const Bytes& file) {
  try {
    TVesperBmp::Decode(file);
  } catch (const EGameError& e) {
    return e.what();
  }
  return "decoded";
}

// 3 x 2 indexes as the picture shows them, top row first.
const Bytes kTopRow = {1, 2, 3};
const Bytes kBottomRow = {4, 5, 6};
// kPicture is what a decode of the 3 x 2 picture should return, top row first, in whichever order
// the file stored the rows.
const Bytes kPicture = {1, 2, 3, 4, 5, 6};

// A 3-wide 8-bit picture with all 256 entries of BmpPalette; a negative height marks the rows as
// stored top-down.
BmpSpec Indexed8(const Bytes& pixelData, int32_t height = 2) {
  BmpSpec spec;
  spec.width = 3;
  spec.height = height;
  spec.palette = BmpPalette(256);
  spec.pixelData = pixelData;
  return spec;
}

// File order of a bottom-up picture: the bottom row, then the top row, each 3 bytes padded to 4,
// giving {4, 5, 6, 0, 1, 2, 3, 0}.
Bytes BottomUpRows() {
  Bytes rows = kBottomRow;
  Append(rows, kTopRow);
  return PadRows(rows, 3);
}

// The entry that BmpPalette's entry i should decode to. The file stores blue, green, red, so red
// is 255 - i and blue is i; for i = 200 that is {55, 144, 200, 0}, with green 400 wrapping to 144.
TVesperPaletteEntry FixtureEntry(int i) {
  return {uint8_t(255 - i), uint8_t(2 * i), uint8_t(i), 0};
}

TEST(ImageBmp, EightBitRowsBottomUpAndTopDown) {
  const TVesperImage bottomUp = TVesperBmp::Decode(BmpFile(Indexed8(BottomUpRows())));
  EXPECT_EQ(bottomUp.format, TVesperPixelFormat::Indexed8);
  EXPECT_EQ(bottomUp.pixels, kPicture);
  EXPECT_EQ(bottomUp.palette[200], FixtureEntry(200));

  // Top-down: the rows are stored in picture order with height -2, yet the image reports a height
  // of 2.
  const TVesperImage topDown = TVesperBmp::Decode(BmpFile(Indexed8(PadRows(kPicture, 3), -2)));
  EXPECT_EQ(topDown.height, 2);
  EXPECT_EQ(topDown.pixels, kPicture);
}

TEST(ImageBmp, LaterHeadersAndTheOldCoreHeaderReadTheSame) {
  // Longer info headers are the 40-byte fields padded with zeros up to the given size, and the
  // palette and pixels follow at each size.
  for (uint32_t headerSize : {52u, 56u, 64u, 108u, 124u}) {
    BmpSpec spec = Indexed8(BottomUpRows());
    spec.headerSize = headerSize;
    EXPECT_EQ(TVesperBmp::Decode(BmpFile(spec)).pixels, kPicture) << headerSize;
  }
  // The 12-byte core header has 16-bit width and height, no colours-used field and 3-byte palette
  // entries, so the palette is rebuilt without the fourth byte. Entry 7 must still come out as
  // {248, 14, 7, 0}.
  BmpSpec core = Indexed8(BottomUpRows());
  core.headerSize = 12;
  core.palette.clear();
  for (int i = 0; i < 256; ++i) core.palette.insert(core.palette.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i)});
  const TVesperImage image = TVesperBmp::Decode(BmpFile(core));
  EXPECT_EQ(image.pixels, kPicture);
  EXPECT_EQ(image.palette[7], FixtureEntry(7));
}

TEST(ImageBmp, ShortPaletteLeavesTheRestBlack) {
  BmpSpec spec = Indexed8(BottomUpRows());
  spec.palette = BmpPalette(5);
  // Only 5 entries are stored and colorsUsed says so; entries 5 to 255 come back zeroed.
  spec.colorsUsed = 5;
  const TVesperImage image = TVesperBmp::Decode(BmpFile(spec));
  EXPECT_EQ(image.pixels, kPicture);
  EXPECT_EQ(image.palette[4], FixtureEntry(4));
  EXPECT_EQ(image.palette[5], TVesperPaletteEntry{});
  EXPECT_EQ(image.palette[255], TVesperPaletteEntry{});
}

TEST(ImageBmp, Rle8RunsLiteralsMovesAndSkippedPixels) {
  // Decodes a 5 x 3 RLE8 picture (compression 1) made from the given codes and returns its pixels,
  // top row first.
  const auto decode = [](Bytes data) {
    BmpSpec spec = Indexed8(data);
    spec.width = 5;
    spec.height = 3;
    spec.compression = 1;
    return TVesperBmp::Decode(BmpFile(spec)).pixels;
  };
  // Bottom row: three 7s, end of row. Middle row: a literal 1 2 3 with its pad byte,
  // then a run cut at the row's end (some encoders pad rows so). Top row: move right
  // 2, two 8s, end of bitmap.
  EXPECT_EQ(decode({3, 7, 0, 0, 0, 3, 1, 2, 3, 0, 4, 9, 0, 0, 0, 2, 2, 0, 2, 8, 0, 1}),
            (Bytes{0, 0, 8, 8, 0,  //
                   1, 2, 3, 9, 9,  //
                   7, 7, 7, 0, 0}));
  // A move up past a whole row leaves it at index 0.
  EXPECT_EQ(decode({2, 7, 0, 2, 1, 2, 1, 6, 0, 1}),
            (Bytes{0, 0, 0, 6, 0,  //
                   0, 0, 0, 0, 0,  //
                   7, 7, 0, 0, 0}));
}

// Other depths decode to other formats. 24-bit keeps the stored byte order as Bgr24 and drops the
// 2-byte row pad. 4-bit splits each byte high nibble first into one byte per pixel, so 0x12 0x30
// gives 1, 2, 3.
TEST(ImageBmp, OtherDepthsDecodeButNotAsEightBit) {
  BmpSpec rgb;
  rgb.width = 2;
  rgb.height = 1;
  rgb.bitCount = 24;
  rgb.pixelData = {1, 2, 3, 4, 5, 6, 0, 0};
  const TVesperImage truecolour = TVesperBmp::Decode(BmpFile(rgb));
  EXPECT_EQ(truecolour.format, TVesperPixelFormat::Bgr24);
  EXPECT_EQ(truecolour.pixels, (Bytes{1, 2, 3, 4, 5, 6}));

  BmpSpec nibbles;
  nibbles.width = 3;
  nibbles.height = 1;
  nibbles.bitCount = 4;
  nibbles.palette = BmpPalette(16);
  nibbles.pixelData = {0x12, 0x30, 0, 0};
  const TVesperImage low = TVesperBmp::Decode(BmpFile(nibbles));
  EXPECT_EQ(low.format, TVesperPixelFormat::IndexedLowDepth);
  EXPECT_EQ(low.pixels, (Bytes{1, 2, 3}));

  // 16-bit is read as 5-5-5: little-endian 0x7C1F has red and blue at 31, each scaled to 255, and
  // green at 0.
  BmpSpec rgb16;
  rgb16.width = 1;
  rgb16.height = 1;
  rgb16.bitCount = 16;
  rgb16.pixelData = {0x1F, 0x7C, 0, 0};  // 5-5-5: red and blue full, green 0
  EXPECT_EQ(TVesperBmp::Decode(BmpFile(rgb16)).pixels, (Bytes{255, 0, 255}));
}

TEST(ImageBmp, MalformedFilesAreRefused) {
  // Builds the good 3 x 2 file with one change, so each case fails for that change alone.
  const auto with = [](auto change) {
    BmpSpec spec = Indexed8(BottomUpRows());
    change(spec);
    return BmpFile(spec);
  };
  // The same, with pixelData replaced by RLE8 codes for the 3 x 2 picture.
  const auto rle = [&](Bytes data) {
    return with([&](BmpSpec& s) {
      s.compression = 1;
      s.pixelData = data;
    });
  };
  // Dropping the last 5 bytes cuts into the 8 bytes of pixel data while the headers still claim
  // all of them.
  Bytes truncated = BmpFile(Indexed8(BottomUpRows()));
  truncated.resize(truncated.size() - 5);
  // In the RLE cases: two end-of-row codes (0 0) followed by a run put pixels on row 2 of a 2-row
  // picture; a delta of 3 rows up passes the top; a literal of 4 overruns a 3-wide row; and a
  // literal of 5 has only 2 bytes after it.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty file", {}},
      {"not a bitmap", Bytes{'B', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}},
      {"file header only", Bytes(truncated.begin(), truncated.begin() + 14)},
      {"pixels cut short", truncated},
      {"zero width", with([](BmpSpec& s) { s.width = 0; })},
      {"negative width", with([](BmpSpec& s) { s.width = -3; })},
      {"zero height", with([](BmpSpec& s) { s.height = 0; })},
      {"too wide", with([](BmpSpec& s) { s.width = 8193; })},
      {"too tall", with([](BmpSpec& s) { s.height = -8193; })},
      {"most negative height", with([](BmpSpec& s) { s.height = INT32_MIN; })},
      {"two planes", with([](BmpSpec& s) { s.planes = 2; })},
      {"unknown header size", with([](BmpSpec& s) { s.headerSize = 44; })},
      {"header past the end", with([](BmpSpec& s) { s.headerSize = 124, s.palette.clear(), s.pixelData.clear(); })},
      {"unknown depth", with([](BmpSpec& s) { s.bitCount = 7; })},
      {"compression the depth cannot have", with([](BmpSpec& s) { s.compression = 2; })},
      {"more colours than the depth", with([](BmpSpec& s) { s.colorsUsed = 257; })},
      {"palette runs into the pixels", with([](BmpSpec& s) { s.pixelOffsetDelta = -8; })},
      {"pixel offset past the end", with([](BmpSpec& s) { s.pixelOffsetDelta = 1000; })},
      {"compressed and top-down", with([](BmpSpec& s) { s.compression = 1, s.height = -2, s.pixelData = {0, 1}; })},
      {"compressed without an end", rle({3, 1, 0, 0})},
      {"literal past the row's end", rle({0, 4, 1, 2, 3, 4, 0, 1})},
      {"pixels above the top row", rle({0, 0, 0, 0, 1, 1, 0, 1})},
      {"move past the picture", rle({0, 2, 0, 3, 0, 1})},
      {"literal cut short", rle({0, 5, 1, 2})},
  };
  // Every refusal carries the same message, whatever its cause.
  for (const auto& c : cases) EXPECT_EQ(BmpError(c.file), "Invalid Bitmap Image.") << c.what;
}

// The final row's pad byte may be missing: 7 bytes of pixel data instead of 8 still decode.
TEST(ImageBmp, MissingPaddingAfterTheLastRowIsAccepted) {
  Bytes rows = BottomUpRows();
  rows.pop_back();
  EXPECT_EQ(TVesperBmp::Decode(BmpFile(Indexed8(rows))).pixels, kPicture);
}

}  // namespace
