#pragma once
// Loading a picture file: the first bytes decide the format (PNG, XYZ, else BMP),
// never the name.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/VesperImage.h"

// Raises "Invalid Bitmap Image." when the result is empty, and the decoders' own
// messages ("Invalid PNG Image", "Zlib Error", ...) on bad data.
TVesperImage DecodePicture(std::span<const uint8_t> bytes);
// As DecodePicture; a file that cannot be read raises an error naming it.
TVesperImage LoadPictureFile(const std::string& path);
// Writes encoded picture bytes (from TVesperPng or TVesperXyz) to a file, raising an
// error naming it when that fails.
void SavePictureFile(const std::string& path, std::span<const uint8_t> bytes);
