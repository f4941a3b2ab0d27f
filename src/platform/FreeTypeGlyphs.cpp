// Game text through FreeType and the Shinonome 12-pixel bitmap fonts. The fonts are
// indexed by JIS code (their only character map), so a Shift-JIS character is turned
// into its JIS code by arithmetic; one-byte characters are JIS X 0201, as in code page
// 932, which is why 0x5C draws as the yen sign.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CodePage.h"
#include "platform/TextCodec.h"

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
  // unicode: look characters up by Unicode; else by the font's first character map.
  BitmapFont(const FreeTypeLibrary& library, const std::string& path, bool unicode = false) {
    if (FT_New_Face(library.Get(), path.c_str(), 0, &face_) != 0) throw EGameError("Font not found: " + path);
    const bool usable = face_->num_charmaps > 0 &&
                        (unicode ? FT_Select_Charmap(face_, FT_ENCODING_UNICODE) : FT_Set_Charmap(face_, face_->charmaps[0])) == 0 &&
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

// Any code page but 932: through Unicode to fonts that cover it.
class UnicodeGlyphRenderer final : public GlyphRenderer {
 public:
  UnicodeGlyphRenderer(int codePage, const std::string& folder)
      : codePage_(codePage), halfWidth_(library_, folder + "/6x12.pcf.gz", true) {
    for (const char* file : {"/f12.pcf.gz", "/wenquanyi_9pt.pcf"}) {
      fullWidth_.push_back(std::make_unique<BitmapFont>(library_, folder + file, true));
    }
  }

  bool Render(uint16_t code, GlyphFace, GlyphMask& mask) override {
    mask.Clear();
    const bool twoByte = IsTwoByteCode(code);
    if (!twoByte && (code <= 0x20 || code == 0x7F)) return false;  // spaces and control bytes
    const bool drawable = !(NeedsShaping(codePage_) && code >= 0x80);
    if (const std::optional<char32_t> character = Character(code); drawable && character) {
      if (!twoByte && halfWidth_.Render(*character, mask)) return true;
      if (twoByte) {
        for (const std::unique_ptr<BitmapFont>& font : fullWidth_) {
          if (font->Render(*character, mask)) return true;
        }
      }
    }
    DrawMissingGlyphBox(mask, twoByte);
    return true;
  }

 private:
  // iconv is slow next to drawing a cell, and text is drawn again and again.
  std::optional<char32_t> Character(uint16_t code) {
    auto cached = characters_.find(code);
    if (cached != characters_.end()) return cached->second;
    return characters_[code] = DecodeCharacter(codePage_, code);
  }

  int codePage_;
  FreeTypeLibrary library_;  // before the fonts: they are closed first
  BitmapFont halfWidth_;
  std::vector<std::unique_ptr<BitmapFont>> fullWidth_;  // efont first, WenQuanYi for the Han it lacks
  std::unordered_map<uint16_t, std::optional<char32_t>> characters_;
};

}  // namespace

std::unique_ptr<GlyphRenderer> MakeFreeTypeGlyphRenderer(const std::string& fontFolder) {
  return std::make_unique<FreeTypeGlyphRenderer>(fontFolder);
}

std::unique_ptr<GlyphRenderer> MakeGlyphRendererFor(int codePage, const std::string& fontFolder) {
  if (codePage == kDefaultCodePage) return MakeFreeTypeGlyphRenderer(fontFolder);
  return std::make_unique<UnicodeGlyphRenderer>(codePage, fontFolder);
}

}  // namespace platform
