#pragma once
// The background picture drawn behind the map where the ground is see-through: it
// repeats and scrolls by itself, or follows the map scroll in proportion. The map sets
// it up from its settings; sub-record 112 holds nothing of its own.

#include <cstdint>
#include <string>

#include "files/Catalog.h"
#include "graphics/VesperSheet.h"

class TAssetFinder;
class TLcfgMap;

struct TPanoramaSettings {
  std::string name;
  bool enabled = false;
  bool repeatX = false, repeatY = false, autoX = false, autoY = false;
  bool mapLoopsX = false, mapLoopsY = false;
  bool transparent = false;
  bool followsMap = true;
  int32_t speedX = 0, speedY = 0;
  int32_t areaWidth = 20, areaHeight = 15;
};

class TLcfgPanorama : public TCatalogBaseItem {
 public:
  // The finder must outlive the panorama; the map is asked for its scroll.
  TLcfgPanorama(TAssetFinder& assets, const TLcfgMap& map);

  void DescribeField(int32_t, TCatalogVarData&, bool) override {}
  int32_t LastFieldId() const override { return 0; }
  // Reading the (empty) record resets the offsets and loads the image again.
  void LoadFromStream(TStream& stream) override;
  void Reset();

  // Stores the settings; the image is not loaded.
  void Configure(const TPanoramaSettings& settings);
  const TPanoramaSettings& Settings() const { return settings_; }
  // A file that is missing or cannot be decoded shows nothing; the game goes on.
  void LoadImage();
  void Update();
  void SetOffsetX(int64_t v);
  void SetOffsetY(int64_t v);
  void Align();
  void MapScrolledDown(int32_t d);
  void MapScrolledUp(int32_t d);
  void MapScrolledRight(int32_t d);
  void MapScrolledLeft(int32_t d);
  // The 16 x 16 block behind the map cell drawn at (x, y).
  void DrawCell(TVesperBoard& board, int32_t x, int32_t y, int32_t shakeX, int32_t shakeY);
  TVesperSheet& Sheet() { return sheet_; }

  int32_t OffsetX = 0, OffsetY = 0;  // 1/32 pixel
  int32_t ImageWidth = 0, ImageHeight = 0;

 private:
  void UseBlackTile();

  TAssetFinder& assets_;
  const TLcfgMap& map_;
  TPanoramaSettings settings_;
  TVesperSheet sheet_;
};
