// The demo game's database: four heroes and their classes, skills, items, monsters and
// troops, terrain, attributes, conditions, battle animations, the tile set, the battle
// system, the system record and the terms. Each table is a list of rows.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "files/LD_DataBase.h"
#include "tools/demo_chipset.h"
#include "tools/demo_game.h"
#include "tools/demo_game_script.h"

namespace demo::game {

namespace {

// Appends a row to any table that has Append, names it, and returns the new row so the caller can
// fill in the rest. Each Add* function clears its table first, so rows added here take ids in
// table order from 1, and the enums in the header rely on that order.
template <class TTable>
auto& Add(TTable& table, const std::string& name) {
  auto& item = table.Append();
  item.Name = name;
  return item;
}

// Writes one flag per byte into a block and stores the length in the count field that goes with
// it. An empty vector leaves both at zero. For example, {0, 1} gives a count of 2 with only the
// second entry set.
void SetBytes(TBlockData& block, int32_t& count, const std::vector<uint8_t>& bytes) {
  count = static_cast<int32_t>(bytes.size());
  block.Resize(count);
  for (size_t i = 0; i < bytes.size(); ++i) block.Set<uint8_t>(static_cast<int64_t>(i), bytes[i]);
}

// Every tune gets volume 100, tempo 100 and balance 50. Sound below builds effects with the same
// three values.
TLcfMusic Music(const std::string& name) {
  TLcfMusic music;
  music.Name = name;
  music.Volume = 100;
  music.Tempo = 100;
  music.Balance = 50;
  return music;
}

TLcfSound Sound(const std::string& name) {
  TLcfSound sound;
  sound.Name = name;
  sound.Volume = 100;
  sound.Tempo = 100;
  sound.Balance = 50;
  return sound;
}

// --- Heroes and classes -----------------------------------------------------------------

// A parameter's value at level 1 and what each level adds.
struct Growth {
  // A value at level n is base + perLevel * (n - 1), as FillCurves computes.
  int base, perLevel;
};

// One hero and the class made from the same row. The row's position in kHeroes becomes the hero
// id, the class id and the battler set id.
struct HeroRow {
  const char* name;
  const char* title;
  const char* className;
  int sprite;  // index in "Heroes", and in the face sheet
  // Index p of this array fills parameter p of the curves. For example, Alden's {48, 12} gives max
  // HP 48 at level 1 and 96 at level 5.
  std::array<Growth, kCurveParameters> curves;  // max HP, max SP, attack, defence, spirit, agility
  // Slots are weapon, shield, armour, helmet, accessory, in the order FillSystem copies them into
  // the test party. Zero leaves the slot empty.
  std::array<uint16_t, kEquipmentSlots> equipment;
  // Each pair makes the hero learn that skill on reaching that level.
  std::vector<std::pair<int, int>> learning;  // level, skill
};

// Skill ids follow the order of the kSkills rows, so Power Strike is 1 and Detox is 6.
enum Skill : int { kPowerStrike = 1, kCure, kFireSkill, kIceSkill, kThunderSkill, kDetox };

// The row order must match the Hero enum (Alden 1 to Brom 4), because AddHeroes numbers heroes and
// classes by their position here.
const std::vector<HeroRow> kHeroes = {
    {"Alden", "Swordsman", "Swordsman", 0, {{{48, 12}, {6, 2}, {14, 3}, {12, 3}, {6, 1}, {10, 2}}},
     {kShortSword, kBuckler, kLeatherArmour, 0, 0}, {{1, kPowerStrike}, {5, kThunderSkill}}},
    {"Mira", "Mage", "Mage", 1, {{{30, 7}, {24, 6}, {7, 1}, {7, 2}, {16, 4}, {11, 2}}},
     {kOakStaff, 0, kLeatherArmour, 0, 0}, {{1, kFireSkill}, {1, kCure}, {4, kIceSkill}, {7, kThunderSkill}}},
    {"Lark", "Archer", "Archer", 2, {{{38, 9}, {10, 3}, {12, 3}, {9, 2}, {9, 2}, {16, 4}}},
     {kHuntingBow, 0, kLeatherArmour, 0, kLuckyCharm}, {{1, kPowerStrike}, {3, kDetox}}},
    {"Brom", "Knight", "Knight", 3, {{{60, 15}, {4, 1}, {13, 3}, {16, 4}, {5, 1}, {7, 1}}},
     {kLongSword, kBuckler, kLeatherArmour, kIronHelm, 0}, {{1, kPowerStrike}, {6, kCure}}},
};

// Lays out the curves parameter by parameter, each taking kCurveLevels entries in a row. The value
// for parameter p at level L goes to index p * kCurveLevels + L - 1. For example, Mira's SP {24,
// 6} at level 3 stores 24 + 6 * 2 = 36.
void FillCurves(TParameterCurves& curves, const std::array<Growth, kCurveParameters>& growth) {
  for (int p = 0; p < kCurveParameters; ++p)
    for (int level = 1; level <= kCurveLevels; ++level)
      curves[static_cast<size_t>(p * kCurveLevels + level - 1)] =
          static_cast<uint16_t>(growth[static_cast<size_t>(p)].base + growth[static_cast<size_t>(p)].perLevel * (level - 1));
}

// Both a class and its hero are filled from the same row, so each hero starts with its class's
// curves, learning list and commands. battlerSet links to the battler animation set with that id,
// which AddBattlerSets appends in the same hero order.
void FillGrowth(TLcfGrowth& growth, const HeroRow& row, int battlerSet) {
  FillCurves(growth.ParameterCurves, row.curves);
  growth.ExpBase = 25;
  growth.ExpExtra = 20;
  growth.BattlerAnimation = battlerSet;
  // Each learning pair becomes one row of the learning list, in the order the hero row gives them.
  for (const auto& [level, skill] : row.learning) {
    auto& learnt = growth.Learning.Append();
    learnt.Level = level;
    learnt.SkillId = skill;
  }
  // Attack, skill, defend, item: the battle commands 1, 2, 4, 5.
  growth.BattleCommands = {1, 2, 4, 5, 6, 0, 0};
}

// Builds the classes and heroes in step. The counter is both the class id and the battler set id,
// and because each class is appended just before its hero, hero n always has ClassId n.
void AddHeroes(TLctDataBase& db) {
  db.Heroes.Clear();
  db.Classes.Clear();
  int id = 1;
  for (const auto& row : kHeroes) {
    auto& job = Add(db.Classes, row.className);
    FillGrowth(job, row, id);
    auto& hero = Add(db.Heroes, row.name);
    FillGrowth(hero, row, id);
    hero.Title = row.title;
    hero.SpriteFile = "Heroes";
    hero.SpriteIndex = row.sprite;
    hero.FaceFile = "Heroes";
    hero.FaceIndex = row.sprite;
    hero.InitialLevel = 1;
    hero.MaxLevel = 50;
    hero.CriticalEnabled = 1;
    hero.CriticalChance = 30;
    // The hero starts wearing exactly the five item ids of its row.
    hero.InitialEquipment = row.equipment;
    hero.UnarmedAnimation = kHit;
    hero.ClassId = id;
    ++id;
  }
}

// --- Skills and items -----------------------------------------------------------------------

struct SkillRow {
  // The text used below as the skill's name, and in its use message.
  const char* name;
  const char* description;
  int spCost;
  TSkillScope scope;
  // When spiritInfluence is 0, AddSkills gives the skill an attack influence of 2 instead.
  // attribute is a 1-based index into the five attributes that AddAttributes adds, and 0 means
  // none.
  int animation, power, spiritInfluence, attribute;
  // heals sets InflictRemoves, so the skill removes conditions rather than inflicting them. field
  // lets it be used outside battle.
  bool heals, field;
  const char* sound;
};

// The row order gives the ids named in the Skill enum. Warp is appended after these rows as id 7.
const std::vector<SkillRow> kSkills = {
    {"Power Strike", "A heavy blow at one foe.", 3, TSkillScope::OneEnemy, kSlash, 20, 0, 1, false, false, "Attack"},
    {"Cure", "Restores HP of one ally.", 4, TSkillScope::OneAlly, kHeal, 40, 4, 0, true, true, "Heal"},
    {"Fire", "Burns one foe.", 5, TSkillScope::OneEnemy, kFire, 30, 5, 3, false, false, "Magic"},
    {"Ice", "Freezes every foe.", 8, TSkillScope::AllEnemies, kIce, 25, 5, 4, false, false, "Magic"},
    {"Thunder", "Strikes one foe with lightning.", 7, TSkillScope::OneEnemy, kThunder, 40, 6, 5, false, false, "Magic"},
    {"Detox", "Cures poison.", 2, TSkillScope::OneAlly, kHeal, 0, 0, 0, true, true, "Heal"},
};

// Turns each row into a skill that hits HP at a hit rate of 100 and can be used in battle, then
// appends Warp.
void AddSkills(TLctDataBase& db) {
  db.Skills.Clear();
  for (const auto& row : kSkills) {
    auto& skill = Add(db.Skills, row.name);
    skill.Description = row.description;
    // The message begins with a space, for example " casts Fire!".
    skill.UseMessage1 = std::string(" casts ") + row.name + "!";
    skill.SpCost = row.spCost;
    skill.Scope = row.scope;
    skill.Animation = row.animation;
    skill.SoundEffect = Sound(row.sound);
    skill.Power = row.power;
    // Power Strike has spirit influence 0, so it gets attack influence 2. Fire has 5, so it gets
    // 0: a skill leans on attack only when it takes nothing from spirit.
    skill.AttackInfluence = row.spiritInfluence ? 0 : 2;
    skill.SpiritInfluence = row.spiritInfluence;
    skill.Variance = 4;
    skill.HitRate = 100;
    skill.AffectsHp = 1;
    skill.InflictRemoves = row.heals ? 1 : 0;
    skill.UsableOnField = row.field ? 1 : 0;
    skill.UsableInBattle = 1;
    // Five entries, one for each attribute. For example, Fire's attribute 3 sets index 2, which is
    // the third attribute, "Fire". Cure's 0 leaves every entry clear.
    std::vector<uint8_t> attributes(5, 0);
    if (row.attribute) attributes[static_cast<size_t>(row.attribute - 1)] = 1;
    // Detox's conditions {0, 1} mark only the second condition that AddConditions adds, "Poison".
    SetBytes(skill.Attributes, skill.AttributeCount, attributes);
    // Detox removes poison (condition 2).
    if (std::string(row.name) == "Detox") SetBytes(skill.Conditions, skill.ConditionCount, {0, 1});
  }
  // A teleport skill for the menu: the party goes to a destination a script has set.
  auto& warp = Add(db.Skills, "Warp");
  // Warp sets only these fields and keeps the defaults that Append gave the row for everything
  // else.
  warp.Description = "Carries the party to a place it knows.";
  warp.Type = TSkillType::Teleport;
  warp.SpCost = 3;
  warp.Scope = TSkillScope::Self;
  warp.SoundEffect = Sound("Heal");
  warp.UsableOnField = 1;
  // Warp is appended right after the six table rows. The assert ties that position to the id the
  // header shares with the maps.
  static_assert(kWarpSkill == 7, "Warp follows the six skills of the table");
}

struct ItemRow {
  const char* name;
  const char* description;
  TItemKind kind;
  // Items take ids in the order of kItems, which must match the Item enum. For example, Cave Key
  // is row 12.
  int price, attack, defence, spirit, agility, hpPoints, spPoints, animation;
};

const std::vector<ItemRow> kItems = {
    {"Potion", "Restores 50 HP.", TItemKind::Medicine, 20, 0, 0, 0, 0, 50, 0, 0},
    {"Ether", "Restores 20 SP.", TItemKind::Medicine, 60, 0, 0, 0, 0, 0, 20, 0},
    {"Antidote", "Cures poison.", TItemKind::Medicine, 15, 0, 0, 0, 0, 0, 0, 0},
    {"Short Sword", "A light blade.", TItemKind::Weapon, 80, 8, 0, 0, 0, 0, 0, kSlash},
    {"Oak Staff", "Focuses the mind.", TItemKind::Weapon, 60, 4, 0, 5, 0, 0, 0, kHit},
    {"Hunting Bow", "Shoots from afar.", TItemKind::Weapon, 90, 7, 0, 0, 2, 0, 0, kHit},
    {"Long Sword", "A knight's blade.", TItemKind::Weapon, 160, 14, 0, 0, 0, 0, 0, kSlash},
    {"Leather Armour", "Tough hide.", TItemKind::Armour, 70, 0, 6, 0, 0, 0, 0, 0},
    {"Buckler", "A small round shield.", TItemKind::Shield, 50, 0, 4, 0, 0, 0, 0, 0},
    {"Iron Helm", "Guards the head.", TItemKind::Helmet, 90, 0, 5, 0, 0, 0, 0, 0},
    {"Lucky Charm", "Quickens the step.", TItemKind::Accessory, 120, 0, 1, 0, 5, 0, 0, 0},
    {"Cave Key", "Opens the cave's gate.", TItemKind::Ordinary, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Vigor Seed", "Raises attack for good.", TItemKind::Seed, 40, 0, 0, 0, 0, 0, 0, 0},
};

// Each row becomes an item that every hero may use and that can be used on the field.
void AddItems(TLctDataBase& db) {
  db.Items.Clear();
  for (const auto& row : kItems) {
    auto& item = Add(db.Items, row.name);
    item.Description = row.description;
    item.Kind = row.kind;
    item.Price = row.price;
    // Medicine and seeds are used up after one use. Every other kind gets 0.
    item.Uses = row.kind == TItemKind::Medicine || row.kind == TItemKind::Seed ? 1 : 0;
    item.Attack = row.attack;
    item.Defence = row.defence;
    item.Spirit = row.spirit;
    item.Agility = row.agility;
    item.HitRate = 90;
    item.Animation = row.animation;
    item.HpPoints = row.hpPoints;
    item.SpPoints = row.spPoints;
    item.UsableOnField = 1;
    // Only medicine can be used in battle.
    item.UsableInBattle = row.kind == TItemKind::Medicine ? 1 : 0;
    // Every hero may use or wear it.
    SetBytes(item.HeroSet, item.HeroSetCount, std::vector<uint8_t>(kHeroes.size(), 1));
    // As with Detox, {0, 1} marks condition 2, "Poison".
    if (std::string(row.name) == "Antidote") SetBytes(item.ConditionSet, item.ConditionSetCount, {0, 1});
    // Seed rows carry no stats in their rows. The gain is set here instead.
    if (row.kind == TItemKind::Seed) item.AttackGain = 2;
  }
}

// --- Monsters and troops --------------------------------------------------------------------

struct MonsterRow {
  const char* name;
  // drop is an item id, and 0 means the monster drops nothing. AddMonsters gives a chance of 30
  // only when it is non-zero.
  int hp, sp, attack, defence, spirit, agility, exp, gold, drop;
  // Ids from the Skill enum. Each id becomes one more action besides the plain attack.
  std::vector<int> skills;
  bool flying;
};

// The row order gives monster ids 1 to 6, which kTroops refers to by number. For example, 4 is
// Wolf and 6 is Dragon.
const std::vector<MonsterRow> kMonsters = {
    {"Slime", 18, 0, 8, 5, 4, 6, 24, 6, kPotion, {}, false},
    {"Bat", 14, 4, 9, 4, 5, 14, 5, 5, 0, {}, true},
    {"Goblin", 30, 0, 13, 8, 5, 9, 9, 14, kAntidote, {kPowerStrike}, false},
    {"Wolf", 36, 0, 16, 8, 4, 15, 12, 10, kPotion, {}, false},
    {"Skeleton", 48, 10, 18, 14, 8, 8, 20, 25, kEther, {kIceSkill}, false},
    {"Dragon", 400, 80, 30, 22, 20, 12, 300, 500, kLongSword, {kFireSkill, kThunderSkill}, true},
};

// Every monster gets a basic attack rated 50, plus one action rated 40 for each of its listed
// skills. The Dragon, for example, ends up with three actions.
void AddMonsters(TLctDataBase& db) {
  db.Monsters.Clear();
  for (const auto& row : kMonsters) {
    auto& monster = Add(db.Monsters, row.name);
    monster.GraphicFile = row.name;
    monster.MaxHp = row.hp;
    monster.MaxSp = row.sp;
    monster.Attack = row.attack;
    monster.Defence = row.defence;
    monster.Spirit = row.spirit;
    monster.Agility = row.agility;
    monster.Experience = row.exp;
    monster.Gold = row.gold;
    monster.DropItemId = row.drop;
    // Only a monster with an item to drop gets a drop chance.
    monster.DropChance = row.drop ? 30 : 0;
    monster.Flying = row.flying ? 1 : 0;
    auto& attack = monster.Actions.Append();
    attack.Kind = TMonsterActKind::Basic;  // a plain attack
    attack.Rating = 50;
    for (const int skill : row.skills) {
      auto& action = monster.Actions.Append();
      action.Kind = TMonsterActKind::Skill;
      action.SkillId = skill;
      action.Rating = 40;
    }
  }
}

struct TroopRow {
  const char* name;
  // Each member is monster id, x, y. For example, {4, 58, 88} puts a Wolf centred at (58, 88).
  std::vector<std::array<int, 3>> members;  // monster, x, y: the picture's centre
  // Entry i stands for terrain i + 1. Wolf Pack's {0, 1, 0, 0, 0} is met only on terrain 2,
  // Forest. The Dragon's row, all zeros, is met on none of them.
  std::vector<uint8_t> terrain;             // met on terrain 1.. (1 = yes)
};

// Every picture stays left of x 232, where the heroes' ground begins (a front-row hero's
// left edge with the default grid; mirrored in a back attack), and above the windows.
const std::vector<TroopRow> kTroops = {
    {"Slimes", {{1, 120, 110}, {1, 200, 110}}, {1, 1, 0, 0, 0}},
    {"Bat and Goblin", {{2, 80, 70}, {3, 170, 110}}, {1, 1, 1, 0, 0}},
    {"Wolf Pack", {{4, 58, 88}, {4, 168, 88}, {4, 113, 126}}, {0, 1, 0, 0, 0}},
    {"Skeletons", {{5, 100, 105}, {5, 180, 105}}, {0, 0, 1, 0, 0}},
    {"Dragon", {{6, 160, 100}}, {0, 0, 0, 0, 0}},
    {"Battle Test", {{1, 60, 125}, {3, 120, 108}, {2, 180, 68}}, {1, 1, 1, 1, 1}},
};

// The dragon speaks as the battle opens and again on its second turn; once its HP falls
// below half it roars and heals itself, once in a battle (pages may start again every
// turn, so a switch remembers the healing).
void AddDragonPages(TLcfMonGroupItem& troop) {
  using T = TLcfBattleEventTrigger;
  // Pages are created by number, so their order here is the order the pages are numbered.
  auto& opening = troop.Pages.GetOrCreate(1);
  opening.Trigger.Flags = T::kTurn;
  opening.Trigger.TurnA = 0;
  opening.Trigger.TurnB = 0;
  // Clearing the switch when the battle opens lets the healing happen once in every fight, not
  // once per game.
  Script().SetSwitch(kDragonHealed, false).Say("Dragon: Who dares wake me?").Shake(5, 5, 10, true).WriteTo(opening);
  auto& secondTurn = troop.Pages.GetOrCreate(2);
  secondTurn.Trigger.Flags = T::kTurn;
  secondTurn.Trigger.TurnA = 0;
  secondTurn.Trigger.TurnB = 2;
  Script().Say("The dragon's eyes burn.\nIt draws a long, hot breath...").WriteTo(secondTurn);
  auto& wounded = troop.Pages.GetOrCreate(3);
  wounded.Trigger.Flags = T::kMonsterHp;
  // Index 0 is the first and only member of the Dragon troop.
  wounded.Trigger.MonsterIndex = 0;
  wounded.Trigger.MonsterHpMin = 0;
  wounded.Trigger.MonsterHpMax = 49;
  Script()
      .IfSwitch(kDragonHealed, false,
                [](Script& s) {
                  // The whole healing runs only while the switch is off, and it sets the switch
                  // before it ends. A later turn that starts this page again finds the switch on
                  // and does nothing.
                  s.Flash(31, 8, 0, 31, 5, true).PlaySound("Magic").Say("The dragon roars in fury!")
                      .MonsterAnimation(kHeal, 0, true).MonsterHp(0, 150).SetSwitch(kDragonHealed, true)
                      .Say("Its wounds close before your eyes!");
                })
      .WriteTo(wounded);
}

// Appends each troop with its members and terrain flags, then gives the Dragon troop its battle
// pages.
void AddTroops(TLctDataBase& db) {
  db.MonsterGroups.Clear();
  for (const auto& row : kTroops) {
    auto& troop = Add(db.MonsterGroups, row.name);
    for (const auto& [monster, x, y] : row.members) {
      auto& member = troop.Members.Append();
      member.MonsterId = monster;
      member.X = x;
      member.Y = y;
    }
    // The count follows the row's own vector, so each troop stores five terrain flags.
    SetBytes(troop.TerrainSet, troop.TerrainSetCount, row.terrain);
  }
  // This has to run after the loop: ById needs the fifth row, "Dragon", to exist. kDragonBoss is 5
  // in the Troop enum.
  AddDragonPages(db.MonsterGroups.ById(kDragonBoss));
}

// --- Terrain, attributes, conditions --------------------------------------------------------

enum Terrain : int { kGrassland = 1, kForestGround, kCaveGround, kWater, kTownGround, kMarsh };

// The row order must follow the Terrain enum above, Grassland 1 to Marsh 6.
struct TerrainRow {
  const char* name;
  const char* backdrop;
  int encounterRate;
  bool boat, ship, airshipLands;
  // Cast to a byte when it is stored.
  int bushDepth;
};

const std::vector<TerrainRow> kTerrain = {
    {"Grassland", "Grassland", 100, false, false, true, 0},
    {"Forest", "Forest", 150, false, false, false, 1},
    {"Cave", "Cave", 100, false, false, false, 0},
    {"Water", "Grassland", 0, true, true, false, 0},
    {"Town", "Grassland", 0, false, false, false, 0},
    {"Marsh", "Grassland", 0, false, false, false, 1},
};

// Every terrain lets the airship pass. Whether it can land comes from the row.
void AddTerrain(TLctDataBase& db) {
  db.Terrain.Clear();
  for (const auto& row : kTerrain) {
    auto& ground = Add(db.Terrain, row.name);
    ground.BackdropFile = row.backdrop;
    ground.EncounterRate = row.encounterRate;
    ground.BoatPass = row.boat;
    ground.ShipPass = row.ship;
    ground.AirshipPass = 1;
    ground.AirshipLand = row.airshipLands;
    ground.BushDepth = static_cast<uint8_t>(row.bushDepth);
  }
  // The cave's ground is drawn behind its battles from two frames; the motes drift up and left.
  auto& cave = db.Terrain.ById(kCaveGround);
  cave.BackgroundKind = 1;
  cave.FrameAFile = "CaveWall";
  cave.FrameBEnabled = 1;
  cave.FrameBFile = "CaveMotes";
  cave.FrameBScrollX = cave.FrameBScrollY = 1;
  cave.FrameBSpeedX = 2;
  cave.FrameBSpeedY = 2;
  // The meadow's marsh stings every step: the terrain's own damage.
  db.Terrain.ById(kMarsh).Damage = 2;
}

// The five rows get ids 1 to 5 in this order. Skills and AddSkills' five-entry attribute arrays
// refer to them by that position.
void AddAttributes(TLctDataBase& db) {
  struct Row {
    const char* name;
    TAttributeKind kind;
  };
  constexpr TAttributeKind kPhysical = TAttributeKind::Physical, kMagical = TAttributeKind::Magical;
  static const Row kAttributes[] = {
      {"Sword", kPhysical}, {"Arrow", kPhysical}, {"Fire", kMagical}, {"Ice", kMagical}, {"Thunder", kMagical}};
  db.Attributes.Clear();
  for (const auto& row : kAttributes) {
    auto& attribute = Add(db.Attributes, row.name);
    attribute.Kind = row.kind;
    // Damage in percent by resistance rank A (weak) to E (immune).
    attribute.RateA = 200, attribute.RateB = 150, attribute.RateC = 100, attribute.RateD = 50, attribute.RateE = 0;
  }
}

// Condition ids follow this table: 1 Knocked Out, 2 Poison, 3 Sleep, 4 Blind, 5 Silence. Detox,
// Antidote and the lines below refer to them by those numbers.
void AddConditions(TLctDataBase& db) {
  struct Row {
    const char* name;
    int colour, priority;
    uint8_t restriction;  // 0 none, 1 cannot act
    uint8_t persistence;  // kept after battle
    int holdTurns, recovery;
    const char* onHero;
    const char* recovered;
  };
  static const Row kConditions[] = {
      {"Knocked Out", 2, 100, 1, 1, 0, 0, " falls!", " gets up."},
      {"Poison", 4, 50, 0, 1, 0, 0, " is poisoned!", " is no longer poisoned."},
      {"Sleep", 3, 60, 1, 0, 4, 50, " falls asleep!", " wakes up."},
      {"Blind", 5, 40, 0, 0, 5, 30, " is blinded!", " can see again."},
      {"Silence", 6, 40, 0, 0, 5, 30, " is silenced!", " can speak again."},
  };
  db.Conditions.Clear();
  for (const auto& row : kConditions) {
    auto& condition = Add(db.Conditions, row.name);
    condition.Colour = row.colour;
    condition.Priority = row.priority;
    condition.Restriction = row.restriction;
    condition.Persistence = row.persistence;
    condition.HoldTurns = row.holdTurns;
    condition.RecoveryChance = row.recovery;
    condition.RateA = 90, condition.RateB = 70, condition.RateC = 50, condition.RateD = 20, condition.RateE = 0;
    condition.MessageHero = row.onHero;
    // Monsters get the same message as heroes.
    condition.MessageMonster = row.onHero;
    condition.MessageRecovered = row.recovered;
  }
  // Id 2 is Poison in the table above.
  auto& poison = db.Conditions.ById(2);
  poison.HpChangeKind = 0;  // loses HP (mode 1 would heal)
  poison.HpChangePercent = 5;
  poison.HpFieldSteps = 4;
  poison.HpFieldPoints = 2;
  // Id 5 is Silence.
  db.Conditions.ById(5).RestrictsMagic = 1;
}

// --- Battle animations ------------------------------------------------------------------------

struct AnimationRow {
  // Also the sheet file's name.
  const char* name;
  int cells;  // on the sheet, one per frame
  const char* sound;
  std::array<int, 3> flash;  // red, green, blue of the target's flash, 0..31
  uint8_t scope;              // 0 each target, 1 the whole screen
};

// The row order gives the ids of the Animation enum, kSlash 1 to kHeal 6.
const std::vector<AnimationRow> kAnimations = {
    {"Slash", 5, "Attack", {31, 31, 31}, 0}, {"Hit", 5, "Damage", {31, 24, 16}, 0},
    {"Thunder", 5, "Magic", {31, 31, 8}, 1}, {"Ice", 5, "Magic", {16, 24, 31}, 0},
    {"Fire", 10, "Magic", {31, 12, 0}, 0},   {"Heal", 10, "Heal", {12, 31, 16}, 0},
};

// Each frame has one cell that shows the sheet cell of the same number. The cell grows 4 percent
// per frame and fades by frame * 60 / cells, with integer division. For example, Fire has 10
// cells, so its last frame (9) is at zoom 136 and transparency 54. Slash's frame 4 is at 116 and
// 48.
void AddAnimations(TLctDataBase& db) {
  db.BattleAnimations.Clear();
  for (const auto& row : kAnimations) {
    auto& animation = Add(db.BattleAnimations, row.name);
    animation.SheetFile = row.name;
    animation.Scope = row.scope;
    animation.Position = 1;
    for (int frame = 0; frame < row.cells; ++frame) {
      auto& cell = animation.Frames.Append().Cells.Append();
      cell.Visible = 1;
      cell.CellIndex = frame;
      cell.Zoom = 100 + frame * 4;
      cell.Red = cell.Green = cell.Blue = cell.Saturation = 100;
      cell.Transparency = frame * 60 / row.cells;
    }
    // The sound always plays on frame 1.
    auto& sound = animation.Timings.Append();
    sound.Frame = 1;
    sound.Sound = Sound(row.sound);
    auto& flash = animation.Timings.Append();
    // The flash lands halfway through: frame 3 for the five-cell animations and frame 6 for Fire
    // and Heal.
    flash.Frame = row.cells / 2 + 1;
    // A row whose scope is the whole screen (only Thunder) gets flash scope 2. Every other row
    // gets 1.
    flash.FlashScope = static_cast<uint8_t>(row.scope ? 2 : 1);
    flash.FlashRed = row.flash[0];
    flash.FlashGreen = row.flash[1];
    flash.FlashBlue = row.flash[2];
    flash.FlashStrength = 24;
  }
}

// Poses of "Hero1".."Hero4": twelve rows, one per named pose; weapons from "Weapons".
void AddBattlerSets(TLctDataBase& db) {
  // Set ids follow kHeroes, so set n is hero n's and matches the battlerSet that FillGrowth
  // stored.
  db.BattlerAnimationSets.Clear();
  for (size_t hero = 1; hero <= kHeroes.size(); ++hero) {
    auto& set = Add(db.BattlerAnimationSets, kHeroes[hero - 1].name);
    set.Speed = 20;
    for (int pose = 0; pose < 12; ++pose) {
      set.PoseAt(pose).SheetFile = "Hero" + std::to_string(hero);
      set.PoseAt(pose).SheetRow = pose;
    }
    for (int weapon = 0; weapon < 8; ++weapon) {
      // kShortSword - 1 is the Short Sword's index in kItems, and weapon % 4 cycles through the
      // four weapon rows. Slots 0 to 7 are named Short Sword, Oak Staff, Hunting Bow, Long Sword,
      // and then the same four again.
      set.WeaponAt(weapon).Name = kItems[static_cast<size_t>(kShortSword - 1 + weapon % 4)].name;
      set.WeaponAt(weapon).SheetFile = "Weapons";
      set.WeaponAt(weapon).SheetRow = weapon;
    }
  }
}

// How each hero shows the weapons and skills in battle: the short sword steps forward,
// the staff jumps, the bow shoots arrows from where it stands, the long sword runs to
// the monster leaving after-images; skills show the "Skill" pose.
void AddWeaponMotions(TLctDataBase& db) {
  // item is an item id. weaponRow is a row of the "Weapons" sheet. projectileRow is the arrow's
  // sheet row, or -1 when the weapon does not shoot.
  struct Row {
    int item, weaponRow, movement, afterImage, projectileRow;
  };
  static const Row kRows[] = {
      {kShortSword, 0, 1, 0, -1}, {kOakStaff, 3, 2, 0, -1}, {kHuntingBow, 4, 0, 0, 5}, {kLongSword, 0, 3, 1, -1}};
  // This needs the items from AddItems and the skills from AddSkills, which is why BuildDataBase
  // calls it after both.
  for (size_t set = 1; set <= kHeroes.size(); ++set) {
    const int32_t setId = static_cast<int32_t>(set);
    for (const Row& row : kRows) {
      TLcfCBADataItem& data = db.Items.ById(row.item).AnimationData.GetOrCreate(setId);
      data.WeaponAnimationId = row.weaponRow;
      data.Movement = row.movement;
      data.AfterImage = row.afterImage;
      data.Ranged = row.projectileRow >= 0 ? 1 : 0;
      // A weapon that does not shoot has projectileRow -1. It is stored as 0 and flagged as not
      // ranged.
      data.RangedAnimationId = std::max(row.projectileRow, 0);
      data.RangedSpeed = 1;
    }
    // Every skill, Warp included, gets an entry for each set, which holds whatever default values
    // GetOrCreate gives it.
    for (int32_t skill = 1; skill <= db.Skills.Count(); ++skill) db.Skills.ById(skill).AnimationData.GetOrCreate(setId);
  }
}

// --- Tile set ---------------------------------------------------------------------------------

constexpr uint8_t kOpen = 0x0F, kBlocked = 0x00, kStar = 0x1F, kWallLike = 0x20;

// Maps a tile id to its slot in the flag and terrain arrays. For example, kSea 0 → 0, kPond 1000 →
// 1, kDeepSea 2000 → 2, kWaterfall 3050 → 4, kLava 3100 → 5, kTallGrass 4000 → 6, kCaveFloor 4550
// → 17, and the first plain tile, kGrass 5000 → 18. The slots run on from one another with no
// gaps.
int LowerKind(int tile) {
  if (tile < 3000) return tile / 1000;
  if (tile < 4000) return (tile - 3000) / 50 + 3;
  if (tile < 5000) return (tile - 4000) / 50 + 6;
  return tile - 4982;
}

// Starts with every tile open, on Grassland, and then overrides lists of tiles. A tile that is not
// named keeps those defaults.
void AddTileSet(TLctDataBase& db) {
  using namespace demo::tiles;
  db.TileSets.Clear();
  auto& world = Add(db.TileSets, "World");
  world.SheetFile = "World";
  world.WaterAnimation = 0;
  world.AnimationSpeed = 0;
  world.TerrainIds.fill(kGrassland);
  world.LowerFlags.fill(kOpen);
  world.UpperFlags.fill(kOpen);
  // Slot 0 is kNothing, the empty upper tile.
  world.UpperFlags[0] = kStar;
  // A terrain of 0 changes only the passage flags and leaves the tile on Grassland.
  const auto lower = [&](std::initializer_list<int> tiles, uint8_t flags, int terrain) {
    for (const int tile : tiles) {
      world.LowerFlags[static_cast<size_t>(LowerKind(tile))] = flags;
      if (terrain) world.TerrainIds[static_cast<size_t>(LowerKind(tile))] = static_cast<uint16_t>(terrain);
    }
  };
  // Here kWater is the Terrain enum's 4, the water terrain.
  lower({kSea, kPond, kDeepSea, kWaterfall, kLava}, kBlocked, kWater);
  lower({kHills, kRock, kBush, kStump, kWell, kSignpost, kFence, kFencePost, kFlowerBed, kGrave, kHearth, kCounter,
         kTable, kBedHead, kShelf, kChestTile, kVoid, kTreeTrunk},
        kBlocked, 0);
  lower({kTownWall, kRedRoof, kBlueRoof, kHouseWall, kHouseWindow, kStoneWall, kStoneWindow, kCastleWall, kCastleBanner,
         kCaveWall, kCaveTorch},
        kBlocked | kWallLike, 0);
  lower({kForest}, kOpen, kForestGround);
  lower({kTallGrass}, kOpen, kMarsh);
  lower({kCaveFloor, kCaveGround, kCaveMouth}, kOpen, kCaveGround);
  lower({kCobbles, kCobblePlain, kPlanks, kStoneFloor, kRug, kChecker, kCarpet, kWoodFloor}, kOpen, kTownGround);
  lower({kBridgeAcross, kBridgeAlong, kDock, kLadder}, kOpen, kGrassland);
  // Upper slots count from kNothing, so kTreeCrown 10001 is slot 1.
  const auto upper = [&](std::initializer_list<int> tiles, uint8_t flags) {
    for (const int tile : tiles) world.UpperFlags[static_cast<size_t>(tile - kNothing)] = flags;
  };
  upper({kTreeCrown, kPineCrown, kRedEave, kBlueEave, kLampTop, kShopSign, kBanner, kTorch, kFlowerBox}, kStar);
  upper({kChestClosed, kChestOpen, kBarrel, kCrate, kPot, kLampPost, kPlant, kStool}, kBlocked);
}

// --- Battle system, system record, terms ------------------------------------------------------

void AddBattleSystem(TLctDataBase& db) {
  struct Row {
    const char* name;
    int type;
  };
  // The command types run 0 to 5 in the order of the names.
  static const Row kCommands[] = {{"Attack", 0}, {"Skill", 1}, {"Magic", 2}, {"Defend", 3}, {"Item", 4}, {"Escape", 5}};
  auto& battle = db.BattleSystem;
  battle.Commands.Clear();
  for (const auto& row : kCommands) Add(battle.Commands, row.name).Type = row.type;
  battle.BattleType = 0;
  battle.DefeatAction = 0;
  battle.Placement = 1;  // the party stands where the automatic layout puts it
}

// The block holds two bytes per hero id. For example, {kAlden, kMira} gives a count of 2, a 4-byte
// block, and entries 1 and 2.
void SetInitialParty(TLcfSystem& system, const std::vector<uint16_t>& heroes) {
  system.InitialPartyCount = static_cast<int32_t>(heroes.size());
  system.InitialParty.Resize(system.InitialPartyCount * 2);
  for (size_t i = 0; i < heroes.size(); ++i) system.InitialParty.Set<uint16_t>(static_cast<int64_t>(i), heroes[i]);
}

// Fills the system record field by field. Assets are named by file, and the initial party is Alden
// and Mira.
void FillSystem(TLctDataBase& db) {
  auto& system = db.System;
  system.BoatSpriteFile = system.ShipSpriteFile = system.AirshipSpriteFile = "Vehicles";
  system.BoatSpriteIndex = 0;
  system.ShipSpriteIndex = 1;
  system.AirshipSpriteIndex = 2;
  system.TitleFile = "Title";
  system.GameOverFile = "GameOver";
  system.SystemFile = "Blue";
  system.System2File = "Battle";
  system.FrameFile = "Gilded";
  system.ShowFrame = 0;
  system.Font = 0;
  SetInitialParty(system, {kAlden, kMira});
  system.TitleMusic = Music("Title");
  system.BattleMusic = Music("Battle");
  system.VictoryMusic = Music("Victory");
  system.InnMusic = Music("Inn");
  system.BoatMusic = system.ShipMusic = system.AirshipMusic = Music("Field");
  system.GameOverMusic = Music("Dungeon");
  system.CursorSound = Sound("Cursor");
  system.DecisionSound = Sound("Decision");
  system.CancelSound = Sound("Cancel");
  system.BuzzerSound = Sound("Buzzer");
  system.BattleStartSound = Sound("BattleStart");
  system.EscapeSound = Sound("Escape");
  system.MonsterAttackSound = Sound("Attack");
  system.MonsterDamageSound = Sound("Damage");
  system.HeroDamageSound = Sound("Damage");
  system.EvadeSound = Sound("Miss");
  system.MonsterDefeatSound = Sound("Collapse");
  system.ItemSound = Sound("Item");
  // Fades on teleports, mosaic into battle, fades out of it.
  system.TeleportErase = 0;
  system.TeleportShow = 0;
  system.BattleStartErase = 8;
  system.BattleStartShow = 0;
  system.BattleEndErase = 0;
  system.BattleEndShow = 0;
  system.TestBackdrop = "Grassland";
  // The whole main menu: items, skills, equipment, save, status, row, order, wait mode.
  const std::vector<uint16_t> menu{1, 2, 3, 4, 5, 6, 7, 8};
  system.MenuCommandCount = static_cast<int32_t>(menu.size());
  system.MenuCommands.Resize(system.MenuCommandCount * 2);
  for (size_t i = 0; i < menu.size(); ++i) system.MenuCommands.Set<uint16_t>(static_cast<int64_t>(i), menu[i]);
  system.TestParty.Clear();
  // The test party holds every hero at level 5, wearing the equipment from its hero row.
  for (size_t i = 0; i < kHeroes.size(); ++i) {
    auto& member = system.TestParty.Append();
    member.HeroId = static_cast<int32_t>(i + 1);
    member.Level = 5;
    member.Weapon = kHeroes[i].equipment[0];
    member.Shield = kHeroes[i].equipment[1];
    member.Armour = kHeroes[i].equipment[2];
    member.Helmet = kHeroes[i].equipment[3];
    member.Accessory = kHeroes[i].equipment[4];
  }
}

// Sets each listed term, then the texts for each shop and inn set. Each shop and inn set starts
// from the same texts.
void FillTerms(TLcfVocabulary& terms) {
  static const std::pair<TTerm, const char*> kTerms[] = {
      {tmSurpriseAttack, "You attack first!"}, {tmEscapeFailure, "You could not escape!"},
      {tmVictory, "Victory!"}, {tmDefeat, "The party has fallen..."},
      {tmExpReceived, " experience gained."}, {tmGoldReceivedBefore, "Found "},
      {tmGoldReceivedAfter, "!"}, {tmItemReceived, " found!"},
      {tmAttacking, " attacks!"}, {tmCriticalHitA, " lands a critical hit!"},
      {tmCriticalHitB, "A critical hit!"}, {tmDefending, " defends."},
      {tmObserving, " watches."}, {tmChargingUp, " gathers power."},
      {tmSelfDestruct, " explodes!"}, {tmMonsterEscape, " runs away."},
      {tmMonsterTransform, " changes shape!"}, {tmMonsterDamaged, " takes "},
      {tmMonsterUndamaged, " is unhurt."}, {tmHeroDamaged, " takes "},
      {tmHeroUndamaged, " is unhurt."}, {tmSkillFailureA, " resists."},
      {tmSkillFailureB, " is unaffected."}, {tmSkillFailureC, "Nothing happens."},
      {tmEvaded, " dodges!"}, {tmItemUsed, " uses "},
      {tmHpRestored, " HP restored."}, {tmParameterRaised, " rises by "},
      {tmParameterLowered, " falls by "}, {tmAbsorbA, " drains "},
      {tmAbsorbB, " drains "}, {tmResistanceRaised, " resists better."},
      {tmResistanceLowered, " resists worse."}, {tmLevelUp, " reached!"},
      {tmSkillLearnt, " learnt!"}, {tmBattleStart, "Monsters appear!"},
      {tmMiss, "Miss!"}, {tmNumberHeld, "Held"},
      {tmNumberEquipped, "Worn"}, {tmCurrency, "G"},
      {tmCommandFight, "Fight"}, {tmCommandAutoBattle, "Auto"},
      {tmCommandEscape, "Run"}, {tmCommandAttack, "Attack"},
      {tmCommandDefend, "Defend"}, {tmCommandItem, "Items"},
      {tmCommandSkill, "Skills"}, {tmCommandEquipment, "Equip"},
      {tmCommandSave, "Save"}, {tmCommandQuit, "End"},
      {tmNewGame, "New Game"}, {tmContinue, "Continue"},
      {tmShutDown, "Quit"}, {tmCommandStatus, "Status"},
      {tmCommandRow, "Row"}, {tmCommandOrder, "Order"},
      {tmWaitOn, "Wait On"}, {tmWaitOff, "Wait Off"},
      {tmLevel, "Level"}, {tmHp, "HP"},
      {tmSp, "SP"}, {tmNormalCondition, "Normal"},
      {tmExpShort, "E"}, {tmLevelShort, "Lv"},
      {tmHpShort, "HP"}, {tmSpShort, "SP"},
      {tmSpCost, "SP"}, {tmAttack, "Attack"},
      {tmDefence, "Defence"}, {tmSpirit, "Spirit"},
      {tmAgility, "Agility"}, {tmWeapon, "Weapon"},
      {tmShield, "Shield"}, {tmArmour, "Armour"},
      {tmHelmet, "Helmet"}, {tmAccessory, "Accessory"},
      {tmSavePrompt, "Save to which file?"}, {tmLoadPrompt, "Load which file?"},
      {tmFile, "File"}, {tmQuitQuestion, "End the game?"},
      {tmYes, "Yes"}, {tmNo, "No"},
  };
  // A term that is not listed keeps whatever text the vocabulary already holds.
  for (const auto& [term, text] : kTerms) terms.Term(term) = text;
  static const std::array<const char*, stCount> kShop = {
      "Welcome!", "Anything else?", "Buy", "Sell", "Leave", "What would you like?",
      "How many?", "Thank you!", "What will you sell?", "How many?", "Sold!",
  };
  // Each shop set gets the same texts first. Only set 1 is changed afterwards.
  for (int set = 0; set < TLcfVocabulary::kShopSets; ++set)
    for (size_t i = 0; i < kShop.size(); ++i) terms.Shop(set).Texts[i] = kShop[i];
  // The armourer speaks with the second set.
  terms.Shop(1).Texts[stGreeting] = "Arms and armour.";
  terms.Shop(1).Texts[stWhatToBuy] = "Which piece?";
  static const std::array<const char*, itCount> kInn = {"One night is ", ".", "Will you stay?", "Stay", "Leave"};
  for (int set = 0; set < TLcfVocabulary::kInnSets; ++set)
    for (size_t i = 0; i < kInn.size(); ++i) terms.Inn(set).Texts[i] = kInn[i];
}

// The names take ids in table order, so they must stay in step with the Switch and Variable enums.
// For example, "Dragon Healed" must stay eleventh.
void AddNames(TLctDataBase& db) {
  static const char* kSwitches[] = {"Intro Done", "Chest Opened", "Lever Pulled", "Dragon Defeated", "Clock Running", "Key Found",
                                     "Hollow Chest Opened", "Shrine Blessed", "Meadow Chest Opened", "Purse Found",
                                     "Dragon Healed", "Warped Home"};
  static const char* kVariables[] = {"Guess", "Secret Number", "Tries", "Clock Minutes"};
  db.Switches.Clear();
  for (const char* name : kSwitches) Add(db.Switches, name);
  db.Variables.Clear();
  for (const char* name : kVariables) Add(db.Variables, name);
}

// Event ids follow the order they are added here: 1 Clock, 2 Restore Party, 3 Town Notice, as in
// the CommonEvent enum.
void AddCommonEvents(TLctDataBase& db) {
  db.CommonEvents.Clear();
  // A clock: a minute passes every six seconds while the switch is on.
  auto& clock = Add(db.CommonEvents, "Clock");
  // Runs alongside the map, and only while switch kClockRunning is on.
  clock.Trigger = TLcfCommonEventItem::kTriggerParallel;
  clock.UseSwitch = 1;
  clock.SwitchId = kClockRunning;
  Script().Wait(60).Variable(kClockMinutes, 1, 1).WriteTo(clock);
  auto& restore = Add(db.CommonEvents, "Restore Party");
  // Runs only when another event calls it.
  restore.Trigger = TLcfCommonEventItem::kTriggerCalled;
  Script().PlaySound("Heal").Flash(12, 31, 16, 20, 5, true).RecoverAll().Say("Your party feels refreshed.").WriteTo(restore);
  // The notice board's text, called from its event: what it says follows the story.
  auto& notice = Add(db.CommonEvents, "Town Notice");
  // The 4 in \V[4] further down is the id of kClockMinutes.
  notice.Trigger = TLcfCommonEventItem::kTriggerCalled;
  Script()
      .IfSwitch(kDragonDefeated, true, [](Script& s) { s.Say("NOTICE: The dragon is slain!\nA feast at the inn tonight."); },
                [](Script& s) { s.Say("NOTICE: Beware the dragon\nsleeping in the Old Cave."); })
      .Say("The town clock shows\n\\V[4] minutes past the hour.")
      .WriteTo(notice);
}

}  // namespace

// Rebuilds the whole database from empty. The order of the calls matters: AddTroops needs its own
// rows before it adds the Dragon pages, and AddWeaponMotions needs the items and skills already in
// place. Because every step clears its table before appending, the ids line up with the header's
// enums.
void BuildDataBase(TLctDataBase& db) {
  db.Reset();
  AddHeroes(db);
  AddSkills(db);
  AddItems(db);
  AddMonsters(db);
  AddTroops(db);
  AddTerrain(db);
  AddAttributes(db);
  AddConditions(db);
  AddAnimations(db);
  AddTileSet(db);
  AddBattleSystem(db);
  AddBattlerSets(db);
  AddWeaponMotions(db);
  FillSystem(db);
  FillTerms(db.Terms);
  AddNames(db);
  AddCommonEvents(db);
}

}  // namespace demo::game
