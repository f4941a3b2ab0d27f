#include "graphics/VesperPng.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "files/ByteReader.h"
#include "files/ByteWriter.h"
#include "graphics/ZlibStream.h"
#include "platform/Error.h"

namespace {

constexpr char kInvalidPng[] = "Invalid PNG Image";
constexpr char kUnsupportedPng[] = "Unsupported PNG Image";
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr size_t kMaxPaletteBytes = 256 * 3;
// The most one byte of deflate data can expand to: a 258-byte match coded in 2 bits.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr size_t kWriteChunkBytes = 65536;

constexpr uint32_t ChunkType(const char (&name)[5]) {
  return uint32_t{uint8_t(name[0])} << 24 | uint32_t{uint8_t(name[1])} << 16 | uint32_t{uint8_t(name[2])} << 8 |
         uint32_t{uint8_t(name[3])};
}
constexpr uint32_t kIhdr = ChunkType("IHDR");
constexpr uint32_t kPlte = ChunkType("PLTE");
constexpr uint32_t kIdat = ChunkType("IDAT");
constexpr uint32_t kIend = ChunkType("IEND");

[[noreturn]] void ThrowInvalid() { throw EGameError(kInvalidPng); }
void RequireValid(bool condition) {
  if (!condition) ThrowInvalid();
}

// The case of a chunk name's first letter tells whether a reader may skip it.
bool IsCritical(uint32_t type) { return (type & 0x20000000) == 0; }
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

uint32_t ChunkCrc(std::span<const uint8_t> type, std::span<const uint8_t> data) {
  const uLong crc = crc32(0, type.data(), static_cast<uInt>(type.size()));
  // zlib answers a null buffer with the initial value, whatever the CRC so far.
  if (data.empty()) return static_cast<uint32_t>(crc);
  return static_cast<uint32_t>(crc32(crc, data.data(), static_cast<uInt>(data.size())));
}

struct TPngChunk {
  uint32_t type;
  std::span<const uint8_t> data;
};

// Walks the chunks after the signature. Every length is checked against the bytes
// left before the data is touched, and every chunk must carry its correct CRC: a
// damaged file is refused rather than shown with wrong colours or pixels.
class TPngChunkReader {
 public:
  explicit TPngChunkReader(std::span<const uint8_t> bytes) : reader_(bytes, kInvalidPng) {}

  TPngChunk Next() {
    const uint32_t length = reader_.U32Be();
    reader_.Require(length <= kMaxChunkLength);
    const auto typeBytes = reader_.Bytes(4);
    reader_.Require(std::ranges::all_of(typeBytes, IsLetter));
    const auto data = reader_.Bytes(length);
    const uint32_t crc = reader_.U32Be();
    const uint32_t type = TByteReader(typeBytes, kInvalidPng).U32Be();
    reader_.Require(crc == ChunkCrc(typeBytes, data));
    return {type, data};
  }

  // The data bytes of the IDAT chunks that follow the one just read, from their
  // headers alone.
  uint64_t ImageDataAhead() const {
    TByteReader peek = reader_;
    uint64_t total = 0;
    while (peek.Remaining() >= 12) {
      const uint32_t length = peek.U32Be();
      if (peek.U32Be() != kIdat || length > peek.Remaining() - 4) break;
      total += length;
      peek.Skip(uint64_t{length} + 4);
    }
    return total;
  }

 private:
  TByteReader reader_;
};

struct TPngPixelKind {
  uint8_t colourType;
  uint8_t bitDepth;
  TVesperPixelFormat format;
  int32_t bytesPerPixel;
};

// The only kinds the game's pictures come in; everything else is refused.
constexpr TPngPixelKind kSupportedKinds[] = {
    {3, 8, TVesperPixelFormat::Indexed8, 1},
    {2, 8, TVesperPixelFormat::Bgr24, 3},
};

struct TPngHeader {
  int32_t width = 0;
  int32_t height = 0;
  TVesperPixelFormat format = TVesperPixelFormat::Indexed8;
  int32_t bytesPerPixel = 1;

  int64_t RowBytes() const { return int64_t{width} * bytesPerPixel; }
};

TPngHeader ParseHeader(std::span<const uint8_t> data) {
  RequireValid(data.size() == 13);
  TByteReader reader(data, kInvalidPng);
  const uint32_t width = reader.U32Be();
  const uint32_t height = reader.U32Be();
  const uint8_t bitDepth = reader.U8();
  const uint8_t colourType = reader.U8();
  const uint8_t compression = reader.U8();
  const uint8_t filter = reader.U8();
  const uint8_t interlace = reader.U8();

  const auto kind = std::ranges::find_if(
      kSupportedKinds, [&](const TPngPixelKind& k) { return k.colourType == colourType && k.bitDepth == bitDepth; });
  if (kind == std::end(kSupportedKinds) || interlace != 0) throw EGameError(kUnsupportedPng);
  // Methods other than 0 are not defined: their data would be read wrongly.
  RequireValid(compression == 0 && filter == 0);
  RequireValid(width >= 1 && width <= kMaxPictureSide && height >= 1 && height <= kMaxPictureSide);
  return {static_cast<int32_t>(width), static_cast<int32_t>(height), kind->format, kind->bytesPerPixel};
}

uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes a row's filter in place. x is the row without its filter byte, above the
// unfiltered row before it (all zero above the first row). False for an undefined
// filter type.
bool Unfilter(uint8_t filter, std::span<uint8_t> x, std::span<const uint8_t> above, size_t bpp) {
  const size_t n = x.size();
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < n; ++i) x[i] = uint8_t(x[i] + x[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) x[i] = uint8_t(x[i] + above[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp && i < n; ++i) x[i] = uint8_t(x[i] + above[i] / 2);
      for (size_t i = bpp; i < n; ++i) x[i] = uint8_t(x[i] + (x[i - bpp] + above[i]) / 2);
      return true;
    case 4:
      for (size_t i = 0; i < bpp && i < n; ++i) x[i] = uint8_t(x[i] + above[i]);
      for (size_t i = bpp; i < n; ++i) x[i] = uint8_t(x[i] + Paeth(x[i - bpp], above[i], above[i - bpp]));
      return true;
    default:
      return false;
  }
}

// Inflates the image data, which may be split over any number of IDAT chunks at any
// byte, row by row into the picture.
class TPngImageData {
 public:
  TPngImageData(const TPngHeader& header, TVesperImage& image)
      : image_(image),
        bytesPerPixel_(static_cast<size_t>(header.bytesPerPixel)),
        current_(static_cast<size_t>(header.RowBytes()) + 1, 0),
        previous_(current_.size(), 0) {
    image_.Resize(header.width, header.height, header.format);
  }

  bool Complete() const { return row_ == image_.height; }

  void Feed(std::span<const uint8_t> data) {
    z_stream& z = inflater_.Stream();
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    // Data past the last row is ignored, as long as what came before it was sound.
    while (z.avail_in > 0 && !Complete()) {
      z.next_out = current_.data() + filled_;
      z.avail_out = static_cast<uInt>(current_.size() - filled_);
      const int result = inflate(&z, Z_NO_FLUSH);
      RequireValid(result == Z_OK || result == Z_STREAM_END);
      filled_ = current_.size() - z.avail_out;
      if (filled_ == current_.size()) FinishRow();
      // A stream that ends before the last row would leave the rest of the picture blank.
      if (result == Z_STREAM_END) RequireValid(Complete());
    }
  }

 private:
  void FinishRow() {
    const std::span<uint8_t> row = std::span(current_).subspan(1);
    RequireValid(Unfilter(current_[0], row, std::span(previous_).subspan(1), bytesPerPixel_));
    uint8_t* target = image_.Row(row_);
    std::ranges::copy(row, target);
    if (image_.format == TVesperPixelFormat::Bgr24) {
      for (size_t i = 0; i + 2 < row.size(); i += 3) std::swap(target[i], target[i + 2]);
    }
    std::swap(current_, previous_);
    filled_ = 0;
    ++row_;
  }

  TZlibStream inflater_{TZlibDirection::Inflate};
  TVesperImage& image_;
  size_t bytesPerPixel_;
  std::vector<uint8_t> current_;   // filter byte, then the row
  std::vector<uint8_t> previous_;  // the row above, already unfiltered
  size_t filled_ = 0;
  int32_t row_ = 0;
};

class TPngDecoder {
 public:
  explicit TPngDecoder(std::span<const uint8_t> chunks) : chunks_(chunks) {}

  TVesperImage Run() {
    const TPngChunk first = chunks_.Next();
    RequireValid(first.type == kIhdr);
    header_ = ParseHeader(first.data);
    TPngChunk chunk = chunks_.Next();
    for (; chunk.type != kIend; chunk = chunks_.Next()) OnChunk(chunk);
    // Whatever follows IEND is not looked at.
    RequireValid(chunk.data.empty());
    RequireValid(imageData_ && imageData_->Complete());
    return std::move(image_);
  }

 private:
  void OnChunk(const TPngChunk& chunk) {
    if (chunk.type == kIdat) return OnImageData(chunk.data);
    // The image data is one unbroken run of IDAT chunks.
    if (imageData_) imageDataClosed_ = true;
    if (chunk.type == kPlte) return OnPalette(chunk.data);
    RequireValid(chunk.type != kIhdr);
    if (IsCritical(chunk.type)) throw EGameError(kUnsupportedPng);
  }

  void OnPalette(std::span<const uint8_t> data) {
    RequireValid(!havePalette_ && !imageData_);
    RequireValid(!data.empty() && data.size() <= kMaxPaletteBytes && data.size() % 3 == 0);
    havePalette_ = true;
    for (size_t i = 0; i < data.size() / 3; ++i) image_.palette[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2], 0};
  }

  void OnImageData(std::span<const uint8_t> data) {
    RequireValid(!imageDataClosed_);
    if (!imageData_) {
      RequireValid(havePalette_ || header_.format != TVesperPixelFormat::Indexed8);
      // Nothing is allocated for a picture that its compressed data could never fill.
      const uint64_t needed = uint64_t(header_.height) * uint64_t(header_.RowBytes() + 1);
      RequireValid(needed <= (data.size() + chunks_.ImageDataAhead()) * kMaxInflateRatio);
      imageData_.emplace(header_, image_);
    }
    imageData_->Feed(data);
  }

  TPngChunkReader chunks_;
  TPngHeader header_;
  TVesperImage image_;
  bool havePalette_ = false;
  bool imageDataClosed_ = false;
  std::optional<TPngImageData> imageData_;
};

void AppendChunk(std::vector<uint8_t>& out, uint32_t type, std::span<const uint8_t> data) {
  AppendU32Be(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  AppendU32Be(out, type);
  out.insert(out.end(), data.begin(), data.end());
  const uint32_t crc = ChunkCrc(std::span(out).subspan(typeAt, 4), data);
  AppendU32Be(out, crc);
}

// Deflates the filtered rows, writing an IDAT chunk each time the output buffer fills.
class TPngImageDataWriter {
 public:
  explicit TPngImageDataWriter(std::vector<uint8_t>& out) : out_(out), buffer_(kWriteChunkBytes) {}

  void Write(std::span<const uint8_t> raw) { Deflate(raw, Z_NO_FLUSH); }
  void Finish() {
    Deflate({}, Z_FINISH);
    if (used_ > 0) AppendChunk(out_, kIdat, std::span(buffer_).first(used_));
  }

 private:
  void Deflate(std::span<const uint8_t> raw, int flush) {
    z_stream& z = deflater_.Stream();
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    for (;;) {
      z.next_out = buffer_.data() + used_;
      z.avail_out = static_cast<uInt>(buffer_.size() - used_);
      // Z_BUF_ERROR only says that a full buffer left nothing more to do.
      const int result = deflate(&z, flush);
      if (result < 0 && result != Z_BUF_ERROR) ThrowZlibError();
      used_ = buffer_.size() - z.avail_out;
      // With room left over, deflate has taken all input (and, finishing, ended the stream).
      if (used_ < buffer_.size()) return;
      AppendChunk(out_, kIdat, buffer_);
      used_ = 0;
    }
  }

  TZlibStream deflater_{TZlibDirection::Deflate};
  std::vector<uint8_t>& out_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

std::vector<uint8_t> HeaderChunkData(const TVesperImage& image) {
  std::vector<uint8_t> data;
  AppendU32Be(data, static_cast<uint32_t>(image.width));
  AppendU32Be(data, static_cast<uint32_t>(image.height));
  const uint8_t colourType = image.Indexed() ? 3 : 2;
  data.insert(data.end(), {8, colourType, 0, 0, 0});
  return data;
}

std::vector<uint8_t> PaletteChunkData(const TVesperImage& image) {
  std::vector<uint8_t> data;
  for (const auto& entry : image.palette) data.insert(data.end(), {entry.red, entry.green, entry.blue});
  return data;
}

}  // namespace

TVesperImage TVesperPng::Decode(std::span<const uint8_t> bytes) {
  RequireValid(bytes.size() >= sizeof kSignature && std::ranges::equal(bytes.first(sizeof kSignature), kSignature));
  return TPngDecoder(bytes.subspan(sizeof kSignature)).Run();
}

std::vector<uint8_t> TVesperPng::Encode(const TVesperImage& image) {
  const int64_t rowBytes = image.RowBytes();
  if (image.Empty() || image.pixels.size() < uint64_t(rowBytes) * uint64_t(image.height)) {
    throw EGameError("Invalid Bitmap Image.");
  }
  std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
  AppendChunk(out, kIhdr, HeaderChunkData(image));
  if (image.Indexed()) AppendChunk(out, kPlte, PaletteChunkData(image));

  TPngImageDataWriter imageData(out);
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes) + 1, 0);  // filter byte 0: none
  for (int32_t y = 0; y < image.height; ++y) {
    std::copy_n(image.Row(y), rowBytes, row.begin() + 1);
    if (!image.Indexed()) {
      for (size_t i = 1; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
    }
    imageData.Write(row);
  }
  imageData.Finish();
  AppendChunk(out, kIend, {});
  return out;
}
