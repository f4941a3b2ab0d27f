/*
 * Checks LoadFaceCell against a coded 4 x 4 face picture in which each cell is filled with one
 * palette index, so the loaded face's colour tells which cell was cut out. Indices outside the
 * grid clamp to the nearest cell. A missing picture either leaves an empty face or throws, as the
 * last argument selects.
 */
#include "gamegfx/GR_Face.h"

#include <gtest/gtest.h>

#include "gamegfx/GameFolderFixture.h"
#include "platform/Error.h"

namespace {

// Cell c of the coded face picture is palette index c + 1 throughout.
TVesperImage CodedFaces() {
  TVesperImage image = fixture::CodedImage(4 * kFaceSize, 4 * kFaceSize);
  for (int cell = 0; cell < kFaceCellCount; ++cell) {
    fixture::Fill(image, cell % 4 * kFaceSize, cell / 4 * kFaceSize, kFaceSize, kFaceSize, static_cast<uint8_t>(cell + 1));
  }
  return image;
}

class FaceTest : public fixture::GameFolderTest {
 protected:
  // Every test finds the coded picture under the name Faces.
  FaceTest() { WritePicture(kFaceSetFolder, "Faces", CodedFaces()); }

  // The cell a loaded face shows, read from its middle; -1 when the face is not whole.
  static int CellShown(TVesperSheet& face) {
    // Compares the top-left and bottom-right pixels. Equal indices mean one uniform cell, returned
    // as its index minus 1.
    if (face.Width() != kFaceSize || face.Height() != kFaceSize) return -1;
    TVesperBoard board(kFaceSize, kFaceSize);
    board.Blit(0, 0, TRect::FromSize(0, 0, kFaceSize, kFaceSize), face);
    const int corner = fixture::IndexOfCodeColor(board.Row(0)[0]);
    const int middle = fixture::IndexOfCodeColor(board.Row(kFaceSize - 1)[kFaceSize - 1]);
    return corner == middle ? middle - 1 : -1;
  }
};

TEST_F(FaceTest, EachIndexShowsItsCellAndOneOutsideShowsTheNearest) {
  const struct {
    int index, cell;
  } cases[] = {{0, 0}, {5, 5}, {6, 6}, {15, 15}, {-3, 0}, {16, 15}, {99, 15}};
  for (const auto& c : cases) {
    TVesperSheet face;
    LoadFaceCell(face, Assets(), "Faces", c.index, true);
    EXPECT_EQ(CellShown(face), c.cell) << "index " << c.index;
  }
}

TEST_F(FaceTest, AMissingPictureLeavesAnEmptyFaceOrEndsTheGame) {
  TVesperSheet face;
  LoadFaceCell(face, Assets(), "Nobody", 0, false);
  EXPECT_EQ(face.Width(), kFaceSize);
  EXPECT_TRUE(face.IsEmpty(TRect::FromSize(0, 0, kFaceSize, kFaceSize)));
  EXPECT_ANY_THROW(LoadFaceCell(face, Assets(), "Nobody", 0, true));
}

}  // namespace
