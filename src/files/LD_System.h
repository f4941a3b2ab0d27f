#pragma once
// The database's single records and name lists: the system record with the test party,
// the terms shown to the player, and the switch and variable names.

#include <array>
#include <cstdint>
#include <string>

#include "files/LD_Fields.h"
#include "files/LD_Table.h"
#include "files/LcfMusic.h"

inline constexpr char kMissingSwitchMessage[] = "Event script referenced a switch that does not exist.";
inline constexpr char kMissingVariableMessage[] = "Event script referenced a variable that does not exist.";

// --- Test party ------------------------------------------------------------------------

// A member of the party of a battle test.
class TLcfTestPlayerItem : public TTableRecord<TLcfTestPlayerItem> {
 public:
  explicit TLcfTestPlayerItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfTestPlayerItem>& Fields();

  // Slot 0 weapon, 1 shield, 2 armour, 3 helmet, 4 accessory; 0 outside them.
  int32_t EquipmentSlot(int32_t slot) const;

  int32_t HeroId = 0;
  int32_t Level = 0;
  // Integer chunks kept in 16-bit fields: the low 16 bits of the value read.
  uint16_t Weapon = 0;
  uint16_t Shield = 0;
  uint16_t Armour = 0;
  uint16_t Helmet = 0;
  uint16_t Accessory = 0;
};

using TLcfTestPlayer = TCatalogOf<TLcfTestPlayerItem>;

// --- System record ---------------------------------------------------------------------

class TLcfSystem : public TTableRecord<TLcfSystem, TCatalogBaseItem> {
 public:
  TLcfSystem() { Clear(); }
  static const TFieldTable<TLcfSystem>& Fields();
  // Also one initial party member (hero 1) and one menu command.
  void Clear() override;

  // Entry at a 0-based position; 0 when it is negative or not below the count field
  // (or beyond the entries the file stored).
  int32_t InitialPartyAt(int64_t position) const;
  int32_t MenuCommandAt(int64_t position) const;
  // The member at a 0-based position of the test party, or null.
  const TLcfTestPlayerItem* TestPartyAt(int64_t position) const { return TestParty.ItemAt(position); }

  int32_t Format = 0;
  std::string BoatSpriteFile;
  std::string ShipSpriteFile;
  std::string AirshipSpriteFile;
  int32_t BoatSpriteIndex = 0;
  int32_t ShipSpriteIndex = 0;
  int32_t AirshipSpriteIndex = 0;
  std::string TitleFile;
  std::string GameOverFile;
  std::string SystemFile;
  std::string System2File;
  int32_t InitialPartyCount = 0;
  TBlockData InitialParty;  // 16-bit hero ids
  int32_t MenuCommandCount = 0;
  TBlockData MenuCommands;  // 16-bit menu command values
  TLcfMusic TitleMusic;
  TLcfMusic BattleMusic;
  TLcfMusic VictoryMusic;
  TLcfMusic InnMusic;
  TLcfMusic BoatMusic;
  TLcfMusic ShipMusic;
  TLcfMusic AirshipMusic;
  TLcfMusic GameOverMusic;
  TLcfSound CursorSound;
  TLcfSound DecisionSound;
  TLcfSound CancelSound;
  TLcfSound BuzzerSound;
  TLcfSound BattleStartSound;
  TLcfSound EscapeSound;
  TLcfSound MonsterAttackSound;
  TLcfSound MonsterDamageSound;
  TLcfSound HeroDamageSound;
  TLcfSound EvadeSound;
  TLcfSound MonsterDefeatSound;
  TLcfSound ItemSound;
  // Screen transitions.
  uint8_t TeleportErase = 0;
  uint8_t TeleportShow = 0;
  uint8_t BattleStartErase = 0;
  uint8_t BattleStartShow = 0;
  uint8_t BattleEndErase = 0;
  uint8_t BattleEndShow = 0;
  int32_t WindowBackground = 0;  // 0 stretched, 1 tiled
  int32_t Font = 0;
  int32_t TestCondition = 0;
  uint8_t TestHero = 0;
  std::string TestBackdrop;
  TLcfTestPlayer TestParty;
  int32_t SaveCount = 0;
  int32_t Setting94 = 0;
  int32_t Setting95 = 0;
  int32_t Setting96 = 0;
  int32_t EquipByClass = 0;
  int32_t Setting98 = 0;
  int32_t ShowFrame = 0;
  std::string FrameFile;
  uint8_t InvertAnimations = 0;
};

// --- Terms -----------------------------------------------------------------------------

// The texts of the game, by chunk id.
enum TTerm : int32_t {
  tmSurpriseAttack = 2,
  tmEscapeFailure = 4,
  tmVictory = 5,
  tmDefeat = 6,
  tmExpReceived = 7,
  tmGoldReceivedBefore = 8,
  tmGoldReceivedAfter = 9,
  tmItemReceived = 10,
  tmAttacking = 11,
  tmCriticalHitA = 12,
  tmCriticalHitB = 13,
  tmDefending = 14,
  tmObserving = 15,
  tmChargingUp = 16,
  tmSelfDestruct = 17,
  tmMonsterEscape = 18,
  tmMonsterTransform = 19,
  tmMonsterDamaged = 20,
  tmMonsterUndamaged = 21,
  tmHeroDamaged = 22,
  tmHeroUndamaged = 23,
  tmSkillFailureA = 24,
  tmSkillFailureB = 25,
  tmSkillFailureC = 26,
  tmEvaded = 27,
  tmItemUsed = 28,
  tmHpRestored = 29,
  tmParameterRaised = 30,
  tmParameterLowered = 31,
  tmAbsorbA = 32,
  tmAbsorbB = 33,
  tmResistanceRaised = 34,
  tmResistanceLowered = 35,
  tmLevelUp = 36,
  tmSkillLearnt = 37,
  tmBattleStart = 38,
  tmMiss = 39,
  tmNumberHeld = 92,
  tmNumberEquipped = 93,
  tmCurrency = 95,
  tmCommandFight = 101,
  tmCommandAutoBattle = 102,
  tmCommandEscape = 103,
  tmCommandAttack = 104,
  tmCommandDefend = 105,
  tmCommandItem = 106,
  tmCommandSkill = 107,
  tmCommandEquipment = 108,
  tmCommandSave = 110,
  tmCommandQuit = 112,
  tmNewGame = 114,
  tmContinue = 115,
  tmShutDown = 117,
  tmCommandStatus = 118,
  tmCommandRow = 119,
  tmCommandOrder = 120,
  tmWaitOn = 121,
  tmWaitOff = 122,
  tmLevel = 123,
  tmHp = 124,
  tmSp = 125,
  tmNormalCondition = 126,
  tmExpShort = 127,
  tmLevelShort = 128,
  tmHpShort = 129,
  tmSpShort = 130,
  tmSpCost = 131,
  tmAttack = 132,
  tmDefence = 133,
  tmSpirit = 134,
  tmAgility = 135,
  tmWeapon = 136,
  tmShield = 137,
  tmArmour = 138,
  tmHelmet = 139,
  tmAccessory = 140,
  tmSavePrompt = 146,
  tmLoadPrompt = 147,
  tmFile = 148,
  tmQuitQuestion = 151,
  tmYes = 152,
  tmNo = 153,
};

enum TShopText : int32_t {
  stGreeting,
  stGreetingAfterDeal,
  stBuy,
  stSell,
  stLeave,
  stWhatToBuy,
  stHowManyToBuy,
  stBought,
  stWhatToSell,
  stHowManyToSell,
  stSold,
  stCount
};

enum TInnText : int32_t { itGreetingBeforePrice, itGreetingAfterPrice, itQuestion, itStay, itLeave, itCount };

// One set of texts by role: a shop's eleven or an inn's five.
template <class TRole, size_t Count>
struct TLcfTextSet {
  std::array<std::string, Count> Texts;
  const std::string& Text(TRole role) const { return Texts[static_cast<size_t>(role)]; }
};

using TLcfVocabularyShop = TLcfTextSet<TShopText, stCount>;
using TLcfVocabularyInn = TLcfTextSet<TInnText, itCount>;

// Every text is written even when empty, and Clear empties them all: the game's texts
// come entirely from the file.
class TLcfVocabulary : public TCatalogBaseItem {
 public:
  static constexpr int32_t kShopSets = 3;
  static constexpr int32_t kInnSets = 2;
  static constexpr int32_t kLastTermId = 153;

  TLcfVocabulary() { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  int32_t LastFieldId() const override { return kLastTermId; }
  const char* FieldName(int32_t id) const override;
  void Clear() override;

  const std::string& Term(TTerm id) const { return terms_[static_cast<size_t>(id)]; }
  std::string& Term(TTerm id) { return terms_[static_cast<size_t>(id)]; }
  // Shop set 0 to 2, inn set 0 or 1. Read with any other value (a script's parameter),
  // a set of empty texts; written to, an error.
  const TLcfVocabularyShop& Shop(int32_t set) const { return SetOrEmpty(shops_, set); }
  TLcfVocabularyShop& Shop(int32_t set) { return shops_.at(static_cast<size_t>(set)); }
  const TLcfVocabularyInn& Inn(int32_t set) const { return SetOrEmpty(inns_, set); }
  TLcfVocabularyInn& Inn(int32_t set) { return inns_.at(static_cast<size_t>(set)); }

 private:
  // The string of chunk `id`, or null for an id that is not a text.
  std::string* TextOf(int32_t id);

  template <class TSet, size_t Count>
  static const TSet& SetOrEmpty(const std::array<TSet, Count>& sets, int32_t set) {
    static const TSet kEmpty{};
    return set >= 0 && set < static_cast<int32_t>(Count) ? sets[static_cast<size_t>(set)] : kEmpty;
  }

  std::array<std::string, kLastTermId + 1> terms_;  // by id; ids that are no term stay empty
  std::array<TLcfVocabularyShop, kShopSets> shops_;
  std::array<TLcfVocabularyInn, kInnSets> inns_;
};

// --- Switch and variable names -----------------------------------------------------------

// An element that is only its name: a switch's or a variable's.
class TLcfNameItem : public TTableRecord<TLcfNameItem> {
 public:
  explicit TLcfNameItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfNameItem>& Fields();
};

using TLcfSwitchItem = TLcfNameItem;
using TLcfVariableItem = TLcfNameItem;

using TLcfSwitch = TLookupTable<TLcfSwitchItem, kMissingSwitchMessage>;
using TLcfVariable = TLookupTable<TLcfVariableItem, kMissingVariableMessage>;
