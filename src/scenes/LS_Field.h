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

#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "scenes/FieldMessages.h"
#include "scenes/FieldSystem.h"
#include "state/LcfScene.h"
#include "world/LGD_Teleport.h"
#include "world/LGD_World.h"

class TAssetFinder;
class TLcfgCharacter;
class TLcfgSaveData;
class TLcfgSaveHeader;
class TLcfSkillItem;

class TLcfFieldScene : public TLcfScene {
 public:
  // The finder must outlive the scene.
  TLcfFieldScene(TGameContext& context, TAssetFinder& assets, std::filesystem::path gameFolder);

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

  // Plugs every record the field owns (world, party, interpreter, common events) into
  // the save data, and the new game's placing of the party; after a save is read the
  // party stands on its map where it was saved (AfterLoad). Without `loadMaps` the
  // records are only read and written, for looking into a save without playing it.
  void PlugInto(TLcfgSaveData& saveData, bool loadMaps = true);
  void AfterLoad();

  TWorld& World() { return world_; }
  // The main interpreter, and the hooks every interpreter of the game shares.
  TLcfgScripter& Interpreter() { return interpreter_; }
  TScripterContext& Scripts() { return scripts_; }
  TLcfgTeleport& Teleports() { return teleports_; }
  TLcfgPartyInfo& PartyInfo() { return partyInfo_; }
  TLcfgPlayer& Heroes() { return heroes_; }
  // What battlers reach outside themselves; the battle's troop shares it.
  TUnitWorld& UnitWorld() { return unitWorld_; }
  // Every member dead on the field: the game is over.
  void CheckGameOver();
  TFieldMessages& Messages() { return messages_; }
  TFieldSystemCommands& SystemCommands() { return systemCommands_; }
  // Opens the main menu; until the menu exists, the game sets a stand-in here.
  std::function<void()> openMenu;
  // Test play: F10 held ends the running script, Ctrl held walks through everything.
  bool testPlay = false;
  // Whether F10 is held now (the keyboard's own state, not a game button).
  std::function<bool()> endScriptKeyHeld = [] { return false; };
  // Whether F9 is held now: test play's switch and variable editor.
  std::function<bool()> debugKeyHeld = [] { return false; };
  // Where the first script cut short by a frame's work limit is told (standard error in
  // test play and with --verbose); empty: nowhere. Told once a run.
  std::function<void(const std::string& message)> reportScriptLimit;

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
  void ConnectWorld();
  void ConnectScripts();
  void ConnectHeroes();
  void StartEncounter(int32_t troopId);
  int32_t ConditionFromTerrain(int32_t terrainId);
  bool TerrainDamage(int32_t damage);
  bool MenuSkillUsable(const TLcfSkillItem& skill);
  void DescribeParty(TLcfgSaveHeader& header);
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

  void ReportScriptLimit(const std::string& where);

  void SortCharacters(std::vector<TLcfgCharacter*> (&layers)[3]);
  void DrawTiles(int32_t firstX, int32_t firstY, int32_t offsetX, int32_t offsetY, bool stars);

  bool scriptLimitReported_ = false;
  TWorld world_;
  TScripterContext scripts_{world_, {}};
  TLcfgScripter interpreter_{scripts_};
  TLcfgTeleport teleports_;
  TLcfgPartyInfo partyInfo_;
  TUnitWorld unitWorld_;
  TLcfgPlayer heroes_{unitWorld_};
  TFieldMessages messages_{context_, world_};
  TFieldSystemCommands systemCommands_;
};
