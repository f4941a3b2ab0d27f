/*
 * Draws the player's built-in pictures and emits them as a C++ source file of byte arrays. Glyphs
 * are drawn by small functions into 12 x 12 canvases and pasted into a four-row sheet, which
 * Bitmap8 writes as an 8-bit palette bitmap. The start-up logo is drawn on a canvas and encoded as
 * XYZ. BuiltinResourcesSource calls the three encoders, turns each byte vector into a named const
 * array with AppendArray, and appends a function that registers them by name. Nothing depends on
 * input, so every call yields the same text.
 */
#include "tools/demo_builtin.h"

#include <cstdio>

#include "files/ByteWriter.h"
#include "graphics/VesperXyz.h"
#include "tools/demo_canvas.h"

namespace demo {

namespace {

// Glyphs are one colour: text drawing paints every non-black pixel of a glyph in the
// chosen text colour. Holes are drawn with kOff.
constexpr uint8_t kOn = 1, kOff = 0;

using GlyphArt = void (*)(Canvas& g);

// Rounded to the nearest pixel, so the small star stays symmetric.
int Scaled(int unit256, int r) { return (unit256 * r + (unit256 >= 0 ? 128 : -128)) / 256; }

void Star(Canvas& g, int cx, int cy, int outer, int inner) {
  std::vector<Point> points;
  // The ten points alternate between outer and inner radius. Angles start at 192 and use i * 256 /
  // 10, multiplied before dividing, so the steps are 0, 25, 51, 76 and so on up to 230.
  for (int i = 0; i < 10; ++i) {
    // Integer division truncates toward zero, so adding or subtracting 128 first rounds half away
    // from zero for both signs. For 128 and r 3: (384 + 128) / 256 = 2. For -128 and r 3: (-384 -
    // 128) / 256 = -2, the mirror value.
    const int r = i % 2 ? inner : outer, a = 192 + i * 256 / 10;
    points.push_back({cx + Scaled(Cos256(a), r), cy + Scaled(Sin256(a), r)});
  }
  g.Polygon(points, kOn);
}

void Face(Canvas& g, bool smiling) {
  g.Ring(5, 5, 5, kOn);
  g.Fill({3, 3, 1, 2}, kOn);
  g.Fill({7, 3, 1, 2}, kOn);
  // A smile puts the corners at row 7, above the mouth at row 8. The frown swaps the two rows.
  const int mouth = smiling ? 8 : 7, corners = smiling ? 7 : 8;
  g.HLine(4, 6, mouth, kOn);
  g.Set(3, corners, kOn);
  g.Set(7, corners, kOn);
}

// Icons in the cells' top-left 11 x 11 pixels, so neighbours keep a gap.
const GlyphArt kGlyphs[52] = {
    // A..M
    [](Canvas& g) { g.Disc(3, 4, 2, kOn), g.Disc(7, 4, 2, kOn), g.Polygon({{1, 5}, {10, 5}, {5, 10}}, kOn); },  // heart
    [](Canvas& g) { Star(g, 5, 6, 6, 3); },                                                                        // star
    [](Canvas& g) { g.Polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, kOn); },                                        // diamond
    [](Canvas& g) {                                                                                                 // spade
      // The two discs and the upward triangle form the blade, and the second triangle is the stem.
      g.Disc(3, 6, 2, kOn), g.Disc(7, 6, 2, kOn), g.Polygon({{5, 0}, {9, 6}, {1, 6}}, kOn);
      g.Polygon({{5, 6}, {7, 10}, {3, 10}}, kOn);
    },
    [](Canvas& g) { g.Disc(5, 3, 2, kOn), g.Disc(2, 6, 2, kOn), g.Disc(8, 6, 2, kOn), g.Fill({5, 6, 1, 4}, kOn), g.HLine(3, 7, 10, kOn); },
    [](Canvas& g) { g.Ellipse(3, 8, 2, 2, kOn), g.VLine(5, 1, 8, kOn), g.Line(5, 1, 8, 3, kOn), g.VLine(8, 3, 5, kOn); },  // note
    [](Canvas& g) {  // sun
      g.Disc(5, 5, 2, kOn);
      // Each of the eight angles, 32 apart, draws a short ray from radius 4 to radius 5 outside
      // the disc.
      for (int a = 0; a < 256; a += 32) g.Line(5 + Cos256(a) * 4 / 256, 5 + Sin256(a) * 4 / 256, 5 + Cos256(a) * 5 / 256, 5 + Sin256(a) * 5 / 256, kOn);
    },
    [](Canvas& g) { g.Disc(5, 5, 4, kOn), g.Disc(7, 4, 3, kOff); },                                  // moon
    [](Canvas& g) { g.Disc(5, 7, 3, kOn), g.Polygon({{5, 0}, {8, 6}, {2, 6}}, kOn); },                // drop
    [](Canvas& g) { g.Ellipse(5, 7, 3, 3, kOn), g.Polygon({{5, 0}, {8, 6}, {2, 6}}, kOn), g.Disc(5, 8, 1, kOff); },  // flame
    [](Canvas& g) { g.Polygon({{1, 10}, {2, 3}, {10, 0}, {8, 7}}, kOn), g.Line(2, 9, 8, 2, kOff); },  // leaf
    [](Canvas& g) {  // sword
      g.Line(3, 7, 10, 0, kOn), g.Line(3, 6, 9, 0, kOn), g.Line(1, 5, 5, 9, kOn), g.Line(0, 10, 2, 8, kOn);
    },
    [](Canvas& g) { g.Polygon({{1, 1}, {10, 1}, {10, 5}, {5, 10}, {1, 5}}, kOn), g.VLine(5, 2, 7, kOff), g.HLine(2, 9, 4, kOff); },  // shield
    // N..Z
    [](Canvas& g) { g.Disc(5, 7, 3, kOn), g.Fill({4, 1, 3, 3}, kOn), g.HLine(3, 7, 1, kOn), g.HLine(4, 6, 6, kOff); },  // potion
    [](Canvas& g) { g.Ring(3, 3, 2, kOn), g.Line(5, 5, 10, 10, kOn), g.Line(8, 8, 7, 9, kOn), g.Line(9, 9, 10, 8, kOn); },  // key
    [](Canvas& g) { g.Disc(5, 5, 4, kOn), g.VLine(5, 3, 7, kOff); },                                                       // coin
    [](Canvas& g) {  // skull
      g.Disc(5, 4, 4, kOn), g.Fill({3, 7, 5, 3}, kOn), g.Fill({3, 3, 2, 2}, kOff), g.Fill({6, 3, 2, 2}, kOff);
      g.Set(4, 9, kOff), g.Set(6, 9, kOff);
    },
    [](Canvas& g) { Face(g, true); },
    [](Canvas& g) { Face(g, false); },
    [](Canvas& g) { g.Polygon({{6, 0}, {1, 6}, {5, 6}, {3, 10}, {10, 4}, {6, 4}, {8, 0}}, kOn); },  // lightning
    [](Canvas& g) { g.Disc(3, 6, 2, kOn), g.Disc(6, 4, 3, kOn), g.Disc(8, 6, 2, kOn), g.Fill({2, 6, 8, 3}, kOn); },  // cloud
    [](Canvas& g) {  // snowflake
      g.HLine(0, 10, 5, kOn), g.Line(2, 1, 8, 9, kOn), g.Line(8, 1, 2, 9, kOn);
      g.Set(1, 4, kOn), g.Set(1, 6, kOn), g.Set(9, 4, kOn), g.Set(9, 6, kOn);
    },
    [](Canvas& g) { g.Polygon({{5, 0}, {10, 5}, {7, 5}, {7, 10}, {3, 10}, {3, 5}, {0, 5}}, kOn); },  // arrows
    [](Canvas& g) { g.Polygon({{5, 10}, {10, 5}, {7, 5}, {7, 0}, {3, 0}, {3, 5}, {0, 5}}, kOn); },
    [](Canvas& g) { g.Polygon({{0, 5}, {5, 0}, {5, 3}, {10, 3}, {10, 7}, {5, 7}, {5, 10}}, kOn); },
    [](Canvas& g) { g.Polygon({{10, 5}, {5, 0}, {5, 3}, {0, 3}, {0, 7}, {5, 7}, {5, 10}}, kOn); },
    // a..m
    [](Canvas& g) { g.Disc(5, 5, 4, kOn); },
    [](Canvas& g) { g.Ring(5, 5, 4, kOn), g.Ring(5, 5, 3, kOn); },
    [](Canvas& g) { g.Fill({1, 1, 9, 9}, kOn); },
    [](Canvas& g) { g.Box({1, 1, 9, 9}, kOn), g.Box({2, 2, 7, 7}, kOn); },
    [](Canvas& g) { g.Polygon({{5, 1}, {10, 10}, {0, 10}}, kOn); },
    [](Canvas& g) {  // cross
      g.Line(1, 1, 9, 9, kOn), g.Line(2, 1, 9, 8, kOn), g.Line(1, 2, 8, 9, kOn);
      g.Line(9, 1, 1, 9, kOn), g.Line(8, 1, 1, 8, kOn), g.Line(9, 2, 2, 9, kOn);
    },
    [](Canvas& g) { g.Fill({4, 1, 3, 9}, kOn), g.Fill({1, 4, 9, 3}, kOn); },  // plus
    [](Canvas& g) { g.Line(1, 5, 4, 8, kOn), g.Line(1, 6, 4, 9, kOn), g.Line(4, 8, 9, 2, kOn), g.Line(4, 9, 9, 3, kOn); },  // tick
    [](Canvas& g) { g.Fill({4, 0, 3, 7}, kOn), g.Fill({4, 8, 3, 2}, kOn); },                                              // !
    [](Canvas& g) { Letters(g, 3, 2, "?", kOn); },
    [](Canvas& g) { g.Polygon({{0, 3}, {3, 6}, {5, 1}, {7, 6}, {10, 3}, {9, 9}, {1, 9}}, kOn); },                    // crown
    [](Canvas& g) { g.Polygon({{2, 1}, {8, 1}, {10, 4}, {5, 10}, {0, 4}}, kOn), g.HLine(1, 9, 4, kOff); },            // gem
    [](Canvas& g) { g.Disc(5, 4, 3, kOn), g.Fill({2, 4, 7, 4}, kOn), g.HLine(0, 10, 8, kOn), g.Disc(5, 10, 1, kOn); },  // bell
    // n..z
    [](Canvas& g) { g.Disc(5, 2, 2, kOn), g.Disc(2, 5, 2, kOn), g.Disc(8, 5, 2, kOn), g.Disc(5, 8, 2, kOn), g.Set(5, 5, kOff); },  // flower
    [](Canvas& g) { g.Polygon({{5, 0}, {10, 5}, {0, 5}}, kOn), g.Fill({1, 5, 9, 5}, kOn), g.Fill({4, 7, 3, 3}, kOff); },  // house
    [](Canvas& g) { g.Disc(5, 4, 4, kOn), g.Fill({4, 8, 3, 3}, kOn); },                                                 // tree
    [](Canvas& g) { g.Ellipse(4, 5, 4, 3, kOn), g.Polygon({{7, 5}, {10, 2}, {10, 8}}, kOn), g.Set(2, 4, kOff); },        // fish
    [](Canvas& g) { g.Ellipse(5, 4, 5, 3, kOn), g.HLine(0, 10, 5, kOff), g.Fill({4, 5, 3, 5}, kOn), g.Set(3, 3, kOff), g.Set(7, 2, kOff); },
    [](Canvas& g) { g.Fill({2, 1, 7, 9}, kOn), g.Disc(2, 1, 1, kOn), g.Disc(8, 9, 1, kOn), g.HLine(3, 7, 4, kOff), g.HLine(3, 7, 6, kOff); },  // scroll
    [](Canvas& g) { g.Fill({1, 1, 9, 9}, kOn), g.VLine(5, 2, 9, kOff), g.HLine(2, 4, 4, kOff), g.HLine(6, 8, 4, kOff); },  // book
    [](Canvas& g) { g.HLine(1, 9, 0, kOn), g.HLine(1, 9, 10, kOn), g.Polygon({{2, 1}, {8, 1}, {5, 5}}, kOn), g.Polygon({{5, 5}, {8, 9}, {2, 9}}, kOn); },
    [](Canvas& g) {  // bow and arrow
      g.VLine(2, 0, 10, kOn);
      // Each row y sets one pixel at x = 2 + (25 - (y - 5)^2) / 4. That gives 2 at the ends, y 0
      // and 10, and 8 at the middle row, bending the bow away from the string at x 2.
      for (int y = 0; y <= 10; ++y) g.Set(2 + (25 - (y - 5) * (y - 5)) / 4, y, kOn);
      g.HLine(0, 10, 5, kOn), g.Set(9, 4, kOn), g.Set(9, 6, kOn);
    },
    [](Canvas& g) { g.Line(2, 10, 8, 2, kOn), g.Line(3, 10, 9, 2, kOn), g.Polygon({{6, 0}, {10, 2}, {10, 6}, {7, 3}}, kOn); },  // axe
    [](Canvas& g) { g.Line(2, 10, 7, 3, kOn), g.Line(3, 10, 8, 3, kOn), g.Disc(8, 2, 2, kOn); },                               // staff
    [](Canvas& g) { g.Ellipse(5, 5, 5, 3, kOn), g.Ellipse(5, 5, 2, 2, kOff), g.Disc(5, 5, 1, kOn); },                        // eye
    [](Canvas& g) { g.Disc(5, 5, 2, kOn); },                                                                                 // dot
};

// An uncompressed, bottom-up 8-bit bitmap with a full 256-entry palette.
std::vector<uint8_t> Bitmap8(const Canvas& c, const std::array<TVesperPaletteEntry, 256>& palette) {
  // Rows are padded to a multiple of four bytes: a width of 156 stays 156, and a width of 13 would
  // become 16.
  const uint32_t stride = (static_cast<uint32_t>(c.Width()) + 3) & ~3u;
  // The pixels start after the 14-byte file header, the 40-byte info header and 256 four-byte
  // palette entries, at 1078. The 156 x 48 sheet makes a file of 1078 + 7488 = 8566 bytes.
  const uint32_t offset = 14 + 40 + 256 * 4, size = offset + stride * static_cast<uint32_t>(c.Height());
  std::vector<uint8_t> out = {'B', 'M'};
  AppendU32Le(out, size);
  AppendU32Le(out, 0);
  AppendU32Le(out, offset);
  AppendU32Le(out, 40);
  AppendU32Le(out, static_cast<uint32_t>(c.Width()));
  // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
  // the last canvas row.
  AppendU32Le(out, static_cast<uint32_t>(c.Height()));
  AppendU16Le(out, 1);
  AppendU16Le(out, 8);
  AppendU32Le(out, 0);  // no compression
  AppendU32Le(out, stride * static_cast<uint32_t>(c.Height()));
  AppendU32Le(out, 2835);  // 72 dots per inch
  AppendU32Le(out, 2835);
  AppendU32Le(out, 256);
  AppendU32Le(out, 0);
  // Palette entries are stored blue, green, red, then a zero byte.
  for (const auto& e : palette) out.insert(out.end(), {e.blue, e.green, e.red, 0});
  for (int y = c.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < c.Width(); ++x) out.push_back(c.At(x, y));
    for (uint32_t pad = static_cast<uint32_t>(c.Width()); pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

Canvas StartupLogo() {
  Canvas c(320, 240);
  c.Gradient({0, 0, 320, 240}, Ramp::Night, 0, 2);
  // A ring of small stars behind the name.
  for (int a = 0; a < 256; a += 16) {
    // Sixteen stars, 16 steps apart, on an ellipse of radii 120 and 70 around 160, 110. Each is a
    // bright centre with four dimmer neighbours.
    const int x = 160 + Cos256(a) * 120 / 256, y = 110 + Sin256(a) * 70 / 256;
    c.Set(x, y, Shade(Ramp::Gold, 6));
    c.Set(x - 1, y, Shade(Ramp::Gold, 3)), c.Set(x + 1, y, Shade(Ramp::Gold, 3));
    c.Set(x, y - 1, Shade(Ramp::Gold, 3)), c.Set(x, y + 1, Shade(Ramp::Gold, 3));
  }
  TitleLetters(c, 160, 82, "Yarrow", Ramp::Gold, 7);
  const std::string line = "A ROLE-PLAYING GAME PLAYER";
  // The subtitle is centred on x 160 by its measured width.
  Letters(c, 160 - LettersWidth(line) / 2, 150, line, Shade(Ramp::Sky, 6));
  return c;
}

void AppendArray(std::string& out, const char* name, const char* comment, const std::vector<uint8_t>& bytes) {
  out += "// ";
  out += comment;
  out += "\nconst uint8_t ";
  out += name;
  out += "[] = {";
  // " 0xNN," is seven characters plus the terminator, so eight bytes always fit.
  char hex[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Sixteen bytes per line. The trailing comma after the last byte is valid in a C++
    // initializer.
    if (i % 16 == 0) out += "\n   ";
    std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
    out += hex;
  }
  out += "\n};\n\n";
}

}  // namespace

std::vector<uint8_t> ExtraFontBitmap() {
  Canvas sheet(156, 48);
  // Glyph i lands in column i % 13 and row i / 13. Glyph 51 goes at 144, 36, the last cell of the
  // 156 x 48 sheet. Drawing stays in each cell's top-left 11 x 11 so neighbours keep a one-pixel
  // gap.
  for (int i = 0; i < 52; ++i) {
    Canvas glyph(12, 12);
    kGlyphs[i](glyph);
    sheet.Paste(glyph, {0, 0, 12, 12}, 12 * (i % 13), 12 * (i / 13));
  }
  // The zeroed palette leaves every index black except kOn, which is white, matching the
  // one-colour glyphs.
  std::array<TVesperPaletteEntry, 256> palette{};
  palette[kOn] = {255, 255, 255, 0};
  return Bitmap8(sheet, palette);
}

std::vector<uint8_t> StartupLogoXyz() { return TVesperXyz::Encode(StartupLogo().Image()); }

std::string BuiltinResourcesSource() {
  std::string out =
      "// Generated by \"yarrow-tool make-resources src/graphics\" from tools/demo_builtin.cpp,\n"
      "// which draws the pictures. Edit the drawing there and regenerate; a test checks\n"
      "// that this file matches.\n"
      "#include \"graphics/BuiltinResources.h\"\n\n"
      "#include <cstdint>\n\n"
      "#include \"graphics/Resources.h\"\n\n"
      "namespace {\n\n";
  // The arrays are emitted in the same order as the registration calls below. Their names must
  // match those calls.
  AppendArray(out, "kExtraFont", "\"EXFONT\": 52 glyphs of 12 x 12, 156 x 48, 8-bit palette bitmap.", ExtraFontBitmap());
  AppendArray(out, "kStartupLogo", "\"LOGO1\": the start-up logo, 320 x 240, XYZ.", StartupLogoXyz());
  AppendArray(out, "kSystemGraphic", "\"SYSTEM\": the player's own window skin, 160 x 80, XYZ.", BuiltinSystemGraphicXyz());
  out +=
      "}  // namespace\n\n"
      "void RegisterBuiltinResources() {\n"
      "  RegisterResource(\"EXFONT\", kExtraFont);\n"
      "  RegisterResource(\"LOGO1\", kStartupLogo);\n"
      "  RegisterResource(\"SYSTEM\", kSystemGraphic);\n"
      "}\n";
  return out;
}

}  // namespace demo
