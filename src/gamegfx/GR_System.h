#pragma once
// The system graphic: the one picture chosen by the game that gives every window its
// background, frame and cursor and every text its colours and shadow, plus the second
// system graphic (battle cursors, gauges, battle digits), the optional screen frame and
// the 52 extra glyphs built into the program. Window parts and text are drawn into a
// window's own sheet as palette indexes; the rest is drawn straight onto a board.

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/VesperSheet.h"
#include "platform/Glyphs.h"

class TAssetFinder;

// What the runtime system state decides about the system graphic: the pictures (the
// game's override or the database's), whether window backgrounds are tiled, the font.
struct TSystemGraphicSettings {
  std::string systemName;   // "System" picture
  std::string system2Name;  // "System2" picture
  std::string frameName;    // "Frame" picture; empty when the screen frame is not shown
  bool tileBackground = false;
  int32_t font = 0;  // 0 Gothic, anything else Mincho
};

class TLcfSystemGraphic {
 public:
  static constexpr int32_t kTextColorCount = 20;
  static constexpr int32_t kExtraGlyphCount = 52;
  static constexpr int32_t kCursorFrameCount = 2;

  // Loads the extra glyphs from the resource "EXFONT"; without it "$A" and its
  // siblings draw blank. Both references must outlive the object.
  TLcfSystemGraphic(TAssetFinder& assets, platform::GlyphRenderer& glyphs);
  TLcfSystemGraphic(const TLcfSystemGraphic&) = delete;
  TLcfSystemGraphic& operator=(const TLcfSystemGraphic&) = delete;

  // Loads the "System" and "System2" pictures and, when a frame name is given, the
  // "Frame" picture; an empty name leaves that sheet cleared. Raises the picture
  // loader's errors ("Invalid Bitmap Image.", "Inavlid image format", ...).
  void LoadGraphics(std::string_view systemName, std::string_view system2Name, std::string_view frameName);
  // The player's own window skin (the resource "SYSTEM"), for screens shown before any
  // game is loaded; System2 and the frame stay cleared.
  void LoadBuiltinGraphics();
  // LoadGraphics, then the tile flag and the font.
  void Apply(const TSystemGraphicSettings& settings);

  // The colour of palette entry index(0, 32): the screen background of the title,
  // menu, save, name and debug scenes.
  TVesperPaletteEntry BackgroundColor() const;
  void SetFont(int32_t flag);
  int32_t Font() const { return font_; }
  platform::GlyphFace Face() const { return font_ == 0 ? platform::GlyphFace::Gothic : platform::GlyphFace::Mincho; }
  // "MS Gothic    " (four trailing spaces, as the games name it) or "MS Mincho".
  std::string_view FaceName() const;
  // Copies the system graphic's palette into a window's sheet and recomputes its colours.
  void ApplyPalette(TVesperSheet& sheet) const;

  // Window building, into a window's sheet; area is the window within the sheet.
  void DrawWindow(TVesperSheet& sheet, const TRect& area);
  void DrawBackground(TVesperSheet& sheet, const TRect& area);
  void DrawFrame(TVesperSheet& sheet, const TRect& area);
  void DrawCursor(TVesperSheet& sheet, const TRect& rect, int32_t frame);
  // Shift-JIS text in colour 0 to 19 with the system graphic's shadow; (x, y) is the
  // top-left of the first character's cell, whose glyph lands 2 pixels lower.
  void DrawText(TVesperSheet& sheet, int32_t x, int32_t y, int32_t color, std::string_view text);

  // Straight onto a board (the screen, as a rule).
  void DrawUpArrow(TVesperBoard& board, int32_t x, int32_t y);
  void DrawDownArrow(TVesperBoard& board, int32_t x, int32_t y);
  void DrawShadow(TVesperBoard& board, int32_t x, int32_t y, int32_t strength);
  void DrawTimer(TVesperBoard& board, int32_t x, int32_t y, int32_t frames);
  void DrawShopMark(TVesperBoard& board, int32_t x, int32_t y, int32_t column, int32_t row);
  void DrawGauge(TVesperBoard& board, int32_t x, int32_t y, int32_t style, int32_t fill);
  void DrawTranslucentGauge(TVesperBoard& board, int32_t x, int32_t y, int32_t fill);
  void DrawBattleCursor(TVesperBoard& board, int32_t x, int32_t y, int32_t counter);
  void DrawBattleCursor2(TVesperBoard& board, int32_t x, int32_t y, int32_t counter);
  void DrawBattleNumber(TVesperBoard& board, int32_t x, int32_t y, int32_t value);
  void DrawFrameOverlay(TVesperBoard& board);

  // Window backgrounds are tiled instead of stretched.
  bool TileBackground = false;

  TVesperSheet& SystemSheet() { return system_; }
  TVesperSheet& GlyphSheet() { return glyphs_; }
  TVesperSheet& System2Sheet() { return system2_; }
  TVesperSheet& GaugeSheet() { return gauge_; }
  TVesperSheet& FrameSheet() { return frame_; }

 private:
  uint8_t SystemPixel(int32_t x, int32_t y) const;
  void DrawCutBlock(TVesperSheet& sheet, int32_t blockX, const TRect& area, bool fillInside);
  void RenderExtraGlyph(int32_t glyph, platform::GlyphMask& cell) const;
  void PaintCell(TVesperSheet& sheet, int64_t x, int64_t y, int32_t color, const platform::GlyphMask& cell) const;
  void DrawGaugePieces(TVesperBoard& board, TVesperSheet& sheet, int32_t row, int32_t x, int32_t y, int32_t fill);
  void DrawBattleCursorRow(TVesperBoard& board, int32_t x, int32_t y, int32_t row, int32_t counter);

  TAssetFinder& assets_;
  platform::GlyphRenderer& renderer_;
  TVesperSheet system_;
  TVesperSheet glyphs_;
  int32_t font_ = 0;
  TVesperSheet system2_;
  TVesperSheet gauge_;
  TVesperSheet frame_;
};
