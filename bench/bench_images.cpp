// Picture decoding speed. PNG: our decoder against libpng on the same generated files
// (two palette pictures of game-screen sizes and a large truecolour one), reported as
// a ratio (ours / libpng) from one run; XYZ: our decoder alone. Bytes processed are
// decoded pixel bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "../tests/graphics/ImageFixtures.h"
#include "graphics/VesperPng.h"
#include "graphics/VesperXyz.h"

#ifdef YARROW_HAVE_LIBPNG
#include <png.h>
#endif

namespace {

using namespace fixtures;

// Flat areas, gradients and a little dither: roughly how game art compresses.
Bytes GamePixels(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  Bytes pixels(size_t{width} * height * bytesPerPixel);
  const Bytes dither = Noise(pixels.size(), 99);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width * bytesPerPixel; ++x) {
      const size_t at = size_t{y} * width * bytesPerPixel + x;
      const uint32_t tile = (x / (16 * bytesPerPixel) + y / 16) % 7;
      pixels[at] = static_cast<uint8_t>(tile * 32 + (y + x / bytesPerPixel) / 8 % 16 + (dither[at] & 3));
    }
  }
  return pixels;
}

// Palette pictures are usually written unfiltered; truecolour ones with the filters
// mixed, as an adaptive encoder leaves them.
Bytes PalettePngFile(uint32_t width, uint32_t height) {
  return PalettePng(width, height, GamePixels(width, height, 1), RgbPalette(256));
}

Bytes TruecolourPngFile(uint32_t size) {
  const Bytes rows = FilterRows(GamePixels(size, size, 3), size_t{size} * 3, 3, [](size_t y) { return uint8_t(y % 5); });
  return PngFile({PngChunk("IHDR", PngHeaderData(size, size, 8, 2)), PngChunk("IDAT", Deflate(rows)),
                  PngChunk("IEND", {})});
}

Bytes XyzPictureFile(uint16_t width, uint16_t height) {
  Bytes content = RgbPalette(256);
  Append(content, GamePixels(width, height, 1));
  return XyzFile(width, height, Deflate(content));
}

const Bytes& Palette320() {
  static const Bytes file = PalettePngFile(320, 240);
  return file;
}
const Bytes& Palette640() {
  static const Bytes file = PalettePngFile(640, 480);
  return file;
}
const Bytes& Truecolour1024() {
  static const Bytes file = TruecolourPngFile(1024);
  return file;
}

#ifdef YARROW_HAVE_LIBPNG
struct TMemoryInput {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<TMemoryInput*>(png_get_io_ptr(png));
  if (count > input->size - input->at) png_error(png, "read past the end");
  std::memcpy(out, input->data + input->at, count);
  input->at += count;
}

// Raw rows (indexes or RGB), which is what our decoder produces too. The buffers live
// outside the setjmp scope so that an error jump skips no destructor.
bool DecodeWithLibpng(std::span<const uint8_t> file, Bytes& pixels, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  TMemoryInput input{file.data(), file.size(), 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, ReadFromMemory);
  png_read_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const uint32_t height = png_get_image_height(png, info);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
#endif

void BM_DecodePng(benchmark::State& state, const Bytes& (*file)()) {
  const Bytes& bytes = file();
  int64_t pixelBytes = 0;
  for (auto _ : state) {
    const TVesperImage image = TVesperPng::Decode(bytes);
    pixelBytes = static_cast<int64_t>(image.pixels.size());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * pixelBytes);
}

#ifdef YARROW_HAVE_LIBPNG
// Both decoders in every iteration, each timed on its own, so one run gives the ratio.
void BM_PngVersusLibpng(benchmark::State& state, const Bytes& (*file)()) {
  using Clock = std::chrono::steady_clock;
  const Bytes& bytes = file();
  Bytes libpngPixels;
  std::vector<png_bytep> libpngRows;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const TVesperImage image = TVesperPng::Decode(bytes);
    benchmark::DoNotOptimize(image.pixels.data());
    const auto middle = Clock::now();
    if (!DecodeWithLibpng(bytes, libpngPixels, libpngRows)) state.SkipWithError("libpng refused the file");
    benchmark::DoNotOptimize(libpngPixels.data());
    const auto end = Clock::now();
    ours += middle - start;
    theirs += end - middle;
  }
  const double n = static_cast<double>(state.iterations());
  const auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
  state.counters["ours_us"] = us(ours);
  state.counters["libpng_us"] = us(theirs);
  state.counters["ratio"] = us(ours) / us(theirs);
}
#endif

void BM_DecodeXyz(benchmark::State& state) {
  const Bytes file = XyzPictureFile(static_cast<uint16_t>(state.range(0)), static_cast<uint16_t>(state.range(1)));
  for (auto _ : state) {
    const TVesperImage image = TVesperXyz::Decode(file);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

}  // namespace

BENCHMARK_CAPTURE(BM_DecodePng, palette_320x240, &Palette320);
BENCHMARK_CAPTURE(BM_DecodePng, palette_640x480, &Palette640);
BENCHMARK_CAPTURE(BM_DecodePng, truecolour_1024x1024, &Truecolour1024);
#ifdef YARROW_HAVE_LIBPNG
BENCHMARK_CAPTURE(BM_PngVersusLibpng, palette_320x240, &Palette320);
BENCHMARK_CAPTURE(BM_PngVersusLibpng, palette_640x480, &Palette640);
BENCHMARK_CAPTURE(BM_PngVersusLibpng, truecolour_1024x1024, &Truecolour1024);
#endif
BENCHMARK(BM_DecodeXyz)->Args({320, 240})->Args({640, 480});
