#include "graphics/VesperBmp.h"

#include <algorithm>
#include <array>
#include <bit>

#include "files/ByteReader.h"

namespace {

constexpr char kInvalidBitmap[] = "Invalid Bitmap Image.";
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// The 12-byte header of the oldest bitmaps, then the Windows and OS/2 2.x headers.
constexpr uint32_t kHeaderSizes[] = {12, 40, 52, 56, 64, 108, 124};

enum TBmpCompression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct TBmpLayout {
  uint16_t bitCount;
  uint32_t compression;
};
constexpr TBmpLayout kLayouts[] = {
    {1, kRgb},  {2, kRgb},        {4, kRgb},  {4, kRle4}, {8, kRgb},       {8, kRle8},
    {16, kRgb}, {16, kBitFields}, {24, kRgb}, {32, kRgb}, {32, kBitFields},
};

using TBmpMasks = std::array<uint32_t, 3>;  // red, green, blue
constexpr TBmpMasks kDefaultMasks16 = {0x7C00, 0x03E0, 0x001F};
constexpr TBmpMasks kDefaultMasks32 = {0xFF0000, 0x00FF00, 0x0000FF};

struct TBmpHeader {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = kRgb;
  uint32_t imageSize = 0;
  uint32_t colorsUsed = 0;
  TBmpMasks masks{};
  uint64_t paletteOffset = 0;
  uint32_t paletteEntrySize = 4;
  uint32_t pixelOffset = 0;

  bool Indexed() const { return bitCount <= 8; }
  bool Compressed() const { return compression == kRle8 || compression == kRle4; }
  uint32_t PaletteEntries() const {
    if (!Indexed()) return 0;
    return colorsUsed != 0 ? colorsUsed : 1u << bitCount;
  }
  int64_t Stride() const { return (int64_t{width} * bitCount + 31) / 32 * 4; }
  // The bytes the pixels take from the pixel offset on. The last row's padding holds
  // no pixels, so it may be missing; compressed data says its own size, or runs to
  // the end of the file.
  uint64_t PixelBytes(uint64_t fileSize) const {
    if (Compressed()) return imageSize != 0 ? imageSize : fileSize - pixelOffset;
    return uint64_t(Stride()) * uint64_t(height - 1) + uint64_t((int64_t{width} * bitCount + 7) / 8);
  }
  TVesperPixelFormat Format() const {
    if (!Indexed()) return TVesperPixelFormat::Bgr24;
    return bitCount == 8 ? TVesperPixelFormat::Indexed8 : TVesperPixelFormat::IndexedLowDepth;
  }
};

void ReadCoreHeader(TByteReader& in, TBmpHeader& header) {
  header.width = in.U16Le();
  header.height = in.U16Le();
  in.Require(in.U16Le() == 1);  // planes
  header.bitCount = in.U16Le();
  header.paletteEntrySize = 3;
}

void ReadInfoHeader(TByteReader& in, uint32_t headerSize, TBmpHeader& header) {
  header.width = in.I32Le();
  const int32_t height = in.I32Le();
  in.Require(in.U16Le() == 1);  // planes
  header.bitCount = in.U16Le();
  header.compression = in.U32Le();
  header.imageSize = in.U32Le();
  in.Skip(8);  // resolution
  header.colorsUsed = in.U32Le();
  in.Skip(4);  // important colours
  // Later headers carry the colour masks; the 40-byte one puts them right after itself.
  if (headerSize > kInfoHeaderSize || header.compression == kBitFields) {
    for (auto& mask : header.masks) mask = in.U32Le();
  }
  in.Require(height != INT32_MIN);
  header.topDown = height < 0;
  header.height = header.topDown ? -height : height;
}

void CheckHeader(const TByteReader& in, const TBmpHeader& h) {
  in.Require(std::ranges::any_of(
      kLayouts, [&](const TBmpLayout& l) { return l.bitCount == h.bitCount && l.compression == h.compression; }));
  in.Require(h.width >= 1 && h.width <= kMaxPictureSide && h.height >= 1 && h.height <= kMaxPictureSide);
  // Compressed data has no top-down form.
  in.Require(!(h.topDown && h.Compressed()));
  in.Require(!h.Indexed() || h.PaletteEntries() <= 1u << h.bitCount);
  const uint64_t paletteEnd = h.paletteOffset + uint64_t{h.PaletteEntries()} * h.paletteEntrySize;
  in.Require(paletteEnd <= h.pixelOffset && h.pixelOffset <= in.Size());
  in.Require(h.PixelBytes(in.Size()) <= in.Size() - h.pixelOffset);
}

TBmpHeader ReadHeaders(TByteReader& in) {
  in.Require(in.U8() == 'B' && in.U8() == 'M');
  // The file size and the reserved words are not used, so they are not trusted either.
  in.Skip(8);
  TBmpHeader header;
  header.pixelOffset = in.U32Le();
  const uint32_t headerSize = in.U32Le();
  in.Require(std::ranges::find(kHeaderSizes, headerSize) != std::end(kHeaderSizes));
  in.Require(headerSize - 4 <= in.Remaining());
  if (headerSize == kCoreHeaderSize) {
    ReadCoreHeader(in, header);
  } else {
    ReadInfoHeader(in, headerSize, header);
  }
  header.paletteOffset = std::max<uint64_t>(kFileHeaderSize + headerSize, in.Position());
  CheckHeader(in, header);
  return header;
}

void ReadPalette(TByteReader& in, const TBmpHeader& header, TVesperImage& image) {
  in.Seek(header.paletteOffset);
  for (uint32_t i = 0; i < header.PaletteEntries(); ++i) {
    const auto entry = in.Bytes(header.paletteEntrySize);
    image.palette[i] = {entry[2], entry[1], entry[0], 0};
  }
}

// One row of 1, 2, 4 or 8-bit indexes, the leftmost pixel in the high bits.
void UnpackIndexes(const uint8_t* source, uint8_t* target, int32_t width, int bitCount) {
  if (bitCount == 8) {
    std::copy_n(source, width, target);
    return;
  }
  const int perByte = 8 / bitCount;
  const uint8_t mask = static_cast<uint8_t>((1 << bitCount) - 1);
  for (int32_t x = 0; x < width; ++x) {
    const int shift = 8 - bitCount * (x % perByte + 1);
    target[x] = static_cast<uint8_t>((source[x / perByte] >> shift) & mask);
  }
}

uint8_t MaskedChannel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  return static_cast<uint8_t>(((value & mask) >> shift) * 255 / (mask >> shift));
}

void UnpackMasked(const uint8_t* source, uint8_t* target, int32_t width, int bytesPerPixel, const TBmpMasks& masks) {
  for (int32_t x = 0; x < width; ++x, source += bytesPerPixel, target += 3) {
    uint32_t value = 0;
    for (int i = bytesPerPixel - 1; i >= 0; --i) value = value << 8 | source[i];
    target[0] = MaskedChannel(value, masks[2]);
    target[1] = MaskedChannel(value, masks[1]);
    target[2] = MaskedChannel(value, masks[0]);
  }
}

void UnpackRow(const uint8_t* source, uint8_t* target, const TBmpHeader& header) {
  const bool defaultMasks = header.compression == kRgb;
  if (header.bitCount == 16) {
    UnpackMasked(source, target, header.width, 2, defaultMasks ? kDefaultMasks16 : header.masks);
  } else if (header.bitCount == 32) {
    UnpackMasked(source, target, header.width, 4, defaultMasks ? kDefaultMasks32 : header.masks);
  } else if (header.bitCount == 24) {
    std::copy_n(source, int64_t{header.width} * 3, target);  // already blue, green, red
  } else {
    UnpackIndexes(source, target, header.width, header.bitCount);
  }
}

void ReadUncompressed(TByteReader& in, const TBmpHeader& header, TVesperImage& image) {
  const int64_t stride = header.Stride();
  in.Seek(header.pixelOffset);
  const uint8_t* pixels = in.Bytes(header.PixelBytes(in.Size())).data();
  for (int32_t row = 0; row < header.height; ++row) {
    const int32_t y = header.topDown ? row : header.height - 1 - row;
    UnpackRow(pixels + row * stride, image.Row(y), header);
  }
}

// RLE8 and RLE4: rows from the bottom and an end-of-bitmap mark that must be there.
// Pixels the data skips keep index 0. Some encoders pad every row with a run that
// reaches past its end, so runs are cut at the row's end; a literal stretch past it,
// or any pixel above the top row, means the data is damaged.
class TBmpRleReader {
 public:
  TBmpRleReader(std::span<const uint8_t> data, const TBmpHeader& header, TVesperImage& image)
      : in_(data, kInvalidBitmap), image_(image), nibbles_(header.bitCount == 4) {}

  void Run() {
    for (;;) {
      const uint8_t count = in_.U8();
      const uint8_t value = in_.U8();
      if (count > 0) {
        PutRun(count, value);
        continue;
      }
      switch (value) {
        case 0:  // end of row
          x_ = 0;
          ++y_;
          break;
        case 1:  // end of bitmap
          return;
        case 2:  // move right and up
          x_ += in_.U8();
          y_ += in_.U8();
          in_.Require(x_ <= image_.width && y_ <= image_.height);
          break;
        default:
          PutLiteral(value);
          break;
      }
    }
  }

 private:
  uint8_t* Target() {
    in_.Require(y_ < image_.height);
    return image_.Row(image_.height - 1 - static_cast<int32_t>(y_)) + x_;
  }

  // RLE4 alternates the two nibbles of a byte, high first.
  uint8_t Nibble(uint8_t byte, int32_t i) const { return i % 2 == 0 ? byte >> 4 : byte & 0x0F; }
  uint8_t RunPixel(uint8_t value, int32_t i) const { return nibbles_ ? Nibble(value, i) : value; }
  uint8_t LiteralPixel(const uint8_t* bytes, int32_t i) const { return nibbles_ ? Nibble(bytes[i / 2], i) : bytes[i]; }

  void PutRun(int32_t count, uint8_t value) {
    uint8_t* target = Target();
    const int64_t kept = std::min<int64_t>(count, image_.width - x_);
    for (int32_t i = 0; i < kept; ++i) target[i] = RunPixel(value, i);
    x_ += kept;
  }

  void PutLiteral(int32_t count) {
    const int32_t bytes = nibbles_ ? (count + 1) / 2 : count;
    const uint8_t* source = in_.Bytes(bytes).data();
    if (bytes % 2 != 0) in_.Skip(1);  // literal stretches end on a 16-bit boundary
    in_.Require(x_ + count <= image_.width);
    uint8_t* target = Target();
    for (int32_t i = 0; i < count; ++i) target[i] = LiteralPixel(source, i);
    x_ += count;
  }

  TByteReader in_;
  TVesperImage& image_;
  bool nibbles_;
  int64_t x_ = 0;
  int64_t y_ = 0;  // rows counted from the bottom
};

void ReadCompressed(TByteReader& in, const TBmpHeader& header, TVesperImage& image) {
  in.Seek(header.pixelOffset);
  TBmpRleReader(in.Bytes(header.PixelBytes(in.Size())), header, image).Run();
}

}  // namespace

TVesperImage TVesperBmp::Decode(std::span<const uint8_t> bytes) {
  TByteReader in(bytes, kInvalidBitmap);
  const TBmpHeader header = ReadHeaders(in);
  TVesperImage image;
  ReadPalette(in, header, image);
  image.Resize(header.width, header.height, header.Format());
  if (header.Compressed()) {
    ReadCompressed(in, header, image);
  } else {
    ReadUncompressed(in, header, image);
  }
  return image;
}
