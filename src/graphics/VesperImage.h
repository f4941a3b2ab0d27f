#pragma once
// A decoded picture as the image decoders produce it: 8-bit indexed with a 256-entry
// palette, or 24-bit with rows of blue, green, red bytes. Rows run top to bottom.

#include <array>
#include <cstdint>
#include <vector>

struct TVesperPaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
  bool operator==(const TVesperPaletteEntry&) const = default;
};

// IndexedLowDepth is a 1, 2 or 4 bits-per-pixel picture kept one index per byte, like
// Indexed8: the writers take it, but a sheet refuses it as the game only draws 8-bit
// pictures.
enum class TVesperPixelFormat { Indexed8, Bgr24, IndexedLowDepth };

// No decoder accepts a picture wider or taller than this: it bounds every allocation a
// file can ask for, far above anything the 320 x 240 game can show.
constexpr int32_t kMaxPictureSide = 8192;

struct TVesperImage {
  int32_t width = 0;
  int32_t height = 0;
  TVesperPixelFormat format = TVesperPixelFormat::Indexed8;
  std::array<TVesperPaletteEntry, 256> palette{};
  std::vector<uint8_t> pixels;  // height rows of RowBytes() bytes

  int64_t RowBytes() const { return format == TVesperPixelFormat::Bgr24 ? int64_t{width} * 3 : int64_t{width}; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Indexed() const { return format != TVesperPixelFormat::Bgr24; }
  uint8_t* Row(int32_t y) { return pixels.data() + y * RowBytes(); }
  const uint8_t* Row(int32_t y) const { return pixels.data() + y * RowBytes(); }
  // Sizes the pixel buffer (zero-filled) for the format; the palette is left alone.
  void Resize(int32_t w, int32_t h, TVesperPixelFormat f) {
    width = w;
    height = h;
    format = f;
    const int64_t rows = w > 0 && h > 0 ? h : 0;
    pixels.assign(static_cast<size_t>(RowBytes() * rows), 0);
  }
};
