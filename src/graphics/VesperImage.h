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

enum class TVesperPixelFormat { Indexed8, Bgr24 };

struct TVesperImage {
  int32_t width = 0;
  int32_t height = 0;
  TVesperPixelFormat format = TVesperPixelFormat::Indexed8;
  std::array<TVesperPaletteEntry, 256> palette{};
  std::vector<uint8_t> pixels;  // height rows of RowBytes() bytes

  int64_t RowBytes() const { return format == TVesperPixelFormat::Indexed8 ? int64_t{width} : int64_t{width} * 3; }
  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t* Row(int32_t y) { return pixels.data() + y * RowBytes(); }
  const uint8_t* Row(int32_t y) const { return pixels.data() + y * RowBytes(); }
  // Sizes the pixel buffer (zero-filled) for the format; the palette is left alone.
  void Resize(int32_t w, int32_t h, TVesperPixelFormat f) {
    width = w;
    height = h;
    format = f;
    pixels.assign(static_cast<size_t>(RowBytes()) * static_cast<size_t>(h > 0 ? h : 0), 0);
  }
};
