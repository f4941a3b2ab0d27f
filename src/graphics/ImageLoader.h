#pragma once
// Loading a picture file: the first bytes decide the format (PNG, XYZ, else BMP),
// never the name.

#include <cstdint>
#include <span>
#include <string>

#include "graphics/VesperImage.h"

// Raises "Invalid Bitmap Image." when the result is empty, and the decoders' own
// messages ("Invalid PNG Image", "Zlib Error", ...) on bad data.
TVesperImage DecodePicture(std::span<const uint8_t> bytes);
TVesperImage LoadPictureFile(const std::string& path);
