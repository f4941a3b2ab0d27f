// Game text with the real Shinonome fonts: the renderer itself, and golden pictures of
// text drawn through the system graphic.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "gamegfx/GR_System.h"
#include "gamegfx/SystemGraphicFixture.h"
#include "platform/Error.h"
#include "platform/Glyphs.h"

namespace {

using platform::GlyphFace;
using platform::GlyphMask;

class FontTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { fonts = platform::MakeFreeTypeGlyphRenderer(); }
  static void TearDownTestSuite() { fonts.reset(); }

  static GlyphMask Render(uint16_t code, GlyphFace face = GlyphFace::Gothic) {
    GlyphMask mask;
    mask.Set(0, 0);  // rendering must clear what was there
    fonts->Render(code, face, mask);
    return mask;
  }
  static int RightmostColumn(const GlyphMask& mask) {
    int right = -1;
    for (int y = 0; y < GlyphMask::kSize; ++y) {
      for (int x = 0; x < GlyphMask::kSize; ++x) {
        if (mask.At(x, y)) right = std::max(right, x);
      }
    }
    return right;
  }

  static std::unique_ptr<platform::GlyphRenderer> fonts;
};

std::unique_ptr<platform::GlyphRenderer> FontTest::fonts;

TEST_F(FontTest, OneByteCharactersAreHalfWidth) {
  for (uint16_t code : {uint16_t{'A'}, uint16_t{'w'}, uint16_t{'@'}, uint16_t{0x5C}, uint16_t{0xB1}, uint16_t{0xDF}}) {
    const GlyphMask mask = Render(code);
    EXPECT_FALSE(mask.Empty()) << std::hex << code;
    EXPECT_LT(RightmostColumn(mask), 6) << std::hex << code;
  }
  // 0x5C is the yen sign: two arms meeting at the top, unlike a backslash's one stroke.
  const GlyphMask yen = Render(0x5C);
  EXPECT_TRUE(yen.At(0, 1) && yen.At(4, 1));
}

TEST_F(FontTest, TwoByteCharactersUseTheWholeCellInTheChosenFace) {
  const GlyphMask gothic = Render(0x82A0, GlyphFace::Gothic);  // "あ"
  const GlyphMask mincho = Render(0x82A0, GlyphFace::Mincho);
  EXPECT_GE(RightmostColumn(gothic), 6);
  EXPECT_FALSE(mincho.Empty());
  EXPECT_NE(gothic.rows, mincho.rows);
  EXPECT_FALSE(Render(0x8ABF).Empty());  // "漢"
}

TEST_F(FontTest, CharactersNoFontHasAreBlank) {
  // NEC row 13 (circled numbers), a user-defined character, a lone lead byte, control
  // bytes and a bad trail byte.
  for (uint16_t code : {uint16_t{0x8740}, uint16_t{0xF040}, uint16_t{0x82}, uint16_t{0x0A}, uint16_t{0x01},
                        uint16_t{0x817F}, uint16_t{0x80}, uint16_t{0xFF}}) {
    GlyphMask mask;
    EXPECT_FALSE(fonts->Render(code, GlyphFace::Gothic, mask)) << std::hex << code;
    EXPECT_TRUE(mask.Empty()) << std::hex << code;
  }
  EXPECT_TRUE(Render(' ').Empty());
}

TEST(FontFolder, MissingFontsRaiseAnErrorNamingTheFile) {
  try {
    platform::MakeFreeTypeGlyphRenderer(testing::TempDir() + "/no_fonts_here");
    FAIL() << "a renderer was made without fonts";
  } catch (const EGameError& error) {
    EXPECT_NE(std::string(error.what()).find("shnmk12.pcf.gz"), std::string::npos) << error.what();
  }
}

// ---- golden pictures ----

class FontPictureTest : public FontTest {
 protected:
  // A window-like sheet on the screen colour, the text drawn into it, shown on a board.
  void DrawLines(const std::function<void(TLcfSystemGraphic&, TVesperSheet&)>& draw) {
    fixture::TestSystemGraphic system(*fonts);
    auto sheet = system.WindowSheet(board.Width(), board.Height());
    system.graphic.DrawWindow(*sheet, sheet->Bounds());
    draw(system.graphic, *sheet);
    board.FillRect(board.Bounds(), 24, 48, 96);
    board.Blit(0, 0, sheet->Bounds(), *sheet);
  }

  TVesperBoard board{256, 80};
};

TEST_F(FontPictureTest, LineOfOneAndTwoByteCharactersColoursAndExtraGlyphs) {
  DrawLines([](TLcfSystemGraphic& graphic, TVesperSheet& sheet) {
    // "Yarrow" "漢字かな" "ｱｲｳｴｵ" and the yen sign, then extra glyphs and "$$".
    graphic.DrawText(sheet, 8, 6, 0, "Yarrow \x8A\xBF\x8E\x9A\x82\xA9\x82\xC8 \xB1\xB2\xB3\xB4\xB5 \\100");
    graphic.DrawText(sheet, 8, 22, 1,
                     "$A$B$z\x01$$5 \x82\x67\x82\x6F"
                     "12"
                     "\x81\x41"
                     "3"
                     "\x81\x42");
    for (int color = 0; color < 20; ++color) graphic.DrawText(sheet, 8 + 12 * color, 38, color, "\x88\x9F");
    graphic.SetFont(1);
    graphic.DrawText(sheet, 8, 54, 2,
                     "Mincho \x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\x8D\xAC\x82\xB6\x82\xE8\x95\xB6\x81\x42");
  });
  fixture::ExpectGolden(board, "text_line");
}

TEST_F(FontPictureTest, TextAtTheRightEdge) {
  board.SetSize(96, 32);
  DrawLines([](TLcfSystemGraphic& graphic, TVesperSheet& sheet) {
    // Width 96: two-byte characters stop at x 78, the full stop may sit there.
    graphic.DrawText(sheet, 54, 2, 0, "\x88\x9F\x88\x9F\x88\x9F");
    graphic.DrawText(sheet, 54, 16, 0, "\x88\x9F\x88\x9F\x81\x42");
  });
  fixture::ExpectGolden(board, "text_right_edge");
}

}  // namespace
