/*
 * Reads and writes the program's XYZ pictures. Decode checks the header through a byte reader,
 * inflates all the remaining bytes into one buffer sized exactly for palette plus pixels, then
 * splits off the palette and keeps the rest as the indexed pixel array. Encode does the reverse:
 * it lays palette and pixels into one raw buffer, writes the header, and deflates that buffer
 * behind it in one call.
 */
#include "graphics/VesperXyz.h"

#include <algorithm>
#include <climits>

#include "files/ByteReader.h"
#include "files/ByteWriter.h"
#include "graphics/ZlibStream.h"
#include "platform/Error.h"

namespace {

constexpr char kInvalidXyz[] = "Invalid XYZ Image";
constexpr uint8_t kMagic[4] = {'X', 'Y', 'Z', '1'};
constexpr size_t kPaletteBytes = 256 * 3;

void ReadPalette(std::span<const uint8_t> rgb, TVesperImage& image) {
  for (size_t i = 0; i < image.palette.size(); ++i) {
    image.palette[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
  }
}

// The whole stream is inflated in one call asking for its end: a stream cut short
// or one that overflows the buffer fails, one that ends early leaves zeros.
void InflateAll(std::span<const uint8_t> compressed, std::vector<uint8_t>& out) {
  // zlib counts input in uInt, so a larger span cannot be handed to a single inflate call.
  if (compressed.size() > UINT_MAX) ThrowZlibError();
  TZlibStream inflater(TZlibDirection::Inflate);
  z_stream& z = inflater.Stream();
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // A stream asking for a preset dictionary yields nothing: as broken as a cut one.
  if (inflate(&z, Z_FINISH) != Z_STREAM_END) ThrowZlibError();
}

}  // namespace

TVesperImage TVesperXyz::Decode(std::span<const uint8_t> bytes) {
  TByteReader reader(bytes, kInvalidXyz);
  reader.Require(std::ranges::equal(reader.Bytes(4), kMagic));
  const int32_t width = reader.U16Le();
  const int32_t height = reader.U16Le();
  reader.Require(width <= kMaxPictureSide && height <= kMaxPictureSide);

  // The size is exact, so a stream that yields more is rejected and one that ends early leaves the
  // zero fill. For example, a 2x3 picture gets 768 + 6 = 774 bytes. The product is taken in 64
  // bits so two large sides cannot overflow int.
  std::vector<uint8_t> buffer(kPaletteBytes + static_cast<size_t>(int64_t{width} * height), 0);
  InflateAll(reader.Bytes(reader.Remaining()), buffer);

  TVesperImage image;
  ReadPalette(std::span(buffer).first(kPaletteBytes), image);
  // The pixels follow the palette exactly as an indexed picture keeps them.
  buffer.erase(buffer.begin(), buffer.begin() + kPaletteBytes);
  image.width = width;
  image.height = height;
  image.format = TVesperPixelFormat::Indexed8;
  image.pixels = std::move(buffer);
  return image;
}

std::vector<uint8_t> TVesperXyz::Encode(const TVesperImage& image) {
  if (!image.Indexed()) throw EGameError("Inavlid image format");
  // Negative sides are clamped to zero, so the header and the pixel count never go negative.
  const int32_t width = std::max(image.width, 0);
  const int32_t height = std::max(image.height, 0);
  if (width > kMaxPictureSide || height > kMaxPictureSide) throw EGameError(kInvalidXyz);

  std::vector<uint8_t> raw;
  raw.reserve(kPaletteBytes + static_cast<size_t>(int64_t{width} * height));
  for (const auto& entry : image.palette) raw.insert(raw.end(), {entry.red, entry.green, entry.blue});
  // With a zero width only the palette is compressed.
  if (width > 0) raw.insert(raw.end(), image.pixels.begin(), image.pixels.begin() + int64_t{width} * height);

  std::vector<uint8_t> out(kMagic, kMagic + 4);
  AppendU16Le(out, width);
  AppendU16Le(out, height);
  const size_t headerSize = out.size();
  // compressBound gives the worst-case deflated size, so the output is first grown to that and
  // then trimmed to the real size once compress2 reports it.
  uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
  out.resize(headerSize + compressedSize);
  if (compress2(out.data() + headerSize, &compressedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    ThrowZlibError();
  }
  out.resize(headerSize + compressedSize);
  return out;
}
