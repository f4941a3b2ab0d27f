#pragma once
// PNG pictures: the reader takes 8-bit palette pictures (as Indexed8) and 8-bit
// truecolour ones (as Bgr24), nothing else; the writer makes the same two kinds.

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/VesperImage.h"

class TVesperPng {
 public:
  // Raises "Invalid PNG Image" for a damaged file (signature, chunk layout, sizes,
  // checksums of the critical chunks, image data that is broken or ends early) and
  // "Unsupported PNG Image" for any other colour type or bit depth, interlacing, or an
  // unknown critical chunk. Entries the palette does not give are black; transparency
  // and every other ancillary chunk are ignored.
  static TVesperImage Decode(std::span<const uint8_t> bytes);
  // An indexed picture becomes an 8-bit palette PNG with all 256 entries, a Bgr24 one
  // an 8-bit truecolour PNG. "Invalid Bitmap Image." for an empty or incomplete
  // picture, "Zlib Error" when deflate fails.
  static std::vector<uint8_t> Encode(const TVesperImage& image);
};
