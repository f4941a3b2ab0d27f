#pragma once
// The party's own record: who is in it and in which order, what it carries, its gold,
// the two count-down timers, the battle statistics and the step counter. One instance
// for the whole game; every change goes through the operations here, which keep the
// limits themselves (at most 4 members, each at most once; item ids ascending, 1 to 99
// pieces each; gold 0 to 999999).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "files/LD_Fields.h"
#include "graphics/VesperSheet.h"

class TLctDataBase;
class TLcfItemItem;
class TLcfgPlayer;
class TLcfgPlayerItem;

// Whether the hero (of class `classId`, 0 for none) may use or equip the item: by the
// item's class set when the database restricts by class, else by its hero set.
bool ItemPermittedForHero(const TLctDataBase& dataBase, const TLcfItemItem& item, int32_t heroId, int32_t classId);

// A face picture: the file in the face folder and the cell 0 to 15 on it.
struct TFaceRef {
  std::string file;
  int32_t index = 0;
};

// What the record works with; tests leave the optional parts empty.
struct TPartyInfoServices {
  TLctDataBase& dataBase;
  // Copies the 48 by 48 cell of the face into the sheet; empty: faces are not loaded.
  std::function<void(TVesperSheet& sheet, const TFaceRef& face)> loadFace;
  // A member's face now; empty: the database hero's.
  std::function<TFaceRef(int32_t heroId)> faceOf;
  // How many equipment slots of the current members hold the item; empty: none.
  std::function<int32_t(int32_t itemId)> equippedCount;
};

class TLcfgPartyInfo : public TTableRecord<TLcfgPartyInfo, TCatalogBaseItem> {
 public:
  static constexpr int32_t kMaxMembers = 4;
  static constexpr int32_t kMaxPieces = 99;
  static constexpr int32_t kMaxGold = 999999;
  static constexpr int32_t kMaxTimerFrames = 359999;
  static constexpr int32_t kFramesPerSecond = 60;

  explicit TLcfgPartyInfo(TPartyInfoServices services);
  TLcfgPartyInfo(const TLcfgPartyInfo&) = delete;
  TLcfgPartyInfo& operator=(const TLcfgPartyInfo&) = delete;

  static const TFieldTable<TLcfgPartyInfo>& Fields();
  // The writer's defaults: no members, nothing carried, everything zero.
  void Clear() override;
  // The saved fields, brought back within the record's limits.
  void LoadFromStream(TStream& stream) override;
  // A new game: Clear, then the database's initial party.
  void Reset();
  // After a load: every slot's face again.
  void ReloadFaces();
  // A battle test's party: the database's test party at its levels with its equipment,
  // fully recovered, and 99 of every item usable in the battle scene.
  void SetUpTestParty();

  // The heroes' state behind the members; null until attached (members then have no
  // state: no equipment, no HP, averages of 1).
  void AttachHeroes(TLcfgPlayer* heroes) { heroes_ = heroes; }

  // --- Members: hero ids from 1, slot 0 the leader.
  int32_t MemberIdAt(int32_t slot) const;
  // The member's hero state; null outside the party or without heroes attached.
  TLcfgPlayerItem* MemberAt(int32_t slot) const;
  // Party figures over the members.
  int32_t AverageAgility() const;
  int32_t AverageLevel() const;
  int32_t PartyExhaustion() const;
  // Nobody in the party is alive (an empty party is not defeated).
  bool AllDead() const;
  int32_t LeaderId() const { return MemberIdAt(0); }
  bool IsMember(int32_t heroId) const;
  void AddMember(int32_t heroId);
  void RemoveMember(int32_t heroId);
  void ReloadFace(int32_t slot);
  // Slot 0 to 3; null outside.
  TVesperSheet* FaceSheet(int32_t slot);
  // The slot's face onto the board at (x, y), with transparency.
  void DrawFace(int32_t slot, TVesperBoard& board, int32_t x, int32_t y);

  // --- Inventory.
  int32_t ItemCount(int32_t itemId) const;
  int32_t ItemIdAt(int32_t position) const;
  int32_t ItemCountAt(int32_t position) const;
  int32_t ItemUsesAt(int32_t position) const;
  int32_t EquippedCount(int32_t itemId) const;
  bool HasItem(int32_t itemId) const { return ItemCount(itemId) > 0 || EquippedCount(itemId) > 0; }
  void AddItem(int32_t itemId, int32_t n);
  void RemoveItem(int32_t itemId, int32_t n);
  void ConsumeItemUse(int32_t itemId);
  // Whether the hero (of class `classId`, 0 for none) may use or equip the item.
  bool ItemPermittedFor(const TLcfItemItem& item, int32_t heroId, int32_t classId) const;
  // Whether the item may be used now, in the scene the game is in.
  bool CanUseItem(int32_t itemId) const;

  // --- Gold.
  void GainGold(int32_t n);
  void LoseGold(int32_t n);

  // --- Timers: selector 0 is timer 1, anything else timer 2.
  void SetTimer(int32_t selector, int32_t seconds);
  void StartTimer(int32_t selector, bool visible, bool inBattle);
  void StopTimer(int32_t selector);
  int32_t TimerSeconds(int32_t selector) const;
  // One frame of both timers. True when a running timer's shown seconds changed: the
  // map's events then choose their pages again.
  bool TickTimers();

  // --- Counters.
  void CountBattle() { ++BattleCount; }
  void CountVictory() { ++VictoryCount; }
  void CountDefeat() { ++DefeatCount; }
  void CountEscape() { ++EscapeCount; }
  void ResetTurns() { TurnCount = 0; }
  void NextTurn() { ++TurnCount; }
  bool TurnMatches(int32_t a, int32_t b) const;
  void CountStep() { ++StepCount; }

  // --- Saved fields (chunk id in the comment).
  int32_t MemberCount = 0;     // 1, always written
  TBlockData Members;          // 2, 16-bit hero ids
  int32_t ItemKindCount = 0;   // 11, always written
  TBlockData ItemIds;          // 12, 16-bit, ascending
  TBlockData ItemCounts;       // 13, one byte each
  TBlockData ItemUses;         // 14, one byte each
  int32_t Gold = 0;            // 21
  int32_t Timer1Frames = 0;    // 23
  uint8_t Timer1Running = 0;   // 24
  uint8_t Timer1Visible = 0;   // 25
  uint8_t Timer1InBattle = 0;  // 26
  int32_t Timer2Frames = 0;    // 27
  uint8_t Timer2Running = 0;   // 28
  uint8_t Timer2Visible = 0;   // 29
  uint8_t Timer2InBattle = 0;  // 30
  int32_t BattleCount = 0;     // 32
  int32_t DefeatCount = 0;     // 33
  int32_t EscapeCount = 0;     // 34
  int32_t VictoryCount = 0;    // 35
  int32_t TurnCount = 0;       // 41
  int32_t StepCount = 0;       // 42

 private:
  struct TTimer {
    int32_t& frames;
    uint8_t& running;
    uint8_t& visible;
    uint8_t& inBattle;
  };
  TTimer Timer(int32_t selector);
  bool TickTimer(int32_t selector);
  // Position of the item in the lists, or -1.
  int32_t PositionOf(int32_t itemId) const;
  void InsertItem(int32_t position, int32_t itemId, int32_t count);
  void EraseItem(int32_t position);
  void NormaliseLoaded();
  TFaceRef FaceOf(int32_t heroId) const;

  bool CanUseInMenu(const TLcfItemItem& item) const;
  bool CanUseInBattle(const TLcfItemItem& item) const;

  TPartyInfoServices services_;
  std::array<TVesperSheet, kMaxMembers> faceSheets_;
  TLcfgPlayer* heroes_ = nullptr;
};
