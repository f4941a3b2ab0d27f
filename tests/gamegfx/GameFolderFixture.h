#pragma once
// A throw-away game folder for the tile set and character sheet tests: pictures made by
// code are written into its asset folders and found through a real asset finder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/AssetFinder.h"
#include "gamegfx/SystemGraphicFixture.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"

namespace fixture {

// An 8-bit picture whose palette entry i shows as the 5-6-5 colour CodeColor(i), so a
// drawn pixel tells which index it came from.
inline TVesperPaletteEntry CodePaletteEntry(int index) {
  return {static_cast<uint8_t>((index >> 6) << 3), static_cast<uint8_t>((index & 63) << 2), 0, 0};
}

inline uint16_t CodeColor(int index) { return Rgb565(index >> 6, index & 63, 0); }

inline int IndexOfCodeColor(uint16_t pixel) { return ((pixel >> 11) << 6) | ((pixel >> 5) & 63); }

inline TVesperImage CodedImage(int width, int height) {
  TVesperImage image;
  image.Resize(width, height, TVesperPixelFormat::Indexed8);
  for (int i = 0; i < 256; ++i) image.palette[static_cast<size_t>(i)] = CodePaletteEntry(i);
  return image;
}

class GameFolderTest : public testing::Test {
 protected:
  GameFolderTest() : folder_(TempFolder("gamegfx")), assets_((folder_ / "game").string(), IsolatedSettings(folder_)) {}
  ~GameFolderTest() override { std::filesystem::remove_all(folder_); }

  std::string PathOf(const TAssetFolder& assetFolder, const std::string& name) const {
    return (folder_ / "game" / std::string(assetFolder.name) / (name + ".png")).string();
  }

  void WritePicture(const TAssetFolder& assetFolder, const std::string& name, const TVesperImage& image) {
    std::filesystem::create_directories(folder_ / "game" / std::string(assetFolder.name));
    SavePictureFile(PathOf(assetFolder, name), TVesperPng::Encode(image));
    assets_.ForgetListings();
  }

  void RemovePicture(const TAssetFolder& assetFolder, const std::string& name) {
    std::filesystem::remove(PathOf(assetFolder, name));
    assets_.ForgetListings();
  }

  TAssetFinder& Assets() { return assets_; }

 private:
  std::filesystem::path folder_;
  TAssetFinder assets_;
};

}  // namespace fixture
