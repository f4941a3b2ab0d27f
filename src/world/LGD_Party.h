#pragma once
// The party walker, the one character the player steers: it reads the direction
// buttons, starts map events by touch or by the decision key, asks for the menu, counts
// steps toward random battles, takes terrain damage, boards and leaves the vehicles and
// carries the camera. The three vehicles wait on their own map and follow the walker
// while it rides.

#include <cstdint>
#include <string>

#include "files/LD_Fields.h"
#include "world/LGD_Character.h"

class TLcfGroundItem;

enum TVehicleKind : int32_t { vkNone = 0, vkBoat = 1, vkShip = 2, vkAirship = 3 };
enum TEventTrigger : int32_t { etAction = 0, etTouched = 1, etTouching = 2 };

// Pan speed by index 1 to 6, in 1/16 pixel per frame; other indexes are clamped.
int32_t PanSpeedOf(int32_t index);

class TLcfgParty : public TLcfgCharacter {
 public:
  explicit TLcfgParty(TWorld& world);
  void Clear() override;
  // The save chunks 101 to 132 after the character's.
  static const TFieldTable<TLcfgParty>& Fields();
  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  const char* FieldName(int32_t id) const override;
  int32_t LastFieldId() const override;
  // Notes the save counts of the map file and the database first, so that a later load
  // can tell whether the saved events still fit them.
  void SaveToStream(TStream& stream) override;
  // Reads the record and keeps what it read in range; the map is loaded by the caller
  // (the save data), which knows whether there are map files to load.
  void LoadFromStream(TStream& stream) override;
  // After a save's record was read: loads the map the party stands on. The camera
  // keeps the offsets the save had, which the map load would set back to their
  // defaults, so the saved scroll read next agrees with them.
  void LoadSavedMap();

  bool CollidesWith(const TLcfgCharacter& other, bool tileBlocks) const override;
  bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
  void Move(int32_t direction) override;
  void Advance(int32_t n) override;
  void DecideMove() override;
  void SetGraphic(const std::string& name, int32_t index) override;
  void SetPosition(int32_t mapId, int32_t x, int32_t y) override;
  void Update() override;
  void Draw(TVesperBoard& board) override;

  void StandStill();
  void RefreshGraphic();
  bool BoardOrLeave();
  void LeaveVehicleAtOnce();
  bool CheckEventsHere(int32_t trigger, bool byAction);
  bool CheckEventsAhead(int32_t trigger, bool byAction);
  void CheckEncounter();
  void StartEncounter();
  void PanCamera(int32_t direction, int32_t distance, int32_t speedIndex);
  void ReturnCamera(int32_t speedIndex);
  int32_t PanFramesLeft() const;
  void SetCameraOffsetX(int32_t v) { CameraOffsetX = CameraTargetX = v; }
  void SetCameraOffsetY(int32_t v) { CameraOffsetY = CameraTargetY = v; }
  bool AirshipRiseLand();
  bool CanLand() const;

  uint8_t Boarding = 0;
  uint8_t InVehicle = 0;
  int32_t Vehicle = vkNone;
  uint8_t Leaving = 0;
  int32_t SavedSpeed = 4;
  uint8_t MenuRequested = 0;
  uint8_t CameraFollows = 1;
  int32_t CameraOffsetX = 2304, CameraOffsetY = 1792;
  int32_t CameraTargetX = 2304, CameraTargetY = 1792;
  int32_t PanSpeed = 16;
  int32_t EncounterCounter = 0;
  uint8_t EncounterPending = 0;
  int32_t MapSaveCount = 0;
  int32_t DatabaseSaveCount = 0;

 private:
  void FollowCamera(int32_t n, bool jumped);
  void PanStep();
  void ApplyMapSettings();
  bool EventStandsAt(int32_t x, int32_t y, bool heroLevel) const;
  bool StartEventsOn(int32_t x, int32_t y, int32_t trigger, bool byAction, bool heroLevel);
  bool LeaveBoatOrShip();
  bool BoardAirship();
  bool BoardBoatOrShip();
  void RideAway(int32_t vehicle);
  void ReadDirectionKeys();
  const TLcfGroundItem* TerrainHere() const;
};

class TLcfgShip : public TLcfgCharacter {
 public:
  TLcfgShip(TWorld& world, int32_t kind);
  void Clear() override;
  // The save chunks 101 to 112 after the character's.
  static const TFieldTable<TLcfgShip>& Fields();
  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  const char* FieldName(int32_t id) const override;
  int32_t LastFieldId() const override;
  // Reads the record and takes the looks it names; the sheet loads when first drawn.
  void LoadFromStream(TStream& stream) override;

  bool IsOnScreen() const override;
  bool CollidesWith(const TLcfgCharacter& other, bool tileBlocks) const override;
  bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
  void UpdateAnimation() override;
  void DecideMove() override;
  void Draw(TVesperBoard& board) override;

  void FollowParty(const TLcfgParty& walker);
  void ParkFacingLeft() { Direction = Facing = dirLeft; }
  void ApplyGraphic();
  void SetVehicleGraphic(const std::string& name, int32_t index);
  // Same map as the party walker.
  bool OnPartyMap() const;

  // Given at construction; a save's value is written but never read back, as the
  // chunk a vehicle comes from already says which it is.
  int32_t VehicleKind;
  int32_t RiseCount = 0;
  int32_t LandCount = 0;
  std::string GraphicOverride;
  int32_t GraphicOverrideIndex = 0;

 private:
  bool TerrainAllows(int32_t x, int32_t y) const;
  int32_t savedKind_ = 0;  // where chunk 101 is read to
  void DefaultGraphic(std::string& name, int32_t& index) const;
};
