#pragma once
// The game being played: the world, the main interpreter and the hooks every script
// shares, the teleport list, the party, the heroes, the message window and the system
// commands, connected to each other and to the game context, with their save wiring.
// The assembly makes one and hands it to every scene that plays (field, battle, menu,
// shop, name input, debug editor), so none of them reaches the others' state through a
// scene. What only the map screen can do (teleport, start a battle, the inn's night, the
// menu) the field scene plugs into the hooks here when it is made.

#include <filesystem>
#include <functional>
#include <string>

#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "scenes/FieldMessages.h"
#include "scenes/FieldSystem.h"
#include "world/LGD_Teleport.h"
#include "world/LGD_World.h"

struct TGameContext;
class TAssetFinder;
class TLcfgSaveData;
class TLcfgSaveHeader;
class TLcfSkillItem;

class TPlayState {
 public:
  // The context and the finder must outlive the state.
  TPlayState(TGameContext& context, TAssetFinder& assets, std::filesystem::path gameFolder);
  TPlayState(const TPlayState&) = delete;
  TPlayState& operator=(const TPlayState&) = delete;

  // Every member to its state before a game starts.
  void Reset();
  // Plugs every record of the game (world, party, heroes, interpreter, common events)
  // into the save data. Without `loadMaps` the records are only read and written, for
  // looking into a save without playing it.
  void PlugInto(TLcfgSaveData& saveData, bool loadMaps);
  // Every member dead on the field: the game is over.
  void CheckGameOver();

  TWorld& World() { return world_; }
  // The main interpreter, and the hooks every interpreter of the game shares.
  TLcfgScripter& Interpreter() { return interpreter_; }
  TScripterContext& Scripts() { return scripts_; }
  TLcfgTeleport& Teleports() { return teleports_; }
  TLcfgPartyInfo& PartyInfo() { return partyInfo_; }
  TLcfgPlayer& Heroes() { return heroes_; }
  // What battlers reach outside themselves; the battle's troop shares it.
  TUnitWorld& UnitWorld() { return unitWorld_; }
  TFieldMessages& Messages() { return messages_; }
  TFieldSystemCommands& SystemCommands() { return systemCommands_; }
  // The map screen's teleport, for whoever ends somewhere else (a battle lost with a
  // place to go); nothing until the field scene plugs itself in.
  void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing);

  // Test play: F10 held ends the running script, Ctrl held walks through everything.
  bool testPlay = false;
  // Whether F10 is held now (the keyboard's own state, not a game button).
  std::function<bool()> endScriptKeyHeld = [] { return false; };
  // Whether F9 is held now: test play's switch and variable editor.
  std::function<bool()> debugKeyHeld = [] { return false; };
  // Where the first script cut short by a frame's work limit is told (standard error in
  // test play and with --verbose); empty: nowhere. Told once a run.
  std::function<void(const std::string& message)> reportScriptLimit;

 private:
  void ConnectWorld();
  void ConnectScripts();
  void ConnectHeroes();
  bool MenuSkillUsable(const TLcfSkillItem& skill);
  bool TerrainDamage(int32_t damage);
  void DescribeParty(TLcfgSaveHeader& header);
  void ReportScriptLimit(const std::string& where);

  TGameContext& context_;
  bool scriptLimitReported_ = false;
  TWorld world_;
  TScripterContext scripts_{world_, {}};
  TLcfgScripter interpreter_{scripts_};
  TLcfgTeleport teleports_;
  TLcfgPartyInfo partyInfo_;
  TUnitWorld unitWorld_;
  TLcfgPlayer heroes_{unitWorld_};
  TFieldMessages messages_;
  TFieldSystemCommands systemCommands_;
};
