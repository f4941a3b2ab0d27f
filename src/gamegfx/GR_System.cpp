#include "gamegfx/GR_System.h"

#include <algorithm>
#include <string>

#include "assets/AssetFinder.h"
#include "graphics/VesperDraw.h"

namespace {

constexpr TRect Region(int32_t x, int32_t y, int32_t width, int32_t height) { return {x, y, x + width, y + height}; }

// The system graphic (160 x 80).
constexpr int32_t kSystemWidth = 160, kSystemHeight = 80;
constexpr int32_t kBlockSize = 32;  // background, frame and cursor blocks
constexpr int32_t kPieceSize = 8;   // the quarters those blocks are cut into
constexpr int32_t kFrameBlockX = 32;
constexpr int32_t kCursorBlockX = 64;  // frame f at 64 + 32 f
constexpr TRect kUpArrow = Region(40, 8, 16, 8);
constexpr TRect kDownArrow = Region(40, 16, 16, 8);
constexpr int32_t kShopMarkX = 128, kShopMarkColumns = 4, kShopMarkRows = 4;
constexpr int32_t kBackgroundPixelX = 0, kBackgroundPixelY = 32;
constexpr int32_t kShadowPixelX = 16, kShadowPixelY = 32;
constexpr int32_t kTimerDigitX = 32, kTimerY = 32, kTimerColonX = 112;
constexpr TRect kVehicleShadows[] = {Region(128, 32, 16, 16), Region(144, 32, 16, 16)};
constexpr int32_t kColorTileY = 48;  // colour k: tile (16 (k mod 10), 48 + 16 (k div 10))

// The extra glyphs: 13 per row, "A" to "Z" then "a" to "z".
constexpr int32_t kGlyphSheetWidth = 156, kGlyphSheetHeight = 48;
constexpr int32_t kGlyphsPerRow = 13;

// The second system graphic (80 x 96).
constexpr int32_t kSystem2Width = 80, kSystem2Height = 96;
constexpr int32_t kBattleCursorRow = 0, kBattleCursor2Row = 16;
constexpr int32_t kGaugeStyleCount = 3;
constexpr int32_t kGaugeStripY = 64;  // the gauge style drawn translucent
constexpr int32_t kGaugeLength = 25;
constexpr int32_t kGaugeOpacity = 96;
enum TGaugePiece : int32_t { kLeftCap = 0, kGaugeBack = 16, kRightCap = 32, kPartialFill = 48, kFullFill = 64 };
constexpr int32_t kBattleDigitY = 80;


constexpr int32_t kCellWidth = 6;  // per byte of a character
constexpr int32_t kHalfSpace = 3;  // byte 1 advances this far

bool IsAsciiLetter(uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

int32_t ExtraGlyphIndex(uint8_t letter) { return letter <= 'Z' ? letter - 'A' : 26 + letter - 'a'; }

// "、", "。", "，" and "．" may sit one cell further right than other characters; each
// double-byte code page has them at its own codes.
bool IsTrailingPunctuation(uint16_t code) {
  switch (platform::GameCodePage()) {
    case 932: return code >= 0x8141 && code <= 0x8144;
    case 950: return code >= 0xA141 && code <= 0xA144;
    case 936:
    case 949: return code == 0xA1A2 || code == 0xA1A3 || code == 0xA3AC || code == 0xA3AE;
    default: return false;
  }
}

void PutPixel(TVesperSheet& sheet, int64_t x, int64_t y, uint8_t index) {
  if (x < 0 || y < 0 || x >= sheet.Width() || y >= sheet.Height()) return;
  sheet.Row(static_cast<int32_t>(y))[x] = index;
}

// A modulo that stays in 0..n-1 for negative counters too.
int32_t Wrap(int32_t value, int32_t n) { return ((value % n) + n) % n; }

// One character of a text walk.
struct TextStep {
  enum class Kind { HalfSpace, ExtraGlyph, Character };
  Kind kind = Kind::Character;
  uint16_t code = 0;  // the character, or the extra glyph's number
  int32_t bytes = 1;  // consumed from the text
  int32_t cells = 1;  // 1 half width, 2 full width
};

// A lead byte or "$" at the very end of a text is taken alone, so the walk never reads
// past the end.
TextStep NextTextStep(std::string_view text, size_t pos) {
  const auto byte = static_cast<uint8_t>(text[pos]);
  const bool hasNext = pos + 1 < text.size();
  const auto next = hasNext ? static_cast<uint8_t>(text[pos + 1]) : uint8_t{0};
  if (byte == 1) return {TextStep::Kind::HalfSpace, 0, 1, 0};
  if (byte == '$' && hasNext && IsAsciiLetter(next)) {
    return {TextStep::Kind::ExtraGlyph, static_cast<uint16_t>(ExtraGlyphIndex(next)), 2, 2};
  }
  if (byte == '$' && next == '$') return {TextStep::Kind::Character, '$', 2, 1};
  if (platform::IsLeadByte(byte) && hasNext)
    return {TextStep::Kind::Character, static_cast<uint16_t>(byte << 8 | next), 2, 2};
  return {TextStep::Kind::Character, byte, 1, 1};
}

}  // namespace

TLcfSystemGraphic::TLcfSystemGraphic(TAssetFinder& assets, platform::GlyphRenderer& glyphs)
    : assets_(assets), renderer_(glyphs) {
  system_.SetSize(kSystemWidth, kSystemHeight);
  system_.transparent = true;
  glyphs_.SetSize(kGlyphSheetWidth, kGlyphSheetHeight);
  glyphs_.LoadFromBitmapResource("EXFONT", false);
  system2_.SetSize(kSystem2Width, kSystem2Height);
  system2_.transparent = true;
  gauge_.SetSize(kSystem2Width, 16);
  gauge_.transparent = true;
  gauge_.opacity = kGaugeOpacity;
  frame_.SetSize(TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight);
  frame_.transparent = true;
}

void TLcfSystemGraphic::LoadGraphics(std::string_view systemName, std::string_view system2Name,
                                     std::string_view frameName) {
  system_.LoadFromFile(assets_.FindAsset(kSystemFolder, systemName), true);
  const std::string system2Path = assets_.FindAsset(kSystem2Folder, system2Name);
  system2_.LoadFromFile(system2Path, true);
  gauge_.LoadFromFile(system2Path, 0, kGaugeStripY, true);
  if (frameName.empty()) {
    frame_.Clear();
  } else {
    frame_.LoadFromFile(assets_.FindAsset(kFrameFolder, frameName), true);
  }
}

void TLcfSystemGraphic::LoadBuiltinGraphics() {
  system_.LoadFromXyzResource("SYSTEM", true);
  system2_.Clear();
  gauge_.Clear();
  frame_.Clear();
}

void TLcfSystemGraphic::Apply(const TSystemGraphicSettings& settings) {
  LoadGraphics(settings.systemName, settings.system2Name, settings.frameName);
  TileBackground = settings.tileBackground;
  SetFont(settings.font);
}

TVesperPaletteEntry TLcfSystemGraphic::BackgroundColor() const {
  return system_.Palette()[SystemPixel(kBackgroundPixelX, kBackgroundPixelY)];
}

void TLcfSystemGraphic::SetFont(int32_t flag) { font_ = flag; }

std::string_view TLcfSystemGraphic::FaceName() const { return font_ == 0 ? "MS Gothic    " : "MS Mincho"; }

void TLcfSystemGraphic::ApplyPalette(TVesperSheet& sheet) const {
  const auto& palette = system_.Palette();
  for (int i = 0; i < 256; ++i) {
    const auto& entry = palette[static_cast<size_t>(i)];
    sheet.SetPaletteEntry(i, entry.red, entry.green, entry.blue);
  }
  sheet.UpdateColors();
}

uint8_t TLcfSystemGraphic::SystemPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= system_.Width() || y >= system_.Height()) return 0;
  return system_.Row(y)[x];
}

// ---- window building ----

void TLcfSystemGraphic::DrawWindow(TVesperSheet& sheet, const TRect& area) {
  DrawBackground(sheet, area);
  DrawFrame(sheet, area);
}

// Index 0 is copied like any other: the window image is drawn transparent, so those
// pixels let the picture behind the window show through.
void TLcfSystemGraphic::DrawBackground(TVesperSheet& sheet, const TRect& area) {
  const int64_t width = area.Width(), height = area.Height();
  for (int64_t i = 0; i < height; ++i) {
    const int64_t y = area.top + i;
    if (y < 0 || y >= sheet.Height()) continue;
    const int64_t sourceY = TileBackground ? i % kBlockSize : kBlockSize * i / height;
    for (int64_t j = 0; j < width; ++j) {
      const int64_t sourceX = TileBackground ? j % kBlockSize : kBlockSize * j / width;
      PutPixel(sheet, area.left + j, y, SystemPixel(static_cast<int32_t>(sourceX), static_cast<int32_t>(sourceY)));
    }
  }
}

void TLcfSystemGraphic::DrawFrame(TVesperSheet& sheet, const TRect& area) {
  if (area.Width() < kPieceSize || area.Height() < kPieceSize) return;
  DrawCutBlock(sheet, kFrameBlockX, area, false);
}

void TLcfSystemGraphic::DrawCursor(TVesperSheet& sheet, const TRect& rect, int32_t frame) {
  if (frame < 0 || frame >= kCursorFrameCount) return;
  if (rect.Width() < kPieceSize || rect.Height() < kPieceSize) return;
  DrawCutBlock(sheet, kCursorBlockX + kBlockSize * frame, rect, true);
}

// A 32 x 32 block cut into 8 x 8 pieces and laid over the area: the inside (when
// asked), the edges alternating between two pieces, the corners last. When the size
// is not a multiple of 8 the last edge piece runs under the corner.
void TLcfSystemGraphic::DrawCutBlock(TVesperSheet& sheet, int32_t blockX, const TRect& area, bool fillInside) {
  const int32_t x = area.left, y = area.top, w = area.Width(), h = area.Height();
  const int32_t across = (w + kPieceSize - 1) / kPieceSize, down = (h + kPieceSize - 1) / kPieceSize;
  const int32_t far = kBlockSize - kPieceSize;
  auto piece = [&](int32_t pieceX, int32_t pieceY, int32_t atX, int32_t atY) {
    sheet.CopyFrom(atX, atY, Region(blockX + pieceX, pieceY, kPieceSize, kPieceSize), system_);
  };
  auto alternating = [](int32_t i) { return i % 2 == 1 ? 2 * kPieceSize : kPieceSize; };
  if (fillInside) {
    for (int32_t i = 1; i <= down - 2; ++i) {
      for (int32_t j = 1; j <= across - 2; ++j) piece(alternating(j), alternating(i), x + 8 * j, y + 8 * i);
    }
  }
  for (int32_t i = 1; i <= across - 2; ++i) {
    piece(alternating(i), 0, x + 8 * i, y);
    piece(alternating(i), far, x + 8 * i, y + h - kPieceSize);
  }
  for (int32_t i = 1; i <= down - 2; ++i) {
    piece(0, alternating(i), x, y + 8 * i);
    piece(far, alternating(i), x + w - kPieceSize, y + 8 * i);
  }
  piece(0, 0, x, y);
  piece(far, 0, x + w - kPieceSize, y);
  piece(0, far, x, y + h - kPieceSize);
  piece(far, far, x + w - kPieceSize, y + h - kPieceSize);
}

// ---- text ----

void TLcfSystemGraphic::DrawText(TVesperSheet& sheet, int32_t x, int32_t y, int32_t color, std::string_view text) {
  if (color < 0 || color >= kTextColorCount) return;
  int64_t left = x;
  platform::GlyphMask cell;
  for (size_t pos = 0; pos < text.size();) {
    const TextStep step = NextTextStep(text, pos);
    pos += static_cast<size_t>(step.bytes);
    if (step.kind == TextStep::Kind::HalfSpace) {
      left += kHalfSpace;
      continue;
    }
    const int64_t limit = int64_t{sheet.Width()} - kCellWidth * step.cells - kCellWidth;
    const bool punctuation = step.kind == TextStep::Kind::Character && IsTrailingPunctuation(step.code);
    if (left < limit || (punctuation && left == limit)) {
      if (step.kind == TextStep::Kind::ExtraGlyph) {
        RenderExtraGlyph(step.code, cell);
      } else {
        renderer_.Render(step.code, Face(), cell);
      }
      PaintCell(sheet, left, y, color, cell);
    }
    left += kCellWidth * step.cells;
  }
}

// A glyph pixel is lit where the glyph sheet is not black.
void TLcfSystemGraphic::RenderExtraGlyph(int32_t glyph, platform::GlyphMask& cell) const {
  cell.Clear();
  if (glyph < 0 || glyph >= kExtraGlyphCount) return;
  const int32_t left = platform::GlyphMask::kSize * (glyph % kGlyphsPerRow);
  const int32_t top = platform::GlyphMask::kSize * (glyph / kGlyphsPerRow);
  const auto& colors = glyphs_.ColorTable();
  for (int32_t i = 0; i < platform::GlyphMask::kSize; ++i) {
    if (top + i >= glyphs_.Height()) break;
    const uint8_t* row = glyphs_.Row(top + i);
    for (int32_t j = 0; j < platform::GlyphMask::kSize && left + j < glyphs_.Width(); ++j) {
      if (colors[row[left + j]] != 0) cell.Set(j, i);
    }
  }
}

// Each lit pixel first lays its shadow one pixel right and down, then its colour from
// the colour's tile; going row by row, every glyph pixel ends on top of the shadows.
void TLcfSystemGraphic::PaintCell(TVesperSheet& sheet, int64_t x, int64_t y, int32_t color,
                                  const platform::GlyphMask& cell) const {
  const int32_t tileX = 16 * (color % 10) + 2, tileY = kColorTileY + 16 * (color / 10) + 4;
  const uint8_t shadow = SystemPixel(kShadowPixelX, kShadowPixelY);
  for (int32_t i = 0; i < platform::GlyphMask::kSize; ++i) {
    for (int32_t j = 0; j < platform::GlyphMask::kSize; ++j) {
      if (!cell.At(j, i)) continue;
      if (shadow != 0) PutPixel(sheet, x + 1 + j, y + 3 + i, shadow);
      PutPixel(sheet, x + j, y + 2 + i, SystemPixel(tileX + j, tileY + i));
    }
  }
}

// ---- onto a board ----

void TLcfSystemGraphic::DrawUpArrow(TVesperBoard& board, int32_t x, int32_t y) { board.Blit(x, y, kUpArrow, system_); }

void TLcfSystemGraphic::DrawDownArrow(TVesperBoard& board, int32_t x, int32_t y) {
  board.Blit(x, y, kDownArrow, system_);
}

void TLcfSystemGraphic::DrawShadow(TVesperBoard& board, int32_t x, int32_t y, int32_t strength) {
  system_.opacity = std::clamp(strength / 4, 0, 255);
  for (const TRect& layer : kVehicleShadows) board.Blit(x, y, layer, system_);
  system_.opacity = 255;
}

// Minutes and seconds as "mm:ss"; the colon shows in the second half of each second.
// Minutes past 99 show their last two digits.
void TLcfSystemGraphic::DrawTimer(TVesperBoard& board, int32_t x, int32_t y, int32_t frames) {
  frames = std::max(frames, 0);
  const int32_t minutes = frames / 3600, seconds = frames / 60 % 60;
  const int32_t digits[] = {minutes / 10 % 10, minutes % 10, seconds / 10, seconds % 10};
  const int32_t offsets[] = {0, 8, 24, 32};
  for (int k = 0; k < 4; ++k)
    board.Blit(x + offsets[k], y, Region(kTimerDigitX + 8 * digits[k], kTimerY, 8, 16), system_);
  if (frames % 60 >= 30) board.Blit(x + 16, y, Region(kTimerColonX, kTimerY, 8, 16), system_);
}

void TLcfSystemGraphic::DrawShopMark(TVesperBoard& board, int32_t x, int32_t y, int32_t column, int32_t row) {
  if (column < 0 || column >= kShopMarkColumns || row < 0 || row >= kShopMarkRows) return;
  board.Blit(x, y, Region(kShopMarkX + kPieceSize * column, kPieceSize * row, kPieceSize, kPieceSize), system_);
}

void TLcfSystemGraphic::DrawGauge(TVesperBoard& board, int32_t x, int32_t y, int32_t style, int32_t fill) {
  if (style < 0 || style >= kGaugeStyleCount) return;
  DrawGaugePieces(board, system2_, (style + 2) * 16, x, y, fill);
}

void TLcfSystemGraphic::DrawTranslucentGauge(TVesperBoard& board, int32_t x, int32_t y, int32_t fill) {
  DrawGaugePieces(board, gauge_, 0, x, y, fill);
}

// A fill outside 0 to 25 is held to it, so the bar never runs past its right cap.
void TLcfSystemGraphic::DrawGaugePieces(TVesperBoard& board, TVesperSheet& sheet, int32_t row, int32_t x, int32_t y,
                                        int32_t fill) {
  auto piece = [row](int32_t kind) { return Region(kind, row, 16, 16); };
  fill = std::clamp(fill, 0, kGaugeLength);
  board.Blit(x - 16, y, piece(kLeftCap), sheet);
  board.StretchBlit(Region(x, y, kGaugeLength, 16), sheet, piece(kGaugeBack));
  board.Blit(x + kGaugeLength, y, piece(kRightCap), sheet);
  if (fill > 0) board.StretchBlit(Region(x, y, fill, 16), sheet, piece(fill < kGaugeLength ? kPartialFill : kFullFill));
}

void TLcfSystemGraphic::DrawBattleCursor(TVesperBoard& board, int32_t x, int32_t y, int32_t counter) {
  DrawBattleCursorRow(board, x, y, kBattleCursorRow, counter);
}

void TLcfSystemGraphic::DrawBattleCursor2(TVesperBoard& board, int32_t x, int32_t y, int32_t counter) {
  DrawBattleCursorRow(board, x, y, kBattleCursor2Row, counter);
}

// Frames 0, 1, 2, 1, each for 20 counts.
void TLcfSystemGraphic::DrawBattleCursorRow(TVesperBoard& board, int32_t x, int32_t y, int32_t row, int32_t counter) {
  static constexpr int32_t kFrameOfPhase[] = {0, 1, 2, 1};
  const int32_t frame = kFrameOfPhase[Wrap(counter / 20, 4)];
  board.Blit(x, y, Region(16 * frame, row, 16, 16), system2_);
}

// A minus sign has no picture: it keeps its place and draws nothing.
void TLcfSystemGraphic::DrawBattleNumber(TVesperBoard& board, int32_t x, int32_t y, int32_t value) {
  const std::string text = std::to_string(value);
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') continue;
    board.Blit(x + 8 * static_cast<int32_t>(k), y, Region(8 * (text[k] - '0'), kBattleDigitY, 8, 16), system2_);
  }
}

void TLcfSystemGraphic::DrawFrameOverlay(TVesperBoard& board) { board.Blit(0, 0, frame_.Bounds(), frame_); }
