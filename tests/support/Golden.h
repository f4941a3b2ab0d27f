#pragma once
// Golden pictures of the drawing tests: a board compared with tests/golden/<name>.png in
// 5-6-5 space, or written there when YARROW_UPDATE_EXPECTED=1.

#include <gtest/gtest.h>

#include <string>

#include "graphics/ImageLoader.h"
#include "graphics/VesperSheet.h"
#include "graphics/VesperPng.h"
#include "support/Pictures.h"
#include "support/TestPaths.h"

namespace fixture {

inline Picture565 ToPicture(const TVesperBoard& board) {
  Picture565 picture{board.Width(), board.Height(), {}};
  picture.pixels.assign(board.Pixels(), board.Pixels() + static_cast<size_t>(board.Width()) * board.Height());
  return picture;
}

// 5-6-5 widened to 8-8-8 so that reading it back gives the same 5-6-5 pixels.
inline TVesperImage ToImage(const TVesperBoard& board) {
  TVesperImage image;
  image.Resize(board.Width(), board.Height(), TVesperPixelFormat::Bgr24);
  for (int y = 0; y < board.Height(); ++y) {
    for (int x = 0; x < board.Width(); ++x) {
      const uint16_t p = board.Row(y)[x];
      const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      uint8_t* out = image.Row(y) + 3 * x;
      out[0] = static_cast<uint8_t>(b << 3 | b >> 2);
      out[1] = static_cast<uint8_t>(g << 2 | g >> 4);
      out[2] = static_cast<uint8_t>(r << 3 | r >> 2);
    }
  }
  return image;
}

// Compares the board with tests/golden/<name>.png, or re-records it when
// YARROW_UPDATE_EXPECTED=1.
inline void ExpectGolden(const TVesperBoard& board, const std::string& name) {
  const std::string path = (ProjectSourceDir() / "tests" / "golden" / (name + ".png")).string();
  if (UpdateExpected()) {
    SavePictureFile(path, TVesperPng::Encode(ToImage(board)));
    return;
  }
  EXPECT_EQ(ComparePictures(ReadPicture565(path), ToPicture(board)), "") << name;
}

}  // namespace fixture
