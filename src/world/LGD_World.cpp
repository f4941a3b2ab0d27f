/*
 * Builds the world's parts and returns them to a new game's state. Pictures and panorama take the
 * screen and the map by reference, so those two are made first. Reset clears the events after
 * resetting the map, and PlaceAtStart then puts the party at the map tree's start.
 */
#include "world/LGD_World.h"

#include "files/LD_MapTree.h"
#include "world/LGD_Event.h"

TWorld::TWorld(TLctDataBase& dataBase, TLcfMapTree& mapTree, TAssetFinder& assets, std::filesystem::path gameFolder,
               TMultiInput* input)
    : dataBase_(dataBase), mapTree_(mapTree), assets_(assets), gameFolder_(std::move(gameFolder)), input_(input) {
  map_ = std::make_unique<TLcfgMap>(*this);
  party_ = std::make_unique<TLcfgParty>(*this);
  // Kind vkBoat goes in slot 0; Vehicle uses the same kind - 1 offset.
  for (int32_t kind = vkBoat; kind <= vkAirship; ++kind) vehicles_[kind - 1] = std::make_unique<TLcfgShip>(*this, kind);
  commonEvents_ = std::make_unique<TLcfgCommonEvent>(*this);
  screen_ = std::make_unique<TLcfgScreen>(*this);
  pictures_ = std::make_unique<TLcfgPicture>(assets_, *screen_);
  panorama_ = std::make_unique<TLcfgPanorama>(assets_, *map_);
  // The map makes each of its events through this factory, as a runtime event with the event's
  // index.
  map_->makeEvent = [](TWorld& world, const TLcfEventItem& event) -> std::unique_ptr<TLcfgCharacter> {
    return std::make_unique<TLcfgEventItem>(world, event.Index);
  };
}

TWorld::~TWorld() = default;

TLcfgShip* TWorld::Vehicle(int32_t kind) {
  // Any kind outside boat to airship, 0 for example, answers null rather than reading past the
  // array.
  return kind >= vkBoat && kind <= vkAirship ? vehicles_[kind - 1].get() : nullptr;
}

void TWorld::Reset() {
  map_->Reset();
  map_->Events.clear();
  party_->Clear();
  for (auto& vehicle : vehicles_) vehicle->Clear();
  commonEvents_->Reset();
  screen_->Reset();
  pictures_->Reset();
  panorama_->Reset();
  FrameCounter = 0;
}

void TWorld::PlaceAtStart() {
  TMapPlace start = mapTree_.NewGamePlace();
  party_->MapId = 0;  // the start map always loads, even when it is the map shown last
  party_->SetPosition(start.MapId, start.X, start.Y);
}
