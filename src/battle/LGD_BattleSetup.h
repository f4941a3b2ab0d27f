#pragma once
// What whoever starts a battle (an encounter, the start-battle command, a battle test)
// tells the battle scene before switching to it.

#include <cstdint>
#include <string>

struct TBattleSetup {
  int32_t TroopId = 0;
  std::string BackdropName;  // used when the terrain has no frame backgrounds
  int32_t Terrain = 0;       // 0 none
  bool CanEscape = true;
  bool DefeatAllowed = false;  // a defeat does not end the game
  bool FirstStrike = false;
  // 0 none, 1 initiative, 2 back attack, 3 surround, 4 pincer; -1 not chosen yet (the
  // field then chooses one from the terrain).
  int32_t Condition = -1;
  int32_t Formation = 0;
  // Where the end type goes (0 victory, 1 escape, 2 defeat, 3 timer); null: nowhere.
  uint8_t* ResultCell = nullptr;
  bool EventBattle = false;
};
