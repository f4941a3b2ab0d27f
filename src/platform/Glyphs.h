#pragma once
// The font renderer behind all game text: one character of the game's code page at a
// time into a 12 x 12 monochrome cell, the way the game's 12-pixel font drew into its
// text cell.
// The FreeType renderer reads bitmap fonts; the box renderer stands in where no fonts
// are wanted (unit tests).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/CodePage.h"

namespace platform {

enum class GlyphFace { Gothic, Mincho };

// Pixel (x, y) is lit when bit x of row y is set. A one-byte character uses columns 0
// to 5, a two-byte one the whole cell.
struct GlyphMask {
  static constexpr int kSize = 12;
  std::array<uint16_t, kSize> rows{};

  void Clear() { rows.fill(0); }
  bool At(int x, int y) const {
    return x >= 0 && x < kSize && y >= 0 && y < kSize && ((rows[static_cast<size_t>(y)] >> x) & 1) != 0;
  }
  void Set(int x, int y) {
    if (x >= 0 && x < kSize && y >= 0 && y < kSize) rows[static_cast<size_t>(y)] |= static_cast<uint16_t>(1u << x);
  }
  bool Empty() const { return rows == std::array<uint16_t, kSize>{}; }
};

// A character code as game text holds it: one byte (0x00 to 0xFF), or lead byte << 8
// | trail byte for a two-byte character.
constexpr bool IsTwoByteCode(uint16_t code) { return code > 0xFF; }

// The first byte of every two-byte character in the game's code page (none in one-byte
// code pages).
inline bool IsLeadByte(uint8_t byte) { return IsLeadByteIn(GameCodePage(), byte); }

// The JIS X 0208 code (row byte << 8 | cell byte, each 0x21 to 0x7E) of a two-byte
// code page 932 character; 0 for a pair that has none (a bad trail byte, or the
// user-defined and extension rows from lead byte 0xF0 on).
constexpr uint16_t ShiftJisToJis(uint16_t code) {
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  if (lead < 0x81 || (lead > 0x9F && lead < 0xE0) || lead > 0xEF) return 0;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
  int row = (lead - (lead >= 0xE0 ? 0xC1 : 0x81)) * 2 + 0x21;
  int cell = 0;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x9F + 0x21;
  } else {
    cell = trail - 0x40 + 0x21 - (trail > 0x7F ? 1 : 0);
  }
  return static_cast<uint16_t>(row << 8 | cell);
}

class GlyphRenderer {
 public:
  virtual ~GlyphRenderer() = default;
  // Clears the mask and draws the character into it. False, leaving it blank, when no
  // font has the character.
  virtual bool Render(uint16_t code, GlyphFace face, GlyphMask& mask) = 0;
};

// The box drawn for a character no font has: a hollow rectangle filling the cell of a
// one-byte (6 wide) or two-byte (12 wide) character.
inline void DrawMissingGlyphBox(GlyphMask& mask, bool twoByte) {
  mask.Clear();
  const int right = twoByte ? 10 : 4;
  for (int x = 1; x <= right; ++x) {
    mask.Set(x, 1);
    mask.Set(x, 10);
  }
  for (int y = 1; y <= 10; ++y) {
    mask.Set(1, y);
    mask.Set(right, y);
  }
}

// Every printable character becomes a hollow box as wide as the character (6 or 12
// pixels), so text lays out as with real fonts; a Mincho box has a dot in the middle
// so tests can tell the faces apart. Spaces, control bytes and lone lead bytes are
// blank.
class BoxGlyphRenderer final : public GlyphRenderer {
 public:
  bool Render(uint16_t code, GlyphFace face, GlyphMask& mask) override {
    mask.Clear();
    const bool twoByte = IsTwoByteCode(code);
    if (!twoByte && (code <= 0x20 || code == 0x7F || IsLeadByte(static_cast<uint8_t>(code)))) return false;
    DrawMissingGlyphBox(mask, twoByte);
    if (face == GlyphFace::Mincho) mask.Set((twoByte ? 10 : 4) / 2 + 1, 5);
    return true;
  }
};

// Where Debian installs the Shinonome bitmap fonts.
inline const std::string kShinonomeFontFolder = "/usr/share/fonts/X11/misc";

// The Shinonome 12-pixel fonts in fontFolder: Gothic and Mincho for two-byte
// characters, the 6 x 12 half-width font for one-byte ones (both faces). Raises an
// error naming the file when a font cannot be opened.
std::unique_ptr<GlyphRenderer> MakeFreeTypeGlyphRenderer(const std::string& fontFolder = kShinonomeFontFolder);

// Where Debian installs the other bitmap fonts (misc-fixed, efont, WenQuanYi).
inline const std::string kBitmapFontFolder = "/usr/share/fonts/X11/misc";

// The renderer for games in a code page: Shinonome, exactly as above, for 932; for the
// others each character goes to Unicode and is drawn from the 6 x 12 misc-fixed font
// (one-byte characters: Latin with its accents, Greek, Cyrillic) or the 12 x 12 efont
// and WenQuanYi fonts (two-byte characters: Han, Hangul, full-width forms). A character
// the code page or the fonts lack is drawn as a box, never as nothing; so are the
// letters of code pages whose script needs shaping (Hebrew, Arabic, Thai).
std::unique_ptr<GlyphRenderer> MakeGlyphRendererFor(int codePage, const std::string& fontFolder = kBitmapFontFolder);

}  // namespace platform
