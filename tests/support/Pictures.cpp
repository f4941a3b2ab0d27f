/*
 * Loads reference pictures into 5-6-5 pixels, enlarges them by whole factors and compares two
 * pictures into a short report. ReadPicture565 picks the binary PPM or the PNG reader from the
 * file's first two bytes. Both readers convert each pixel through To565, so any picture is
 * compared at the player's own colour depth. ComparePictures returns an empty string on a match,
 * and the golden checks test for exactly that.
 */
#include "support/Pictures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "graphics/VesperPng.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the top 5, 6 and 5 bits of each channel; for example (255, 128, 8) gives 31<<11 | 32<<5 |
// 1 = 0xFC01.
uint16_t To565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

Picture565 FromPpm(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  std::istringstream in(text);
  std::string magic;
  int w = 0, h = 0, maxValue = 0;
  in >> magic >> w >> h >> maxValue;
  // Consumes the single whitespace byte after the maximum value, so that tellg points at the first
  // pixel byte.
  in.get();
  if (magic != "P6" || maxValue != 255 || w <= 0 || h <= 0) throw std::runtime_error("not a binary 8-bit PPM");
  auto offset = static_cast<size_t>(in.tellg());
  // A P6 body holds three bytes per pixel after the header; a 2x1 picture needs 6 of them.
  if (bytes.size() < offset + size_t(w) * h * 3) throw std::runtime_error("short PPM");
  Picture565 p{w, h, {}};
  p.pixels.reserve(size_t(w) * h);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint8_t* px = &bytes[offset + 3 * i];
    p.pixels.push_back(To565(px[0], px[1], px[2]));
  }
  return p;
}

}  // namespace

Picture565 ReadPicture565(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  // Any file that does not start with "P6" goes to the PNG decoder.
  if (bytes.size() > 2 && bytes[0] == 'P' && bytes[1] == '6') return FromPpm(bytes);
  TVesperImage image = TVesperPng::Decode(bytes);
  Picture565 p{image.width, image.height, {}};
  p.pixels.reserve(size_t(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(y);
    for (int x = 0; x < image.width; ++x) {
      if (image.format == TVesperPixelFormat::Bgr24) {
        // Bgr24 rows store blue first, so red is read from the third byte of each pixel.
        p.pixels.push_back(To565(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
      } else {
        // Any other format holds one palette index per byte.
        const auto& c = image.palette[row[x]];
        p.pixels.push_back(To565(c.red, c.green, c.blue));
      }
    }
  }
  return p;
}

Picture565 Scale(const Picture565& picture, int factor) {
  Picture565 out{picture.width * factor, picture.height * factor, {}};
  out.pixels.resize(size_t(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Nearest-neighbour scaling: with factor 2, output pixel (3,1) copies source pixel (1,0).
      out.pixels[size_t(y) * out.width + x] = picture.pixels[size_t(y / factor) * picture.width + x / factor];
    }
  }
  return out;
}

std::string ComparePictures(const Picture565& expected, const Picture565& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    // A size mismatch is reported on its own, before any pixels are compared.
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  std::ostringstream out;
  size_t differing = 0;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    if (expected.pixels[i] == actual.pixels[i]) continue;
    // Only the first five differing pixels are described, but every difference is counted; index
    // 13 in a picture 10 wide is reported as (3,1).
    if (differing++ < 5) {
      out << "(" << i % expected.width << "," << i / expected.width << ") is 0x" << std::hex << actual.pixels[i]
          << ", expected 0x" << expected.pixels[i] << std::dec << "; ";
    }
  }
  if (differing == 0) return {};
  out << differing << " pixels differ";
  return out.str();
}

bool UpdateExpected() {
  const char* value = std::getenv("YARROW_UPDATE_EXPECTED");
  // Only the exact value "1" turns re-recording on.
  return value && std::string(value) == "1";
}
