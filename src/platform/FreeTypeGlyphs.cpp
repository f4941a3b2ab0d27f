// Game text through FreeType and the Shinonome 12-pixel bitmap fonts. The fonts are
// indexed by JIS code (their only character map), so a Shift-JIS character is turned
// into its JIS code by arithmetic; one-byte characters are JIS X 0201, as in code page
// 932, which is why 0x5C draws as the yen sign.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/Error.h"
#include "platform/Glyphs.h"

namespace platform {
namespace {

// The cell's baseline: the fonts' bitmaps have top = 10 and fill the 12 rows.
constexpr int kAscent = 10;

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library_) != 0) throw EGameError("FreeType Error\r(FT_Init_FreeType)");
  }
  ~FreeTypeLibrary() { FT_Done_FreeType(library_); }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library Get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

class BitmapFont {
 public:
  BitmapFont(const FreeTypeLibrary& library, const std::string& path) {
    if (FT_New_Face(library.Get(), path.c_str(), 0, &face_) != 0) throw EGameError("Font not found: " + path);
    const bool usable = face_->num_charmaps > 0 && FT_Set_Charmap(face_, face_->charmaps[0]) == 0 &&
                        (face_->num_fixed_sizes == 0 || FT_Select_Size(face_, 0) == 0);
    if (!usable) {
      FT_Done_Face(face_);
      throw EGameError("Font not usable: " + path);
    }
  }
  ~BitmapFont() { FT_Done_Face(face_); }
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  bool Render(uint32_t code, GlyphMask& mask) {
    const FT_UInt index = FT_Get_Char_Index(face_, code);
    if (index == 0) return false;
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot slot = face_->glyph;
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    CopyBitmap(slot->bitmap, slot->bitmap_left, kAscent - slot->bitmap_top, mask);
    return true;
  }

 private:
  // Pixels falling outside the cell are dropped, so an odd glyph cannot spill over.
  static void CopyBitmap(const FT_Bitmap& bitmap, int left, int top, GlyphMask& mask) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        if ((bits[column / 8] >> (7 - column % 8)) & 1) {
          mask.Set(left + static_cast<int>(column), top + static_cast<int>(row));
        }
      }
    }
  }

  FT_Face face_ = nullptr;
};

// One-byte characters the half-width font may draw: ASCII and half-width katakana.
bool IsPrintableOneByte(uint16_t code) { return (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF); }

class FreeTypeGlyphRenderer final : public GlyphRenderer {
 public:
  explicit FreeTypeGlyphRenderer(const std::string& folder)
      : gothic_(library_, folder + "/shnmk12.pcf.gz"),
        mincho_(library_, folder + "/shnmk12min.pcf.gz"),
        halfWidth_(library_, folder + "/shnm6x12r.pcf.gz") {}

  bool Render(uint16_t code, GlyphFace face, GlyphMask& mask) override {
    mask.Clear();
    if (!IsTwoByteCode(code)) return IsPrintableOneByte(code) && halfWidth_.Render(code, mask);
    const uint16_t jis = ShiftJisToJis(code);
    if (jis == 0) return false;
    return (face == GlyphFace::Mincho ? mincho_ : gothic_).Render(jis, mask);
  }

 private:
  FreeTypeLibrary library_;  // first: the fonts are closed before the library
  BitmapFont gothic_;
  BitmapFont mincho_;
  BitmapFont halfWidth_;
};

}  // namespace

std::unique_ptr<GlyphRenderer> MakeFreeTypeGlyphRenderer(const std::string& fontFolder) {
  return std::make_unique<FreeTypeGlyphRenderer>(fontFolder);
}

}  // namespace platform
