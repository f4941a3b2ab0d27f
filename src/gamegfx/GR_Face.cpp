/*
 * Copies one face cell of a face picture into a sheet sized for a single face.
 */
#include "gamegfx/GR_Face.h"

#include <algorithm>

#include "assets/AssetFinder.h"
#include "graphics/VesperSheet.h"

namespace {
constexpr int32_t kFaceColumns = 4;
}  // namespace

void LoadFaceCell(TVesperSheet& sheet, TAssetFinder& assets, const std::string& file, int32_t index, bool raise) {
  sheet.SetSize(kFaceSize, kFaceSize);
  // For example, index 6 lies in column 2, row 1, and loads from pixel (96, 48).
  const int32_t cell = std::clamp(index, 0, kFaceCellCount - 1);
  sheet.LoadFromFile(assets.FindAsset(kFaceSetFolder, file), cell % kFaceColumns * kFaceSize,
                     cell / kFaceColumns * kFaceSize, raise);
}
