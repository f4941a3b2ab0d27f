/*
 * Turns picture bytes, or a whole file, into a TVesperImage. DecodePicture picks the decoder from
 * the first four bytes (the PNG or XYZ magic) and hands anything else to the BMP decoder.
 * LoadPictureFile reads a regular file whole and passes its bytes on. SavePictureFile only
 * forwards to WriteFileBytes.
 */
#include "graphics/ImageLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "files/SafeWrite.h"
#include "graphics/VesperBmp.h"
#include "graphics/VesperPng.h"
#include "graphics/VesperXyz.h"
#include "platform/Error.h"

namespace {

constexpr uint8_t kPngMagic[4] = {0x89, 'P', 'N', 'G'};
constexpr uint8_t kXyzMagic[4] = {'X', 'Y', 'Z', '1'};

// Data shorter than four bytes matches no magic, so it falls through to the BMP decoder.
bool StartsWith(std::span<const uint8_t> bytes, const uint8_t (&magic)[4]) {
  return bytes.size() >= 4 && std::ranges::equal(bytes.first(4), magic);
}

}  // namespace

TVesperImage DecodePicture(std::span<const uint8_t> bytes) {
  TVesperImage image;
  if (StartsWith(bytes, kPngMagic)) {
    image = TVesperPng::Decode(bytes);
  } else if (StartsWith(bytes, kXyzMagic)) {
    image = TVesperXyz::Decode(bytes);
  } else {
    image = TVesperBmp::Decode(bytes);
  }
  // Whichever decoder ran, an empty image ends in this one message.
  if (image.Empty()) throw EGameError("Invalid Bitmap Image.");
  return image;
}

TVesperImage LoadPictureFile(const std::string& path) {
  // Only a regular file: a folder would open, then fail on the first read.
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  // The size is asked only for a regular file; a failure of either call leaves error set and
  // throws below.
  const uintmax_t size = regular ? std::filesystem::file_size(path, error) : 0;
  std::ifstream in(path, std::ios::binary);
  if (!regular || error || !in) throw EGameError("Cannot open file \"" + path + "\"");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw EGameError("Cannot read file \"" + path + "\"");
  }
  return DecodePicture(bytes);
}

void SavePictureFile(const std::string& path, std::span<const uint8_t> bytes) { WriteFileBytes(path, bytes); }
