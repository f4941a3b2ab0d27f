#pragma once
// The 100 numbered pictures shown over the map by event commands: position, zoom,
// transparency of the upper and lower half, colour tone and a rotation or wave effect,
// each able to glide to new values over frames. Saved as sub-record 103.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "files/LD_Fields.h"
#include "graphics/VesperSheet.h"

class TAssetFinder;
class TLcfgScreen;

enum TPictureEffect : int32_t { peNone = 0, peRotation = 1, peWave = 2 };

// What show and move give a picture, beyond its file and frames.
struct TPictureLook {
  double x = 0, y = 0;
  double magnify = 100, topTransparency = 0, bottomTransparency = 0;
  double red = 100, green = 100, blue = 100, saturation = 100;
  int32_t effect = peNone;
  double effectPower = 0;
};

class TLcfgPictureItem : public TTableRecord<TLcfgPictureItem> {
 public:
  // The finder and the screen must outlive the item.
  TLcfgPictureItem(int32_t index, TAssetFinder& assets, const TLcfgScreen& screen);

  static const TFieldTable<TLcfgPictureItem>& Fields();
  void Clear() override;
  // Reads the record, keeps what it read in range and loads the picture again.
  void LoadFromStream(TStream& stream) override;

  void Show(const std::string& file, const TPictureLook& look, bool scrollsWithMap, bool useTransparentColor);
  void MoveTo(const TPictureLook& look, int32_t frames);
  void Erase();
  void Update();
  void Draw(TVesperBoard& board);
  // A picture file that is missing or cannot be decoded shows nothing; the game goes on.
  void LoadSheets();
  bool Shown() const { return bottom_.Width() > 0; }

  std::string PictureFile;
  double BaseX = 0, BaseY = 0, X = 0, Y = 0;
  uint8_t ScrollsWithMap = 0;
  double Magnify = 100, TopTransparency = 0, BottomTransparency = 0;
  uint8_t UseTransparentColor = 0;
  double Red = 100, Green = 100, Blue = 100, Saturation = 100;
  int32_t Effect = peNone;
  double EffectPower = 0;
  double TargetX = 0, TargetY = 0;
  int32_t TargetMagnify = 100, TargetTopTransparency = 0, TargetBottomTransparency = 0;
  int32_t TargetRed = 100, TargetGreen = 100, TargetBlue = 100, TargetSaturation = 100;
  int32_t TargetEffectPower = 0;
  int32_t MoveFrames = 0;
  double RotationAngle = 0;
  int32_t WavePhase = 0;

 private:
  void KeepSavedValuesInRange();
  void UpdateRotationRunningOut();
  void DrawSheet(TVesperBoard& board, TVesperSheet& sheet, double transparency);

  TAssetFinder& assets_;
  const TLcfgScreen& screen_;
  TVesperSheet top_;
  TVesperSheet bottom_;
};

// Always exactly the pictures 1 to 100; numbers outside them name no picture.
class TLcfgPicture : public TItemSequence {
 public:
  static constexpr int32_t kPictureCount = 100;

  TLcfgPicture(TAssetFinder& assets, const TLcfgScreen& screen);

  // The picture numbered n, or null outside 1 to 100.
  TLcfgPictureItem* Picture(int32_t n);
  void UpdateAll();
  void DrawAll(TVesperBoard& board);
  void EraseAll();
  void Reset();

  void MapScrolledDown(int32_t d) { Shift(0, -d / 16.0); }
  void MapScrolledUp(int32_t d) { Shift(0, d / 16.0); }
  void MapScrolledRight(int32_t d) { Shift(-d / 16.0, 0); }
  void MapScrolledLeft(int32_t d) { Shift(d / 16.0, 0); }

  int32_t ItemCount() const override { return kPictureCount; }
  TCatalogItem* ItemAtPosition(int32_t position) const override;
  // Entries for numbers outside 1 to 100 are read and dropped.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  void Shift(double dx, double dy);

  TAssetFinder& assets_;
  const TLcfgScreen& screen_;
  std::array<std::unique_ptr<TLcfgPictureItem>, kPictureCount> items_;
};
