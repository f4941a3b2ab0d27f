#include "world/LGD_World.h"

#include "files/LD_MapTree.h"

TWorld::TWorld(TLctDataBase& dataBase, TLcfMapTree& mapTree, TAssetFinder& assets, std::filesystem::path gameFolder,
               TMultiInput* input)
    : dataBase_(dataBase), mapTree_(mapTree), assets_(assets), gameFolder_(std::move(gameFolder)), input_(input) {
  map_ = std::make_unique<TLcfgMap>(*this);
  party_ = std::make_unique<TLcfgParty>(*this);
  for (int32_t kind = vkBoat; kind <= vkAirship; ++kind) vehicles_[kind - 1] = std::make_unique<TLcfgShip>(*this, kind);
}

TLcfgShip* TWorld::Vehicle(int32_t kind) {
  return kind >= vkBoat && kind <= vkAirship ? vehicles_[kind - 1].get() : nullptr;
}

void TWorld::Reset() {
  map_->Reset();
  map_->Events.clear();
  party_->Clear();
  for (auto& vehicle : vehicles_) vehicle->Clear();
  FrameCounter = 0;
}

void TWorld::PlaceAtStart() {
  TMapPlace start = mapTree_.NewGamePlace();
  party_->MapId = 0;  // the start map always loads, even when it is the map shown last
  party_->SetPosition(start.MapId, start.X, start.Y);
}
