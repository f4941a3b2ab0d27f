#pragma once
// Windows bitmaps. 8-bit palette pictures (uncompressed bottom-up or top-down, or
// RLE8) become Indexed8 with a 256-entry palette whose missing entries are black;
// 1, 2 and 4-bit ones (RLE4 too) become IndexedLowDepth and 16, 24 and 32-bit ones
// Bgr24, which a sheet then refuses.

#include <cstdint>
#include <span>

#include "graphics/VesperImage.h"

class TVesperBmp {
 public:
  // "Invalid Bitmap Image." for anything malformed: a header field that points or
  // reaches past the end of the file, a size above kMaxPictureSide, a palette running
  // into the pixels, compressed data that leaves the picture or lacks its end mark.
  static TVesperImage Decode(std::span<const uint8_t> bytes);
};
