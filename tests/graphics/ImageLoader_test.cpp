/*
 * Checks the loader that sits above the format decoders. DecodePicture chooses the PNG, XYZ or
 * bitmap decoder by the first four bytes, with the bitmap decoder as the fallback. LoadPictureFile
 * goes by a file's contents rather than its extension, and a sheet refuses a decoded picture that
 * has no palette.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ImageFixtures.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "graphics/VesperSheet.h"
#include "platform/Error.h"

namespace {

using namespace fixtures;

// The EGameError message from DecodePicture, or "decoded" if it returns.
std::string LoadError(const Bytes& file) {
  try {
    DecodePicture(file);
  } catch (const EGameError& e) {
    return e.what();
  }
  return "decoded";
}

// A 2 x 1 bitmap with a 4-entry palette and pixels 3, 1, padded to 4 bytes.
Bytes SmallBmp() {
  BmpSpec spec;
  spec.width = 2;
  spec.height = 1;
  spec.palette = BmpPalette(4);
  spec.colorsUsed = 4;
  spec.pixelData = {3, 1, 0, 0};
  return BmpFile(spec);
}

// Each message shows which decoder was chosen. A PNG signature cut after four bytes fails in the
// PNG decoder, and XYZ1 with a one-byte stream fails while inflating. Everything else, even a
// short or empty file, goes to the bitmap decoder.
TEST(ImageLoader, FirstFourBytesChooseTheDecoder) {
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"PNG magic", Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0}, "Invalid PNG Image"},
      {"XYZ magic", Bytes{'X', 'Y', 'Z', '1', 1, 0, 1, 0, 0}, "Zlib Error"},
      {"anything else", Bytes{'G', 'I', 'F', '8', '9', 'a'}, "Invalid Bitmap Image."},
      {"fewer than four bytes", Bytes{0x89, 'P', 'N'}, "Invalid Bitmap Image."},
      {"nothing", Bytes{}, "Invalid Bitmap Image."},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError(c.file), c.message) << c.what;
  EXPECT_EQ(DecodePicture(SmallBmp()).pixels, (Bytes{3, 1}));
}

TEST(ImageLoader, FileNamedPngThatIsABitmapLoadsAsABitmap) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "image_loader_really_bmp.png";
  const Bytes bytes = SmallBmp();
  SavePictureFile(path.string(), bytes);
  const TVesperImage image = LoadPictureFile(path.string());
  std::filesystem::remove(path);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.pixels, (Bytes{3, 1}));
  // BmpPalette stores entry 3 as blue 3, green 6, red 252, and it comes back red first.
  EXPECT_EQ(image.palette[3], (TVesperPaletteEntry{252, 6, 3, 0}));
}

TEST(ImageLoader, MissingFileRaisesAnError) {
  EXPECT_THROW(LoadPictureFile((std::filesystem::path(testing::TempDir()) / "no_such_picture.png").string()),
               EGameError);
}

// The game draws only palette pictures: a truecolour PNG decodes, and the sheet refuses it.
TEST(ImageLoader, TruecolourDecodesButASheetRefusesIt) {
  TVesperImage truecolour;
  truecolour.Resize(2, 2, TVesperPixelFormat::Bgr24);
  const TVesperImage decoded = DecodePicture(TVesperPng::Encode(truecolour));
  EXPECT_EQ(decoded.format, TVesperPixelFormat::Bgr24);
  TVesperSheet sheet;
  try {
    sheet.LoadFromImage(decoded, 0, 0);
    ADD_FAILURE() << "the sheet took a truecolour picture";
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), "Inavlid image format");
  }
}

}  // namespace
