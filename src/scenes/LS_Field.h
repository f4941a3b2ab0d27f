#pragma once
// The map screen, scene 0: one frame of the world in a fixed order, the map drawn in
// layers with the panorama behind see-through ground, the weather, pictures, timers and
// the screen frame over them, and the teleport with the system's transitions.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scenes/PlayState.h"
#include "state/LcfScene.h"
#include "world/LGD_Teleport.h"

class TLcfgCharacter;
class TLcfgSaveData;

class TLcfFieldScene : public TLcfScene {
 public:
  // The play state must outlive the scene; the scene plugs the map screen's teleport,
  // battles, inn night and encounters into its hooks.
  TLcfFieldScene(TGameContext& context, TPlayState& play);

  void Reset() override;
  void Update() override;
  void Draw() override;

  void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing);
  // The menu's teleport and escape skills: the party is taken to the place while the
  // screen is dark, and the field fades in slowly on its arrival.
  void GoFromMenu(const TLcfgTeleportItem& place);
  void PerformTeleport();
  // A new game's placing of the party (the save data's moveParty).
  void MoveParty(int32_t mapId, int32_t x, int32_t y);
  void RefreshAfterTeleport();
  // The night at an inn: the music fades, the screen goes dark while the inn's music
  // plays (ten seconds at most), every member recovers, and the map comes back.
  void Rest();
  // The flash, the music and the erase into the battle whose parameters are given; a
  // battle without a condition yet gets one from its terrain.
  void StartBattle(TBattleSetup setup);
  // Hands the battle scene its parameters; the game sets it.
  std::function<void(const TBattleSetup& setup)> prepareBattle;

  // Plugs the play state's records into the save data, with the new game's placing of
  // the party; after a save is read the party stands on its map where it was saved
  // (AfterLoad). Without `loadMaps` the records are only read and written.
  void PlugInto(TLcfgSaveData& saveData, bool loadMaps = true);
  void AfterLoad();

  TPlayState& Play() { return play_; }

  bool Entered = false;
  bool TeleportPending = false;
  int32_t TeleportMap = 0, TeleportX = 0, TeleportY = 0;
  bool DrawWhenLate = false;
  // The next entry comes back from a battle: the battle's end transition shows the map.
  bool ReturningFromBattle = false;
  // The next entry arrives from the menu's teleport or escape: move first, then fade in.
  bool ArrivingFromMenu = false;
  int32_t TeleportFacing = 0;

 protected:
  TPoint TransitionFocus() const override;

 private:
  void ConnectMapScreen();
  void StartEncounter(int32_t troopId);
  int32_t ConditionFromTerrain(int32_t terrainId);
  void RunParallelCommonEvents();
  void RunMainInterpreter() { interpreter_.RunMain(); }
  // Steps of the frame that other parts of the player will fill in.
  void UpdateMessageWindow() { messages_.Update(); }
  void TickTimers();
  void UpdateScreenEffectsAndPictures();
  void UpdatePanorama() { world_.Panorama().Update(); }
  void DrawWeatherPicturesAndAnimation();
  void DrawMessageWindowAndTimers();
  void DrawScreenFrame();

  void SortCharacters(std::vector<TLcfgCharacter*> (&layers)[3]);
  void DrawTiles(int32_t firstX, int32_t firstY, int32_t offsetX, int32_t offsetY, bool stars);

  TPlayState& play_;
  // The parts of the play state the map screen runs and draws every frame.
  TWorld& world_;
  TLcfgScripter& interpreter_;
  TLcfgPartyInfo& partyInfo_;
  TFieldMessages& messages_;
};
