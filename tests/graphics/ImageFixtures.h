#pragma once
// Picture files built byte by byte for the decoder tests, so that every field (and
// every fault) is exactly where a test wants it.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "files/ByteWriter.h"
#include "graphics/VesperImage.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, std::span<const uint8_t> more) { out.insert(out.end(), more.begin(), more.end()); }

inline Bytes Deflate(std::span<const uint8_t> raw, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
  out.resize(size);
  return out;
}

// Pixel values that do not repeat in an obvious way, so a shifted row shows.
inline Bytes Noise(size_t count, uint32_t seed) {
  Bytes out(count);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

// ---- PNG ----

inline const Bytes kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

inline Bytes PngChunk(const std::string& type, std::span<const uint8_t> data) {
  Bytes out;
  AppendU32Be(out, static_cast<uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  Append(body, data);
  Append(out, body);
  AppendU32Be(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

inline Bytes PngHeaderData(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                           uint8_t interlace = 0) {
  Bytes data;
  AppendU32Be(data, width);
  AppendU32Be(data, height);
  data.insert(data.end(), {bitDepth, colourType, 0, 0, interlace});
  return data;
}

inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The filtered image data of rows (each rowBytes long), row y filtered with
// filterOf(y): the encoder side of the five PNG filters.
template <class FilterOf>
Bytes FilterRows(std::span<const uint8_t> pixels, size_t rowBytes, size_t bpp, FilterOf filterOf) {
  Bytes out;
  Bytes above(rowBytes, 0);
  for (size_t y = 0; y * rowBytes < pixels.size(); ++y) {
    const uint8_t* row = pixels.data() + y * rowBytes;
    const uint8_t filter = filterOf(y);
    out.push_back(filter);
    for (size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
      const int predictions[5] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
      out.push_back(static_cast<uint8_t>(row[i] - predictions[filter]));
    }
    above.assign(row, row + rowBytes);
  }
  return out;
}

inline Bytes RgbPalette(size_t entries) { return Noise(entries * 3, 7); }

// A PNG made of the given chunks (each already framed), after the signature.
inline Bytes PngFile(std::initializer_list<Bytes> chunks) {
  Bytes out = kPngSignature;
  for (const auto& c : chunks) Append(out, c);
  return out;
}

// An 8-bit palette PNG of the given indexes with filter 0 in one IDAT chunk.
inline Bytes PalettePng(uint32_t width, uint32_t height, std::span<const uint8_t> indexes,
                        std::span<const uint8_t> paletteRgb) {
  return PngFile({PngChunk("IHDR", PngHeaderData(width, height, 8, 3)), PngChunk("PLTE", paletteRgb),
                  PngChunk("IDAT", Deflate(FilterRows(indexes, width, 1, [](size_t) { return 0; }))),
                  PngChunk("IEND", {})});
}

// ---- XYZ ----

inline Bytes XyzFile(uint16_t width, uint16_t height, std::span<const uint8_t> stream) {
  Bytes out = {'X', 'Y', 'Z', '1'};
  AppendU16Le(out, width);
  AppendU16Le(out, height);
  Append(out, stream);
  return out;
}

// ---- BMP ----

struct BmpSpec {
  int32_t width = 0;
  int32_t height = 0;  // negative for top-down rows
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  Bytes palette;    // 4 bytes an entry (3 with the 12-byte header), blue first
  uint32_t colorsUsed = 0;
  Bytes pixelData;  // as stored in the file
  uint16_t planes = 1;
  int64_t pixelOffsetDelta = 0;  // moves the pixel offset field away from the truth
};

inline Bytes BmpFile(const BmpSpec& s) {
  Bytes info;
  AppendU32Le(info, s.headerSize);
  if (s.headerSize == 12) {
    AppendU16Le(info, static_cast<uint32_t>(s.width));
    AppendU16Le(info, static_cast<uint32_t>(s.height));
    AppendU16Le(info, s.planes);
    AppendU16Le(info, s.bitCount);
  } else {
    AppendU32Le(info, static_cast<uint32_t>(s.width));
    AppendU32Le(info, static_cast<uint32_t>(s.height));
    AppendU16Le(info, s.planes);
    AppendU16Le(info, s.bitCount);
    AppendU32Le(info, s.compression);
    AppendU32Le(info, static_cast<uint32_t>(s.pixelData.size()));
    AppendU32Le(info, 2835);
    AppendU32Le(info, 2835);
    AppendU32Le(info, s.colorsUsed);
    AppendU32Le(info, 0);
    info.resize(s.headerSize, 0);
  }
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + s.palette.size() + s.pixelOffsetDelta);
  Bytes out = {'B', 'M'};
  AppendU32Le(out, static_cast<uint32_t>(14 + info.size() + s.palette.size() + s.pixelData.size()));
  AppendU32Le(out, 0);
  AppendU32Le(out, offset);
  Append(out, info);
  Append(out, s.palette);
  Append(out, s.pixelData);
  return out;
}

// Rows of width bytes padded to 4 bytes, in the order given.
inline Bytes PadRows(std::span<const uint8_t> rows, size_t width) {
  Bytes out;
  for (size_t at = 0; at < rows.size(); at += width) {
    Append(out, rows.subspan(at, width));
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}

inline Bytes BmpPalette(size_t entries) {
  Bytes out;
  for (size_t i = 0; i < entries; ++i) out.insert(out.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i), 0});
  return out;
}

}  // namespace fixtures
