#pragma once
// The world the party walks in: the map at run time, the party walker and the three
// vehicles, and the few services of the rest of the game they call. The services are
// functions so that the world needs neither the shell nor the audio front, and tests
// can run it alone.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "files/LcfMusic.h"
#include "world/LGD_EventRunner.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Screen.h"

class TAssetFinder;
class TLcfgCommonEvent;
class TLctDataBase;
class TLcfMapTree;
class TMultiInput;
class TVesperBoard;

// What the world asks of the game around it. Each hook starts out doing nothing and
// answering false, 0 or the documented default, so the world calls them plainly; the game
// sets those it answers.
struct TWorldHooks {
  // What `leaderHeroId` answers for "the database's first initial party member".
  static constexpr int32_t kLeaderFromDataBase = -1;
  std::function<int32_t(int32_t)> random = [](int32_t) { return 0; };  // uniform over 0 .. n - 1
  std::function<void(const TLcfSound&)> playSound = [](const TLcfSound&) {};
  std::function<void(const TLcfMusic&)> playMusic = [](const TLcfMusic&) {};
  std::function<void(int32_t id, bool on)> setSwitch = [](int32_t, bool) {};
  // Every map event chooses its page again.
  std::function<void()> refreshPages = [] {};
  std::function<bool()> interpreterRunning = [] { return false; };
  std::function<bool()> messageShown = [] { return false; };
  std::function<bool()> menuAllowed = [] { return true; };
  // Test play with Ctrl held: walk through everything, meet no monsters.
  std::function<bool()> walkThrough = [] { return false; };
  // The walker drew a random battle against this troop.
  std::function<void(int32_t troopId)> startEncounter = [](int32_t) {};
  // True once a battle has been chosen: the walker stops for this frame.
  std::function<bool()> battleStarted = [] { return false; };
  // The walker asks for the main menu.
  std::function<void()> openMenu = [] {};
  // A common event or map event wants to start on its own (trigger auto start).
  std::function<bool()> eventWaitsToStart = [] { return false; };
  // The hero for the walker's sprite: the first party member's id, 0 for none, or
  // kLeaderFromDataBase.
  std::function<int32_t()> leaderHeroId = [] { return kLeaderFromDataBase; };
  // The hero's walking sprite as the game has changed it: sheet, cell, half transparent;
  // empty: the database's.
  std::function<void(int32_t heroId, std::string& file, int32_t& index, bool& transparent)> heroSprite;
  // The music now playing, memorised on boarding; and the map music to return to.
  std::function<void()> memoriseMapMusic = [] {};
  std::function<void()> playMapMusic = [] {};
  // A map entered while riding keeps the vehicle's music; this is the map's, for later.
  std::function<void(const TLcfMusic&)> setMapMusic = [](const TLcfMusic&) {};
  // The map tree's teleport, escape and save settings of a new map: 1 allowed, 2
  // forbidden, 0 unchanged.
  std::function<void(int32_t teleport, int32_t escape, int32_t save)> mapPermissions = [](int32_t, int32_t, int32_t) {};
  // The battle background of a new map: a backdrop file, or empty for the terrain's.
  std::function<void(const std::string&)> battleBackdrop = [](const std::string&) {};
  // The terrain hurt (damage > 0) or healed (< 0) the party; answers whether someone was
  // hurt.
  std::function<bool(int32_t damage)> terrainDamage = [](int32_t) { return false; };
  std::function<void()> countStep = [] {};
  // The flying airship's shadow on the ground, from the system graphic: top-left corner
  // and strength 0 (none) to 256.
  std::function<void(TVesperBoard& board, int32_t x, int32_t y, int32_t strength)> drawShadow =
      [](TVesperBoard&, int32_t, int32_t, int32_t) {};
  // What the page conditions of map events read. The party's items, members and timers
  // answer false and 0 until the party exists.
  std::function<bool(int32_t id)> getSwitch = [](int32_t) { return false; };
  std::function<int32_t(int32_t id)> getVariable = [](int32_t) { return 0; };
  std::function<bool(int32_t itemId)> partyHasItem = [](int32_t) { return false; };
  std::function<bool(int32_t heroId)> partyHasMember = [](int32_t) { return false; };
  // Whole seconds left on timer 1 or 2.
  std::function<int32_t(int32_t timer)> timerSeconds = [](int32_t) { return 0; };
  // The message option that lets map events go on moving while a script runs.
  std::function<bool()> eventsMoveDuringScripts = [] { return false; };
  // Makes the parallel interpreter of a map event or common event; null: parallel
  // scripts do not run.
  std::function<std::unique_ptr<TLcfgEventRunner>()> makeRunner = [] { return std::unique_ptr<TLcfgEventRunner>(); };
};

class TWorld {
 public:
  static constexpr int32_t kVehicleCount = 3;

  // Every reference must outlive the world; the input may be null (no player).
  TWorld(TLctDataBase& dataBase, TLcfMapTree& mapTree, TAssetFinder& assets, std::filesystem::path gameFolder,
         TMultiInput* input);
  TWorld(const TWorld&) = delete;
  TWorld& operator=(const TWorld&) = delete;
  ~TWorld();

  // A new game's state: map, walker and vehicles reset, the vehicles at their start, the
  // common events' runners idle.
  void Reset();
  // Places the party on a new game's start position and loads its map.
  void PlaceAtStart();

  TLctDataBase& DataBase() { return dataBase_; }
  TLcfMapTree& MapTree() { return mapTree_; }
  TAssetFinder& Assets() { return assets_; }
  const std::filesystem::path& GameFolder() const { return gameFolder_; }
  TMultiInput* Input() { return input_; }

  TLcfgMap& Map() { return *map_; }
  TLcfgParty& Party() { return *party_; }
  TLcfgCommonEvent& CommonEvents() { return *commonEvents_; }
  // The screen effects, the pictures and the panorama, told every scroll of the map.
  TLcfgScreen& Screen() { return *screen_; }
  TLcfgPicture& Pictures() { return *pictures_; }
  TLcfgPanorama& Panorama() { return *panorama_; }
  // 1 boat, 2 ship, 3 airship; null for another kind.
  TLcfgShip* Vehicle(int32_t kind);

  int32_t Random(int32_t n) { return hooks.random(n); }

  TWorldHooks hooks;
  uint32_t FrameCounter = 0;

 private:
  TLctDataBase& dataBase_;
  TLcfMapTree& mapTree_;
  TAssetFinder& assets_;
  std::filesystem::path gameFolder_;
  TMultiInput* input_;
  std::unique_ptr<TLcfgMap> map_;
  std::unique_ptr<TLcfgParty> party_;
  std::unique_ptr<TLcfgCommonEvent> commonEvents_;
  std::unique_ptr<TLcfgScreen> screen_;
  std::unique_ptr<TLcfgPicture> pictures_;
  std::unique_ptr<TLcfgPanorama> panorama_;
  std::array<std::unique_ptr<TLcfgShip>, kVehicleCount> vehicles_;
};
