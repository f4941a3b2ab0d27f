/*
 * Tests how TVesperSheet loads palette pictures from files and from named built-in resources.
 * Helpers build a small 3 × 2 indexed picture, encode it as an XYZ file or hand-write it as a
 * Windows bitmap, and write the bytes to the test temp directory. Each test first scribbles on a
 * sheet, so that a load that clears it can be seen. It then checks the loaded indexes, palette and
 * colour table, or that a failed load leaves the sheet cleared whether or not it throws.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Resources.h"
#include "graphics/VesperSheet.h"
#include "graphics/VesperXyz.h"
#include "platform/Error.h"

namespace {

// A 3 × 2 palette picture: indices 1..6, entry 4 a known colour.
TVesperImage SmallPicture() {
  TVesperImage image;
  image.Resize(3, 2, TVesperPixelFormat::Indexed8);
  // Indexes run 1 to 6 left to right, top row first, so none is 0 and a cleared cell can be told
  // apart from a loaded one.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(1 + i);
  image.palette[4] = {200, 100, 48, 0};
  return image;
}

// Little-endian: the low byte goes first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The low 16 bits go first, so the whole value stays little-endian.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An uncompressed bottom-up Windows bitmap of SmallPicture, 8 bits a pixel with its
// palette or 24 bits without, rows padded to 4 bytes.
std::vector<uint8_t> SmallBitmap(uint16_t bitsPerPixel = 8) {
  const TVesperImage image = SmallPicture();
  const bool indexed = bitsPerPixel == 8;
  // A 14-byte file header and a 40-byte info header come first, plus 256 four-byte palette entries
  // at 8 bits, so pixels start at byte 1078 at 8 bits and at byte 54 at 24.
  const uint32_t pixelOffset = 14 + 40 + (indexed ? 1024 : 0);
  // Rows round up to a multiple of 4 bytes: 3 bytes pad to 4 at 8 bits, and 9 bytes pad to 12 at
  // 24 bits.
  const uint32_t rowBytes = (3 * bitsPerPixel / 8 + 3) / 4 * 4;
  std::vector<uint8_t> out = {'B', 'M'};
  // Total file size, for example 1078 + 2 × 4 = 1086 bytes at 8 bits.
  Put32(out, pixelOffset + rowBytes * 2);
  Put32(out, 0);
  Put32(out, pixelOffset);
  // Info header size, then width and height; a positive height marks the rows as stored bottom-up.
  for (const uint32_t v : {40u, 3u, 2u}) Put32(out, v);
  Put16(out, 1);
  Put16(out, bitsPerPixel);
  // Compression (none) and the remaining info fields are all zero.
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  if (indexed) {
    // Palette entries are written in blue, green, red, reserved order.
    for (const auto& e : image.palette) out.insert(out.end(), {e.blue, e.green, e.red, 0});
  }
  // Writes the bottom row first; at 24 bits each index is repeated as a grey colour.
  for (int32_t y = 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int32_t x = 0; x < 3; ++x) {
      const uint8_t p = image.Row(y)[x];
      if (indexed) out.push_back(p);
      else out.insert(out.end(), {p, p, p});
    }
    // Zero-fills the row up to its padded length.
    out.resize(start + rowBytes, 0);
  }
  return out;
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A sheet with something in it, so that a load that clears can be seen.
void Scribble(TVesperSheet& sheet) {
  // Colour 9 fills every cell and gets both a palette entry and a colour-table value, the three
  // things IsCleared checks.
  sheet.SetSize(3, 2);
  sheet.FillRect(sheet.Bounds(), 9);
  sheet.SetPaletteEntry(9, 1, 2, 3);
  sheet.UpdateColors();
}

bool IsCleared(const TVesperSheet& sheet) {
  return sheet.IsEmpty(sheet.Bounds()) && sheet.Palette()[9] == TVesperPaletteEntry{} && sheet.ColorTable()[9] == 0;
}

// Returns the text of an EGameError, or an empty string when the action returns normally.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EGameError& e) {
    return e.what();
  }
  return "";
}

// Offsets 1, 0 read the picture from its second column, so row 0 becomes 2, 3 and its uncovered
// last cell stays 0. Palette entry 4, (200, 100, 48), becomes 25, 25, 6 in 5-6-5 bits. A sheet
// with sizeFromImage takes the picture's 3 × 2 bounds.
TEST(VesperSheetLoading, FileLoadsWithOffsets) {
  const std::string path = WriteTemp("sheet_small.xyz", TVesperXyz::Encode(SmallPicture()));
  TVesperSheet sheet;
  Scribble(sheet);
  sheet.LoadFromFile(path, 1, 0, true);
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(0), sheet.Row(0) + 3)), (std::vector<uint8_t>{2, 3, 0}));
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(1), sheet.Row(1) + 3)), (std::vector<uint8_t>{5, 6, 0}));
  EXPECT_EQ(sheet.ColorTable()[4], Rgb565(25, 25, 6));

  TVesperSheet sized;
  sized.sizeFromImage = true;
  sized.LoadFromFile(path, true);
  EXPECT_EQ(sized.Bounds(), (TRect{0, 0, 3, 2}));
  EXPECT_EQ(sized.Row(1)[2], 6);
}

// Every failure clears the sheet. With the last argument false the load returns quietly; with it
// true the load throws a non-empty message, checked exactly only where the case gives one.
TEST(VesperSheetLoading, FailuresLeaveTheSheetCleared) {
  const std::string missing = (std::filesystem::path(testing::TempDir()) / "no_such_picture.png").string();
  const std::string trueColour = WriteTemp("sheet_true_colour.bmp", SmallBitmap(24));
  const std::string garbage = WriteTemp("sheet_garbage.bmp", {'B', 'M', 1, 2, 3});
  struct TCase {
    const char* name;
    std::string path;
    std::string error;  // empty: whatever the loader says
  };
  const TCase cases[] = {
      {"missing file", missing, ""},
      {"true-colour picture", trueColour, "Inavlid image format"},
      {"damaged file", garbage, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVesperSheet sheet;
    Scribble(sheet);
    EXPECT_NO_THROW(sheet.LoadFromFile(c.path, false));
    EXPECT_TRUE(IsCleared(sheet));

    Scribble(sheet);
    const std::string error = ErrorOf([&] { sheet.LoadFromFile(c.path, true); });
    EXPECT_FALSE(error.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(IsCleared(sheet));
  }
}

// An empty path clears the sheet and throws nothing, even with the last argument true.
TEST(VesperSheetLoading, EmptyPathOnlyClears) {
  TVesperSheet sheet;
  Scribble(sheet);
  EXPECT_NO_THROW(sheet.LoadFromFile("", true));
  EXPECT_TRUE(IsCleared(sheet));
}

// Names match regardless of case. The XYZ resource keeps its top-down rows, and the bottom-up
// bitmap loads with row 0 as the picture's top row and its palette intact.
TEST(VesperSheetLoading, BuiltInPictures) {
  // Static keeps the registered bytes alive for the rest of the run.
  static const std::vector<uint8_t> logo = TVesperXyz::Encode(SmallPicture());
  static const std::vector<uint8_t> font = SmallBitmap();
  RegisterResource("TESTLOGO", logo);
  RegisterResource("TestFont", font);

  TVesperSheet sheet;
  sheet.sizeFromImage = true;
  sheet.LoadFromXyzResource("testlogo", true);
  EXPECT_EQ(sheet.Bounds(), (TRect{0, 0, 3, 2}));
  EXPECT_EQ(sheet.Row(1)[0], 4);

  TVesperSheet glyphs;
  glyphs.sizeFromImage = true;
  glyphs.LoadFromBitmapResource("TESTFONT", true);
  EXPECT_EQ((std::vector<uint8_t>(glyphs.Row(0), glyphs.Row(0) + 3)), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(glyphs.Palette()[4], (TVesperPaletteEntry{200, 100, 48, 0}));
}

// A missing name throws "Resource not found" from the bitmap loader, and the XYZ loader clears
// quietly when the last argument is false. A header for a 2 × 2 picture followed by a lone stream
// byte fails to decode and leaves the sheet cleared.
TEST(VesperSheetLoading, MissingOrBrokenBuiltInPicture) {
  static const std::vector<uint8_t> broken = {'X', 'Y', 'Z', '1', 2, 0, 2, 0, 0x78};
  RegisterResource("TESTBROKEN", broken);
  EXPECT_TRUE(FindResource("TESTNOPE").empty());

  TVesperSheet sheet;
  Scribble(sheet);
  EXPECT_EQ(ErrorOf([&] { sheet.LoadFromBitmapResource("TESTNOPE", true); }), "Resource not found: TESTNOPE");
  Scribble(sheet);
  EXPECT_NO_THROW(sheet.LoadFromXyzResource("TESTNOPE", false));
  EXPECT_TRUE(IsCleared(sheet));
  Scribble(sheet);
  EXPECT_FALSE(ErrorOf([&] { sheet.LoadFromXyzResource("TESTBROKEN", true); }).empty());
  EXPECT_TRUE(IsCleared(sheet));
}

}  // namespace
