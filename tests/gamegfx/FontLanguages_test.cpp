// Game text in code pages other than 932: one-byte code pages draw every byte as a
// half-width character, double-byte ones lay out their own lead and trail bytes, and
// the fonts cover each script. A character without a glyph is a box.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamegfx/GR_System.h"
#include "gamegfx/SystemGraphicFixture.h"
#include "platform/CodePage.h"
#include "platform/Glyphs.h"
#include "platform/TextCodec.h"

namespace {

using platform::GlyphFace;
using platform::GlyphMask;

int RightmostColumn(const GlyphMask& mask) {
  int right = -1;
  for (int y = 0; y < GlyphMask::kSize; ++y) {
    for (int x = 0; x < GlyphMask::kSize; ++x) {
      if (mask.At(x, y)) right = std::max(right, x);
    }
  }
  return right;
}

GlyphMask Box(bool twoByte) {
  GlyphMask box;
  platform::DrawMissingGlyphBox(box, twoByte);
  return box;
}

struct TLanguage {
  const char* name;  // also the golden picture's
  int codePage;
  const char* lines[3];  // UTF-8, written in the code page
};

// Each line mixes ASCII with the script's own letters; the double-byte ones put
// half-width and full-width characters side by side, and "$A" and the colour codes
// stay what they are in every code page.
const TLanguage kLanguages[] = {
    {"french", 1252, {"Épée de l'aube : 120 G", "Voulez-vous vous reposer à l'auberge ?", "« Œuvre » ÀÉÎÕÜ çñß $A"}},
    {"polish", 1250, {"Miecz świtu: 120 zł", "Czy chcesz odpocząć w gospodzie?", "ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"}},
    {"russian", 1251, {"Меч рассвета: 120 G", "Хотите отдохнуть в гостинице?", "АБВГДЕЁЖЗИЙ абвгдеёжзий"}},
    {"greek", 1253, {"Ξίφος της αυγής: 120 G", "Θέλετε να ξεκουραστείτε;", "ΑΒΓΔΕΖΗΘ αβγδεζηθ ώ"}},
    {"turkish", 1254, {"Şafak kılıcı: 120 G", "Handa dinlenmek ister misiniz?", "ÇĞİÖŞÜ çğıöşü"}},
    {"baltic", 1257, {"Aušros kardas: 120 G", "Ar norite pailsėti užeigoje?", "ĄČĘĖĮŠŲŪŽ ąčęėįšųūž"}},
    {"chinese_simplified", 936, {"黎明之剑 120G", "要在旅店休息吗？ Yes/No", "勇者打败了巨龙！$A"}},
    {"chinese_traditional", 950, {"黎明之劍 120G", "要在旅店休息嗎？ Yes/No", "勇者打敗了巨龍！$A"}},
    {"korean", 949, {"새벽의 검 120G", "여관에서 쉬시겠습니까? Yes", "용사가 드래곤을 물리쳤다!"}},
};

TEST(FontLanguageTest, EveryScriptHasGlyphsOfItsWidth) {
  for (const TLanguage& language : kLanguages) {
    const platform::TGameCodePageScope scope(language.codePage);
    auto fonts = platform::MakeGlyphRendererFor(language.codePage);
    const std::string text = platform::EncodeText(language.codePage, language.lines[2]);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<uint8_t>(text[i]);
      const bool twoByte = platform::IsLeadByte(byte) && i + 1 < text.size();
      const uint16_t code = twoByte ? static_cast<uint16_t>(byte << 8 | static_cast<uint8_t>(text[++i])) : byte;
      if (code == ' ' || code == '$' || code == 'A') continue;
      GlyphMask mask;
      EXPECT_TRUE(fonts->Render(code, GlyphFace::Gothic, mask)) << language.name << " " << std::hex << code;
      EXPECT_NE(mask.rows, Box(twoByte).rows) << language.name << " " << std::hex << code;
      EXPECT_LT(RightmostColumn(mask), twoByte ? 12 : 6) << language.name << " " << std::hex << code;
    }
  }
}

TEST(FontLanguageTest, ACharacterWithoutAGlyphIsABoxOfItsWidth) {
  struct TCase {
    int codePage;
    uint16_t code;
    bool twoByte;
  };
  const TCase cases[] = {
      {1252, 0x81, false},    // a byte 1252 leaves undefined
      {1251, 0x98, false},    // the same in 1251
      {936, 0xBD, false},     // a lone lead byte at the end of a text
      {936, 0xBD20, true},    // a lead byte without a trail byte
      {949, 0x8141, true},    // a Hangul syllable no 12-pixel font draws
      {1256, 0xC7, false},    // Arabic letters need shaping: boxes
  };
  for (const TCase& c : cases) {
    auto fonts = platform::MakeGlyphRendererFor(c.codePage);
    GlyphMask mask;
    EXPECT_TRUE(fonts->Render(c.code, GlyphFace::Gothic, mask)) << c.codePage << " " << std::hex << c.code;
    EXPECT_EQ(mask.rows, Box(c.twoByte).rows) << c.codePage << " " << std::hex << c.code;
  }
  auto fonts = platform::MakeGlyphRendererFor(1252);
  GlyphMask blank;
  EXPECT_FALSE(fonts->Render(' ', GlyphFace::Gothic, blank));
  EXPECT_FALSE(fonts->Render(0x0A, GlyphFace::Gothic, blank));
  EXPECT_TRUE(blank.Empty());
}

// Code page 932 keeps its own fonts: what a Japanese game shows does not change.
TEST(FontLanguageTest, CodePage932DrawsWithShinonomeAsBefore) {
  auto shinonome = platform::MakeFreeTypeGlyphRenderer();
  auto chosen = platform::MakeGlyphRendererFor(932);
  for (uint16_t code : {uint16_t{'A'}, uint16_t{0x5C}, uint16_t{0xB1}, uint16_t{0x82A0}, uint16_t{0x8ABF}, uint16_t{0x8740}}) {
    GlyphMask expected, actual;
    EXPECT_EQ(chosen->Render(code, GlyphFace::Mincho, actual), shinonome->Render(code, GlyphFace::Mincho, expected));
    EXPECT_EQ(actual.rows, expected.rows) << std::hex << code;
  }
}

// A message window's text in each language: three lines, in two colours.
TEST(FontLanguageTest, MessageWindowTextInEachLanguage) {
  for (const TLanguage& language : kLanguages) {
    SCOPED_TRACE(language.name);
    const platform::TGameCodePageScope scope(language.codePage);
    auto fonts = platform::MakeGlyphRendererFor(language.codePage);
    TVesperBoard board(320, 64);
    fixture::TestSystemGraphic system(*fonts);
    auto sheet = system.WindowSheet(board.Width(), board.Height());
    system.graphic.DrawWindow(*sheet, sheet->Bounds());
    for (int line = 0; line < 3; ++line) {
      system.graphic.DrawText(*sheet, 8, 6 + 16 * line, line == 1 ? 2 : 0,
                              platform::EncodeText(language.codePage, language.lines[line]));
    }
    board.FillRect(board.Bounds(), 24, 48, 96);
    board.Blit(0, 0, sheet->Bounds(), *sheet);
    fixture::ExpectGolden(board, std::string("text_") + language.name);
  }
}

}  // namespace
