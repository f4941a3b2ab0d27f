#pragma once
// The program's own picture format: "XYZ1", width and height as 16-bit values, then
// one zlib stream holding a 256-entry RGB palette and one index byte per pixel, rows
// top to bottom without padding.

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/VesperImage.h"

class TVesperXyz {
 public:
  // Raises "Invalid XYZ Image" for a wrong magic, a header cut short or a side above
  // kMaxPictureSide, and "Zlib Error" for a stream that is broken, cut short or yields
  // more than the picture holds. A complete stream that yields less leaves index 0 in
  // the rest; a zero side gives an empty picture.
  static TVesperImage Decode(std::span<const uint8_t> bytes);
  // Takes an indexed picture ("Inavlid image format" otherwise) no larger than
  // kMaxPictureSide a side ("Invalid XYZ Image"); "Zlib Error" when deflate fails.
  static std::vector<uint8_t> Encode(const TVesperImage& image);
};
