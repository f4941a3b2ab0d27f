/*
 * Checks the PNG decoder and encoder: round trips of written pictures, each of the five row
 * filters, image data split across chunks at any byte, the accepted depths and colour types, a
 * table of damaged files, and the writer's chunk layout. Files are assembled chunk by chunk from
 * ImageFixtures, so each test controls every byte. Palette pictures decode to one index per byte,
 * and truecolour pictures decode to blue, green, red.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "graphics/VesperPng.h"
#include "platform/Error.h"

namespace {

using namespace fixtures;

// A noise-filled 8-bit picture with a full 256-entry noise palette; seed and seed + 1 keep the
// pixels and the palette from matching.
TVesperImage IndexedPicture(int32_t width, int32_t height, uint32_t seed) {
  TVesperImage image;
  image.Resize(width, height, TVesperPixelFormat::Indexed8);
  image.pixels = Noise(image.pixels.size(), seed);
  const Bytes rgb = Noise(768, seed + 1);
  for (size_t i = 0; i < 256; ++i) image.palette[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
  return image;
}

TVesperImage TruecolourPicture(int32_t width, int32_t height, uint32_t seed) {
  TVesperImage image;
  image.Resize(width, height, TVesperPixelFormat::Bgr24);
  image.pixels = Noise(image.pixels.size(), seed);
  return image;
}

// The EGameError message from decoding, or "decoded" if nothing is thrown.
std::string DecodeError(const Bytes& file) {
  try {
    TVesperPng::Decode(file);
  } catch (const EGameError& e) {
    return e.what();
  }
  return "decoded";
}

// The file's bytes as rows of blue, green, red, as the decoder should give them.
Bytes SwapRedBlue(Bytes rgb) {
  // Swaps bytes 0 and 2 of each three-byte pixel; a trailing partial pixel is left alone.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
  return rgb;
}

TEST(ImagePng, WrittenPicturesReadBackUnchanged) {
  // The sizes are 1 x 1, an odd 67 x 13 and a 31 x 9 truecolour picture; the palette is compared
  // only for indexed pictures.
  for (const TVesperImage& image : {IndexedPicture(1, 1, 3), IndexedPicture(67, 13, 4), TruecolourPicture(31, 9, 5)}) {
    const TVesperImage back = TVesperPng::Decode(TVesperPng::Encode(image));
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_EQ(back.format, image.format);
    EXPECT_EQ(back.pixels, image.pixels);
    if (image.Indexed()) {
      EXPECT_EQ(back.palette, image.palette);
    }
  }
}

TEST(ImagePng, EveryFilterTypeDecodes) {
  struct Kind {
    uint8_t colourType;
    size_t bpp;
  };
  const uint32_t width = 23, height = 6;
  // Colour type 3 is an 8-bit palette with one byte per pixel, and type 2 is RGB with three. Sub,
  // Average and Paeth look bpp bytes back, so both pixel widths need covering.
  for (const Kind kind : {Kind{3, 1}, Kind{2, 3}}) {
    const Bytes pixels = Noise(width * height * kind.bpp, 11);
    // Each filter on its own, then all five mixed so each meets every other above it.
    for (int filter = 0; filter <= 5; ++filter) {
      SCOPED_TRACE(testing::Message() << "colour type " << int(kind.colourType) << " filter " << filter);
      // Filter 5 is not a PNG filter; here it means rows y = 0 to 5 take filters 0, 1, 2, 3, 4, 0.
      const auto filterOf = [&](size_t y) { return static_cast<uint8_t>(filter < 5 ? filter : y % 5); };
      // Truecolour files get a PLTE chunk too, which the decoder accepts.
      const Bytes file = PngFile({PngChunk("IHDR", PngHeaderData(width, height, 8, kind.colourType)),
                                  PngChunk("PLTE", RgbPalette(256)),
                                  PngChunk("IDAT", Deflate(FilterRows(pixels, width * kind.bpp, kind.bpp, filterOf))),
                                  PngChunk("IEND", {})});
      const TVesperImage image = TVesperPng::Decode(file);
      // Truecolour pixels are written as RGB and come back as BGR.
      EXPECT_EQ(image.pixels, kind.colourType == 3 ? pixels : SwapRedBlue(pixels));
    }
  }
}

// A stored (uncompressed) zlib stream puts every raw byte at a known place, so cutting
// it everywhere covers cuts inside a row, at a row's end and inside the zlib framing.
TEST(ImagePng, ImageDataSplitAnywhereDecodesTheSame) {
  const uint32_t width = 5, height = 4;
  const Bytes indexes = Noise(width * height, 21);
  // Rows use filters y % 5, so the four rows of the 5 x 4 picture take filters 0 to 3.
  const Bytes stream = Deflate(FilterRows(indexes, width, 1, [](size_t y) { return uint8_t(y % 5); }), 0);
  // Cuts run from 0 to the stream length inclusive, so the first or last piece can be empty, and
  // an empty IDAT always sits between the two pieces. All IDATs together must read as one stream.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    const Bytes file = PngFile({PngChunk("IHDR", PngHeaderData(width, height, 8, 3)), PngChunk("PLTE", RgbPalette(4)),
                                PngChunk("IDAT", std::span(stream).first(cut)), PngChunk("IDAT", {}),
                                PngChunk("IDAT", std::span(stream).subspan(cut)), PngChunk("IEND", {})});
    EXPECT_EQ(TVesperPng::Decode(file).pixels, indexes) << "cut at " << cut;
  }
}

TEST(ImagePng, ShortPaletteLeavesTheRestBlackAndTransparencyIsIgnored) {
  const Bytes palette = RgbPalette(16);
  // Index 200 lies past the 16-entry palette and still decodes. gAMA, tRNS and both tEXt chunks,
  // including the one after the image data, are passed over.
  const Bytes indexes = {0, 5, 15, 200};
  const Bytes file =
      PngFile({PngChunk("IHDR", PngHeaderData(2, 2, 8, 3)), PngChunk("gAMA", Bytes{0, 0, 0xB1, 0x8F}),
               PngChunk("PLTE", palette), PngChunk("tRNS", Bytes{0, 128, 255}), PngChunk("tEXt", Bytes{'a', 0, 'b'}),
               PngChunk("IDAT", Deflate(FilterRows(indexes, 2, 1, [](size_t) { return 0; }))),
               PngChunk("tEXt", Bytes{'c', 0, 'd'}), PngChunk("IEND", {})});
  const TVesperImage image = TVesperPng::Decode(file);
  EXPECT_EQ(image.pixels, indexes);
  // Entries 0 to 15 come from the file in red, green, blue order; the rest stay zero.
  for (size_t i = 0; i < 256; ++i) {
    const TVesperPaletteEntry expected =
        i < 16 ? TVesperPaletteEntry{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 0} : TVesperPaletteEntry{};
    EXPECT_EQ(image.palette[i], expected) << "entry " << i;
  }
}

TEST(ImagePng, OnlyEightBitPaletteAndTruecolourAreSupported) {
  struct Case {
    uint8_t bitDepth, colourType, interlace;
  };
  // Each is rejected as unsupported: palette depths below 8, 16-bit, greyscale (0), grey with
  // alpha (4), RGBA (6), interlaced files, and depth 0 and colour type 9 as well.
  const Case cases[] = {{1, 3, 0}, {2, 3, 0}, {4, 3, 0}, {16, 2, 0}, {8, 0, 0}, {16, 0, 0}, {1, 0, 0},
                        {8, 4, 0}, {8, 6, 0}, {16, 6, 0}, {8, 3, 1}, {8, 2, 1}, {0, 2, 0}, {8, 9, 0}};
  for (const Case& c : cases) {
    const Bytes file = PngFile({PngChunk("IHDR", PngHeaderData(4, 4, c.bitDepth, c.colourType, c.interlace)),
                                PngChunk("PLTE", RgbPalette(2)), PngChunk("IDAT", Deflate(Bytes(64, 0))),
                                PngChunk("IEND", {})});
    EXPECT_EQ(DecodeError(file), "Unsupported PNG Image")
        << "depth " << int(c.bitDepth) << " colour type " << int(c.colourType) << " interlace " << int(c.interlace);
  }
}

// Each case spoils one thing about an otherwise good 3 x 2 palette picture.
TEST(ImagePng, DamagedFilesAreRefused) {
  const Bytes ihdr = PngChunk("IHDR", PngHeaderData(3, 2, 8, 3));
  const Bytes plte = PngChunk("PLTE", RgbPalette(4));
  const Bytes rows = FilterRows(Bytes{1, 2, 3, 0, 1, 2}, 3, 1, [](size_t) { return 0; });
  const Bytes stream = Deflate(rows);
  const Bytes idat = PngChunk("IDAT", stream);
  const Bytes iend = PngChunk("IEND", {});
  const Bytes text = PngChunk("tEXt", Bytes{'a', 0, 'b'});
  // The unspoiled file must decode first, so each case below fails for its own change.
  ASSERT_EQ(DecodeError(PngFile({ihdr, plte, idat, iend})), "decoded");

  Bytes badCrc = idat;
  // Flipping the last byte breaks the chunk's CRC; the tEXt copy shows that ancillary chunks have
  // their CRCs checked too.
  badCrc.back() ^= 1;
  Bytes badAncillaryCrc = text;
  badAncillaryCrc.back() ^= 1;
  // A chunk whose length field says 100 bytes, with only its type after it.
  Bytes lengthPastEnd = PngFile({ihdr, plte, idat});
  AppendU32Be(lengthPastEnd, 100);
  Append(lengthPastEnd, Bytes{'I', 'E', 'N', 'D'});
  Bytes wrongSignature = PngFile({ihdr, plte, idat, iend});
  // Byte 5 of the signature is its line feed.
  wrongSignature[5] = 'x';
  Bytes badFilter = rows;
  // The filtered rows are {0, 1, 2, 3, 0, 0, 1, 2}. Byte 4 is the second row's filter byte, and 5
  // lies past the five defined filters.
  badFilter[4] = 5;
  Bytes badType = iend;
  // Byte 5 is the first 'E' of IEND, which turns the type into I1ND.
  badType[5] = '1';
  const Bytes complete = PngFile({ihdr, plte, idat, iend});
  // IEND takes 12 bytes, so dropping 20 also removes IDAT's CRC and its last 4 data bytes, and the
  // file ends inside a chunk.
  Bytes midChunk(complete.begin(), complete.end() - 20);

  // IHDR data must be exactly 13 bytes, and width and height at most 8192. An 8192 x 8192 header
  // passes the size limit yet fails for want of data. Image data must come as one unbroken run of
  // IDAT chunks, so a tEXt between them fails. The unknown critical chunk is the only case here
  // that is reported as unsupported rather than invalid.
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"wrong signature", wrongSignature, "Invalid PNG Image"},
      {"signature only", kPngSignature, "Invalid PNG Image"},
      {"header not first", PngFile({text, ihdr, plte, idat, iend}), "Invalid PNG Image"},
      {"two headers", PngFile({ihdr, ihdr, plte, idat, iend}), "Invalid PNG Image"},
      {"header too long", PngFile({PngChunk("IHDR", Bytes(14, 1)), plte, idat, iend}), "Invalid PNG Image"},
      {"header too short", PngFile({PngChunk("IHDR", Bytes(12, 1)), plte, idat, iend}), "Invalid PNG Image"},
      {"zero width", PngFile({PngChunk("IHDR", PngHeaderData(0, 2, 8, 3)), plte, idat, iend}), "Invalid PNG Image"},
      {"too wide", PngFile({PngChunk("IHDR", PngHeaderData(8193, 2, 8, 3)), plte, idat, iend}), "Invalid PNG Image"},
      {"too tall", PngFile({PngChunk("IHDR", PngHeaderData(3, 8193, 8, 3)), plte, idat, iend}), "Invalid PNG Image"},
      {"huge, little data",
       PngFile({PngChunk("IHDR", PngHeaderData(8192, 8192, 8, 2)), idat, iend}), "Invalid PNG Image"},
      {"bad CRC", PngFile({ihdr, plte, badCrc, iend}), "Invalid PNG Image"},
      {"bad CRC on an ancillary chunk", PngFile({ihdr, badAncillaryCrc, plte, idat, iend}), "Invalid PNG Image"},
      {"chunk name not letters", PngFile({ihdr, plte, idat, badType}), "Invalid PNG Image"},
      {"length past the end", lengthPastEnd, "Invalid PNG Image"},
      {"cut inside a chunk", midChunk, "Invalid PNG Image"},
      {"no end chunk", PngFile({ihdr, plte, idat}), "Invalid PNG Image"},
      {"end chunk with data", PngFile({ihdr, plte, idat, PngChunk("IEND", Bytes{0})}), "Invalid PNG Image"},
      {"palette too long", PngFile({ihdr, PngChunk("PLTE", RgbPalette(257)), idat, iend}), "Invalid PNG Image"},
      {"palette not whole entries", PngFile({ihdr, PngChunk("PLTE", Bytes(7, 1)), idat, iend}), "Invalid PNG Image"},
      {"empty palette", PngFile({ihdr, PngChunk("PLTE", {}), idat, iend}), "Invalid PNG Image"},
      {"no palette", PngFile({ihdr, idat, iend}), "Invalid PNG Image"},
      {"two palettes", PngFile({ihdr, plte, plte, idat, iend}), "Invalid PNG Image"},
      {"palette after the data", PngFile({ihdr, plte, idat, plte, iend}), "Invalid PNG Image"},
      {"no image data", PngFile({ihdr, plte, iend}), "Invalid PNG Image"},
      {"image data broken up", PngFile({ihdr, plte, PngChunk("IDAT", std::span(stream).first(5)), text,
                                        PngChunk("IDAT", std::span(stream).subspan(5)), iend}),
       "Invalid PNG Image"},
      {"image data again after the end", PngFile({ihdr, plte, idat, text, idat, iend}), "Invalid PNG Image"},
      {"stream ends before the last row", PngFile({ihdr, plte, PngChunk("IDAT", Deflate(std::span(rows).first(5))), iend}),
       "Invalid PNG Image"},
      {"data ends before the last row",
       PngFile({ihdr, plte, PngChunk("IDAT", std::span(stream).first(6)), iend}), "Invalid PNG Image"},
      {"not a zlib stream", PngFile({ihdr, plte, PngChunk("IDAT", Bytes(20, 0xFF)), iend}), "Invalid PNG Image"},
      {"undefined filter type", PngFile({ihdr, plte, PngChunk("IDAT", Deflate(badFilter)), iend}), "Invalid PNG Image"},
      {"unknown critical chunk", PngFile({ihdr, plte, PngChunk("QUUX", {}), idat, iend}), "Unsupported PNG Image"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeError(c.file), c.message) << c.what;
}

TEST(ImagePng, ExtraImageDataAfterTheLastRowIsIgnored) {
  // Two 2-byte rows, then an extra filtered row {0, 9, 9}; decoding keeps only the rows the header
  // declares.
  Bytes rows = FilterRows(Bytes{1, 2, 3, 4}, 2, 1, [](size_t) { return 0; });
  rows.insert(rows.end(), {0, 9, 9});  // a third row the header does not have
  const Bytes file = PngFile({PngChunk("IHDR", PngHeaderData(2, 2, 8, 3)), PngChunk("PLTE", RgbPalette(10)),
                              PngChunk("IDAT", Deflate(rows)), PngChunk("IEND", {})});
  EXPECT_EQ(TVesperPng::Decode(file).pixels, (Bytes{1, 2, 3, 4}));
}

struct PngChunkView {
  std::string type;
  uint32_t length;
};

std::vector<PngChunkView> Chunks(const Bytes& file) {
  std::vector<PngChunkView> out;
  // Walks the chunks after the 8-byte signature, each being 12 bytes of length, type and CRC plus
  // its data. It stops when fewer than 12 bytes remain and does not check CRCs.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    out.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8), length});
    at += 12 + length;
  }
  return out;
}

TEST(ImagePng, WriterSplitsImageDataEvery65536BytesAndWritesTheWholePalette) {
  // Noise does not compress, so the output is well over two buffers long.
  const TVesperImage image = IndexedPicture(400, 400, 8);
  // 400 x 400 pixels plus one filter byte per row is 160400 bytes, more than two 65536-byte
  // chunks. So at least three IDATs sit between PLTE and IEND, which makes six chunks or more.
  const std::vector<PngChunkView> chunks = Chunks(TVesperPng::Encode(image));
  ASSERT_GE(chunks.size(), 6u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "PLTE");
  // 768 bytes is all 256 RGB entries.
  EXPECT_EQ(chunks[1].length, 768u);
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_EQ(chunks.back().length, 0u);
  const size_t lastData = chunks.size() - 2;
  // Every IDAT but the last is exactly 65536 bytes; the last holds the 1 to 65536 bytes left over.
  for (size_t i = 2; i <= lastData; ++i) {
    EXPECT_EQ(chunks[i].type, "IDAT");
    if (i < lastData) {
      EXPECT_EQ(chunks[i].length, 65536u);
    }
  }
  EXPECT_GT(chunks[lastData].length, 0u);
  EXPECT_LE(chunks[lastData].length, 65536u);
}

TEST(ImagePng, WriterRefusesAnEmptyPicture) {
  TVesperImage image;
  EXPECT_THROW(TVesperPng::Encode(image), EGameError);
}

}  // namespace
