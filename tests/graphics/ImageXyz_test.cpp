/*
 * Tests the XYZ picture codec, whose files carry the two sides in a short header and then a zlib
 * stream holding a 768-byte palette and one index per pixel. Files are built with the fixture
 * helpers XyzFile, Deflate and Noise, then decoded and encoded through TVesperXyz. Each refusal is
 * checked by the exact message of the EGameError it throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperXyz.h"
#include "platform/Error.h"

namespace {

using namespace fixtures;

// Gives the message of the EGameError that Decode throws, or "decoded" when it returns, so each
// bad case can be compared by its text.
std::string XyzError(const Bytes& file) {
  try {
    TVesperXyz::Decode(file);
  } catch (const EGameError& e) {
    return e.what();
  }
  return "decoded";
}

// The inflated content of an XYZ file: palette, then indexes.
Bytes Content(uint16_t width, uint16_t height, uint32_t seed) { return Noise(768 + width * height, seed); }

// Re-encoding a decoded file gives back its exact bytes, because the encoder compresses the way
// the Deflate fixture does. Decoding that output again keeps the sides, format, pixels and
// palette.
TEST(ImageXyz, WrittenPictureReadsBackUnchanged) {
  const Bytes file = XyzFile(13, 7, Deflate(Content(13, 7, 5)));
  const TVesperImage image = TVesperXyz::Decode(file);
  EXPECT_EQ(TVesperXyz::Encode(image), file);  // same zlib, same level, same bytes

  const TVesperImage back = TVesperXyz::Decode(TVesperXyz::Encode(image));
  EXPECT_EQ(back.width, 13);
  EXPECT_EQ(back.height, 7);
  EXPECT_EQ(back.format, TVesperPixelFormat::Indexed8);
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_EQ(back.palette, image.palette);
}

// Palette entry n takes content bytes 3n to 3n+2, so bytes 3..5 are entry 1, and its fourth field
// reads 0. The six indexes after the palette fill the top row first.
TEST(ImageXyz, PaletteComesFirstThenRowsFromTheTop) {
  Bytes content(768, 0);
  content[3] = 10, content[4] = 20, content[5] = 30;  // entry 1
  content.insert(content.end(), {1, 2, 3, 4, 5, 6});  // 3 x 2
  const TVesperImage image = TVesperXyz::Decode(XyzFile(3, 2, Deflate(content)));
  EXPECT_EQ(image.palette[1], (TVesperPaletteEntry{10, 20, 30, 0}));
  EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 4, 5, 6}));
}

// A 4 × 4 picture needs 16 indexes. A complete stream that gives only 5 fills the first five and
// leaves the other 11 at zero rather than failing.
TEST(ImageXyz, CompleteStreamYieldingLessLeavesIndexZero) {
  Bytes content = Content(4, 4, 9);
  content.resize(768 + 5);
  const TVesperImage image = TVesperXyz::Decode(XyzFile(4, 4, Deflate(content)));
  EXPECT_EQ(Bytes(image.pixels.begin(), image.pixels.begin() + 5), Bytes(content.begin() + 768, content.end()));
  EXPECT_EQ(Bytes(image.pixels.begin() + 5, image.pixels.end()), Bytes(11, 0));
}

// A zero width or height decodes without error to an empty image, but DecodePicture rejects it
// with the bitmap message.
TEST(ImageXyz, ZeroSideGivesAnEmptyPictureThatTheLoaderRefuses) {
  for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}}) {
    const Bytes file = XyzFile(uint16_t(width), uint16_t(height), Deflate(Bytes(768, 1)));
    EXPECT_TRUE(TVesperXyz::Decode(file).Empty());
    try {
      DecodePicture(file);
      ADD_FAILURE() << "an empty picture was accepted";
    } catch (const EGameError& e) {
      EXPECT_STREQ(e.what(), "Invalid Bitmap Image.");
    }
  }
}

TEST(ImageXyz, BadFilesAreRefused) {
  const Bytes stream = Deflate(Content(4, 3, 2));
  Bytes wrongMagic = XyzFile(4, 3, stream);
  wrongMagic[3] = '2';
  Bytes withDictionary = {0x78, 0xBB, 0, 0, 0, 0};  // a header asking for a preset dictionary
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"wrong magic", wrongMagic, "Invalid XYZ Image"},
      {"header cut short", Bytes{'X', 'Y', 'Z', '1', 4, 0, 3}, "Invalid XYZ Image"},
      {"too wide", XyzFile(8193, 1, stream), "Invalid XYZ Image"},
      {"too tall", XyzFile(1, 8193, stream), "Invalid XYZ Image"},
      {"stream cut short", XyzFile(4, 3, std::span(stream).first(stream.size() - 6)), "Zlib Error"},
      {"no stream", XyzFile(4, 3, {}), "Zlib Error"},
      {"stream yields more than the picture holds", XyzFile(4, 2, stream), "Zlib Error"},
      {"not a zlib stream", XyzFile(4, 3, Bytes(40, 0xEE)), "Zlib Error"},
      {"preset dictionary", XyzFile(4, 3, withDictionary), "Zlib Error"},
  };
  // Header problems share one message and every stream problem shares another, including a stream
  // with four indexes too many for a 4 × 2 picture.
  for (const auto& c : cases) EXPECT_EQ(XyzError(c.file), c.message) << c.what;
}

// Encode throws for a true-colour image and for a width of 8193, the same width the decoder
// refuses.
TEST(ImageXyz, WriterRefusesWhatTheFormatCannotHold) {
  TVesperImage truecolour;
  truecolour.Resize(2, 2, TVesperPixelFormat::Bgr24);
  EXPECT_THROW(TVesperXyz::Encode(truecolour), EGameError);
  TVesperImage tooWide;
  tooWide.Resize(8193, 1, TVesperPixelFormat::Indexed8);
  EXPECT_THROW(TVesperXyz::Encode(tooWide), EGameError);
}

}  // namespace
