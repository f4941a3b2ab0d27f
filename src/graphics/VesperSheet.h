#pragma once
// Palette-indexed sheets and 16-bit 5-6-5 boards, with every blit and colour effect.
// Colour effects never touch pixels: they recompute a sheet's 256-entry colour table.
// Every drawing operation clips against both the source and the destination, so no
// argument, however wild, reads or writes outside a pixel buffer.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/VesperImage.h"

struct TRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  static TRect FromSize(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const TRect&) const = default;
};

// The trigonometric tables: a full turn in 256 steps; index with any integer, it is
// reduced modulo 256.
double Sin256(int32_t k);
double Cos256(int32_t k);

class TVesperSheet;

// One set of colour effects applied to a sheet's colour table. Every setter stores its
// values and, when update is set and something changed, recomputes the owner's table.
class TVesperColorControl {
 public:
  explicit TVesperColorControl(TVesperSheet& owner) : owner_(owner) {}

  void SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation, bool update);
  void SetFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, bool update);
  void SetColors(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t flashRed,
                 int32_t flashGreen, int32_t flashBlue, int32_t flashStrength, bool update);
  void ResetColors(bool update);

  int32_t red = 100, green = 100, blue = 100, saturation = 100;
  int32_t flashRed = 0, flashGreen = 0, flashBlue = 0, flashStrength = 0;

 private:
  TVesperSheet& owner_;
};

class TVesperSheet {
 public:
  TVesperSheet();
  TVesperSheet(const TVesperSheet&) = delete;
  TVesperSheet& operator=(const TVesperSheet&) = delete;

  // A negative width or height gives an empty sheet.
  void SetSize(int32_t width, int32_t height);
  void Clear();
  void FreePixels();
  void UpdateColors();
  void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
  void ShiftHue(int32_t degrees);
  TRect Bounds() const { return {0, 0, width_, height_}; }
  uint8_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint8_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

  // Raises "Inavlid image format" unless the image is 8-bit indexed. Sheet pixel (i, j)
  // comes from image pixel (i + x, j + y) where that exists; the rest is left alone.
  void LoadFromImage(const TVesperImage& image, int32_t x, int32_t y);
  // Loading clears the sheet first; on failure the sheet stays cleared and the error
  // propagates only when raise is set.
  void LoadFromFile(const std::string& path, int32_t x, int32_t y, bool raise);
  void LoadFromFile(const std::string& path, bool raise) { LoadFromFile(path, 0, 0, raise); }
  // Built-in pictures embedded in the program, by resource name (graphics/Resources.h).
  void LoadFromBitmapResource(const std::string& name, bool raise);
  void LoadFromXyzResource(const std::string& name, bool raise);

  void MirrorHorizontally();
  // False when the sizes differ or a rectangle reaches outside the sheet; true when empty.
  bool SameContent(const TRect& a, const TRect& b) const;
  // Both look only at the part of the rectangle inside the sheet; true when that is empty.
  bool IsEmpty(const TRect& rect) const;
  bool IsSolid(const TRect& rect) const;
  void FillRect(const TRect& rect, uint8_t index);
  void CopyFrom(int32_t x, int32_t y, const TRect& sourceRect, const TVesperSheet& source);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const std::array<TVesperPaletteEntry, 256>& Palette() const { return palette_; }
  const std::array<uint16_t, 256>& ColorTable() const { return colors_; }
  // The board pushes its brightness here before a blit; recomputes only on change.
  void ApplyBrightness(int32_t brightness);

  bool transparent = false;
  int32_t opacity = 255;
  bool sizeFromImage = false;
  TVesperColorControl colorA;
  TVesperColorControl colorB;
  int32_t brightness = 100;

 private:
  std::vector<uint8_t> pixels_;
  std::array<TVesperPaletteEntry, 256> palette_{};
  std::array<uint16_t, 256> colors_{};
  int32_t width_ = 0;
  int32_t height_ = 0;
};

class TVesperBoard {
 public:
  TVesperBoard() = default;
  TVesperBoard(int32_t width, int32_t height) { SetSize(width, height); }

  // Resizes when needed and clears; a negative width or height gives an empty board.
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TRect Bounds() const { return {0, 0, width_, height_}; }
  // Rows are stored top first, one after the other: the stride is the width.
  uint16_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint16_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint16_t* Pixels() const { return pixels_.data(); }
  bool HasImage() const { return !pixels_.empty(); }

  void Clear();
  // Fills with a 24-bit colour after applying the board's brightness.
  void FillRect(const TRect& rect, uint8_t red, uint8_t green, uint8_t blue);
  // Source and destination may be the same board, overlapping or not.
  void CopyFrom(int32_t x, int32_t y, const TRect& sourceRect, const TVesperBoard& source);
  // Nearest-pixel copy of a board rectangle onto a board rectangle.
  void StretchCopyFrom(const TRect& destRect, const TVesperBoard& source, const TRect& sourceRect);
  // Every sheet-to-board blit first pushes the board's brightness into the sheet.
  void Blit(int32_t x, int32_t y, const TRect& sourceRect, TVesperSheet& sheet);
  void StretchBlit(const TRect& destRect, TVesperSheet& sheet, const TRect& sourceRect);
  void ZoomBlit(double cx, double cy, double zoom, double halfHeight, double halfWidth, const TRect& sourceRect,
                TVesperSheet& sheet);
  // Angle is a byte, 256 to the full turn; a positive angle turns clockwise on screen.
  void RotateBlit(double cx, double cy, double zoom, uint8_t angle, double halfHeight, double halfWidth,
                  const TRect& sourceRect, TVesperSheet& sheet);
  void WaveBlit(double cx, double cy, double zoom, int32_t phase, int32_t period, int32_t amplitude,
                double halfHeight, double halfWidth, const TRect& sourceRect, TVesperSheet& sheet);
  // Nearest-pixel stretch of the whole board into destRect of another board (used to
  // present at 1x or 2x). Raises "Assertion failure (VesperSheet)" when there is no image.
  void DrawTo(TVesperBoard& canvas, const TRect& destRect) const;

  int32_t brightness = 100;

 private:
  std::vector<uint16_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// 5-6-5 helpers shared by the drawing code.
constexpr uint16_t Rgb565(int r5, int g6, int b5) { return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5); }
