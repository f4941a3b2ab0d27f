/*
 * Keeps the battle state of the monsters. Each TLcfgMonsterItem reads its database record through
 * MonsterId, is set up by Start or changed by Transform, and counts its effects down each frame.
 * Each turn it picks an action from the record's weighted action list and turns it into Action
 * with a target. TLcfgMonster builds the troop from a troop record: which members appear, where
 * they stand and their starting gauges by battle condition. It also answers troop-wide counts.
 * SetUpTroop sets each monster's world, services and troop before calling Start, which reads the
 * world and loads pictures through the services.
 */
#include "party/LGD_Monster.h"

#include <algorithm>
#include <vector>

#include "files/LD_DataBase.h"
#include "graphics/VesperDraw.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Error.h"

namespace {

// The lowest Y a monster's centre may take, less half its picture height.
constexpr int32_t kLowestCentre = 230;
constexpr int32_t kFarthestPlace = 1 << 16;
// Together with the next constant: after the first present member, each randomly appearing member
// stays when Random(15) < 9.
constexpr int32_t kRandomAppearanceDraw = 15;
constexpr int32_t kRandomAppearanceKeeps = 9;
// The starting gauge of present monsters in a normal battle without first strike.
constexpr int32_t kHalfGauge = 150000;
// Only actions rated within this margin of the best action keep a share of the draw.
constexpr int32_t kWithinBest = 10;
constexpr int32_t kOneAllyTries = 100;
constexpr int32_t kHeroDraws = 1000;

// Conditions of the entries of the record's action list.
enum TActCondition : uint8_t {
  acAlways = 0,
  acSwitch = 1,
  acTurn = 2,
  acMonstersAlive = 3,
  acOwnHp = 4,
  acOwnSp = 5,
  acPartyLevel = 6,
  acPartyExhaustion = 7,
};
// Basic actions aimed at heroes.
constexpr uint8_t kAttack = 0, kDoubleAttack = 1, kSelfDestruct = 5;

bool Within(int64_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

const TLcfMonsterItem& EmptyMonster() {
  // A default record returned for unknown ids, so Record always yields a reference.
  static const TLcfMonsterItem kEmpty;
  return kEmpty;
}

}  // namespace

// --- One monster --------------------------------------------------------------------------

const TLcfMonsterItem& TLcfgMonsterItem::Record() const {
  const TLcfMonsterItem* monster = World().dataBase.Monsters.Find(MonsterId);
  return monster ? *monster : EmptyMonster();
}

// At least 1, because the HP percent in Weight divides by it.
int32_t TLcfgMonsterItem::MaxHp() const { return std::max(1, Record().MaxHp); }

int32_t TLcfgMonsterItem::CriticalChance() const {
  const TLcfMonsterItem& record = Record();
  // A chance of 4 gives 100 / 4 = 25; a disabled or nonpositive chance gives 0.
  return record.CriticalEnabled != 0 && record.CriticalChance > 0 ? 100 / record.CriticalChance : 0;
}

void TLcfgMonsterItem::LoadPictures() {
  // Without services or a loader, the pictures stay as they are.
  if (!services_ || !services_->loadPicture) return;
  services_->loadPicture(Picture, Record().GraphicFile, Record().Hue, false);
  services_->loadPicture(MirroredPicture, Record().GraphicFile, Record().Hue, true);
}

void TLcfgMonsterItem::Start(int32_t monsterId) {
  // MonsterId is set after ResetUnit and before MaxHp and MaxSp read the record, so HP and SP come
  // from the new monster.
  ResetUnit();
  MonsterId = monsterId;
  BlinkFrames = CollapseFrames = VanishFrames = 0;
  FlashRed = FlashGreen = FlashBlue = 100;
  AnimCounter = World().Random(64);
  Hp = MaxHp();
  Sp = MaxSp();
  LoadPictures();
}

// A monster the database lacks is no form to take: the monster stays as it is.
void TLcfgMonsterItem::Transform(int32_t monsterId) {
  if (!World().dataBase.Monsters.Find(monsterId)) return;
  MonsterId = monsterId;
  // HP is kept but cut to the new maximum, while SP is raised to the new maximum.
  Hp = std::min(Hp, MaxHp());
  Sp = std::max(Sp, MaxSp());
  LoadPictures();
  StartColourFlash(31, 31, 31, 31, 20);
}

void TLcfgMonsterItem::StepFrame() {
  StepFlashAndShake();
  BlinkFrames = std::max(0, BlinkFrames - 1);
  CollapseFrames = std::max(0, CollapseFrames - 1);
  VanishFrames = std::max(0, VanishFrames - 1);
  // The popup counter falls by 4 each frame and stops at 0.
  PopupCounter = std::max(0, PopupCounter - 4);
  ++AnimCounter;
}

// --- Choosing an action -------------------------------------------------------------------

int32_t TLcfgMonsterItem::Weight(const TLcfMonsterActItem& act) const {
  // Without a party, every party-based condition fails and the action weighs 0.
  const TLcfgPartyInfo* party = World().party;
  const int32_t a = act.ConditionA, b = act.ConditionB;
  bool holds = false;
  switch (act.ConditionKind) {
    case acAlways: holds = true; break;
    case acSwitch: holds = World().getSwitch && World().getSwitch(act.ConditionSwitchId); break;
    case acTurn: holds = party && party->TurnMatches(a, b); break;
    case acMonstersAlive: holds = troop_ && Within(troop_->AliveCount(), a, b); break;
    // The bounds are inclusive. For example, Hp 30 of MaxHp 120 is 25 percent, so the condition
    // holds for a = 0, b = 50.
    case acOwnHp: holds = Within(int64_t{Hp} * 100 / MaxHp(), a, b); break;
    // A monster without SP counts as having none left.
    case acOwnSp: holds = Within(MaxSp() > 0 ? int64_t{Sp} * 100 / MaxSp() : 0, a, b); break;
    case acPartyLevel: holds = party && Within(party->AverageLevel(), a, b); break;
    case acPartyExhaustion: holds = party && Within(party->PartyExhaustion(), a, b); break;
    default: break;
  }
  if (!holds) return 0;
  // A skill the monster cannot use weighs 0 even when its condition holds.
  if (act.Kind == TMonsterActKind::Skill && !CanUseSkill(act.SkillId)) return 0;
  return std::max(0, act.Rating);
}

bool TLcfgMonsterItem::HasSkillTarget(const TLcfMonsterActItem& act) const {
  const TLcfSkillItem* skill = World().dataBase.Skills.Find(act.SkillId);
  // Non-skill actions, missing skills and non-normal skills always count as having a target.
  if (act.Kind != TMonsterActKind::Skill || !skill || !skill->IsNormal()) return true;
  if (skill->Scope == TSkillScope::Self) return IsValidSkillTarget(*skill);
  // Scopes aimed at heroes also count as having a target; only the ally scopes need a valid
  // monster in the troop.
  if (skill->Scope != TSkillScope::OneAlly && skill->Scope != TSkillScope::AllAllies) return true;
  for (int32_t i = 0; troop_ && i < troop_->Count(); ++i) {
    if (troop_->ItemAt(i)->IsValidSkillTarget(*skill)) return true;
  }
  return false;
}

void TLcfgMonsterItem::AimAtRandomHero() {
  const TLcfgPartyInfo* party = World().party;
  if (!party) return;
  // With no living hero, the target set by Action.Reset is left as it is.
  bool anyAlive = false;
  for (int32_t slot = 0; slot < party->MemberCount; ++slot) {
    const TLcfgPlayerItem* hero = party->MemberAt(slot);
    anyAlive = anyAlive || (hero && hero->Alive());
  }
  if (!anyAlive) return;
  // Drawn until a living hero comes up; a random source that never gives one (a broken
  // or scripted source) ends with the first living hero rather than a hang.
  for (int32_t draw = 0; draw < kHeroDraws; ++draw) {
    const int32_t slot = World().Random(party->MemberCount);
    const TLcfgPlayerItem* hero = party->MemberAt(slot);
    if (hero && hero->Alive()) {
      Action.TargetKind = TLcfgUnitActItem::atOneHero;
      Action.TargetIndex = slot;
      return;
    }
  }
  // Fallback after the draws: the first living hero by slot.
  for (int32_t slot = 0; slot < party->MemberCount; ++slot) {
    const TLcfgPlayerItem* hero = party->MemberAt(slot);
    if (hero && hero->Alive()) {
      Action.TargetKind = TLcfgUnitActItem::atOneHero;
      Action.TargetIndex = slot;
      return;
    }
  }
}

// Basic actions 0 and 1 aim at a random hero and 5 at all heroes; any other basic action keeps the
// reset target.
void TLcfgMonsterItem::Apply(const TLcfMonsterActItem& act) {
  if (act.Kind == TMonsterActKind::Basic) {
    Action.Kind = TLcfgUnitActItem::akBasic;
    Action.BasicKind = act.BasicAction;
    if (act.BasicAction == kAttack || act.BasicAction == kDoubleAttack) AimAtRandomHero();
    if (act.BasicAction == kSelfDestruct) Action.TargetKind = TLcfgUnitActItem::atAllHeroes;
  } else if (act.Kind == TMonsterActKind::Skill) {
    Action.Kind = TLcfgUnitActItem::akSkill;
    Action.SkillId = act.SkillId;
    const TLcfSkillItem* skill = World().dataBase.Skills.Find(act.SkillId);
    // A skill missing from the database is aimed as if at one enemy.
    const TSkillScope scope = skill ? skill->Scope : TSkillScope::OneEnemy;
    switch (scope) {
      case TSkillScope::OneEnemy: AimAtRandomHero(); break;
      case TSkillScope::AllEnemies: Action.TargetKind = TLcfgUnitActItem::atAllHeroes; break;
      case TSkillScope::Self:
        Action.TargetKind = TLcfgUnitActItem::atOneMonster;
        // A troop position is Index less one, the inverse of the position + 1 used by MonsterAt.
        Action.TargetIndex = Index - 1;
        break;
      case TSkillScope::OneAlly:
        // Up to 100 random positions are tried; if none is a valid target, the reset target stays.
        for (int32_t tries = 0; skill && troop_ && troop_->Count() > 0 && tries < kOneAllyTries; ++tries) {
          const int32_t position = World().Random(troop_->Count());
          if (troop_->ItemAt(position)->IsValidSkillTarget(*skill)) {
            Action.TargetKind = TLcfgUnitActItem::atOneMonster;
            Action.TargetIndex = position;
            break;
          }
        }
        break;
      // Every other scope aims at all monsters.
      default: Action.TargetKind = TLcfgUnitActItem::atAllMonsters; break;
    }
  } else if (act.Kind == TMonsterActKind::Transformation) {
    Action.Kind = TLcfgUnitActItem::akTransform;
    Action.TransformId = act.TransformInto;
  }
  if (act.SwitchOn) Action.SwitchOnId = act.SwitchOnId;
  if (act.SwitchOff) Action.SwitchOffId = act.SwitchOffId;
}

void TLcfgMonsterItem::ChooseAction() {
  // Reset first, so a monster that cannot act or finds no action keeps no stale action.
  Action.Reset();
  if (!CanAct()) return;
  if (AttacksAtRandom() || Charged) {
    Action.Kind = TLcfgUnitActItem::akBasic;
    Action.BasicKind = kAttack;
    AimAtRandomHero();
    return;
  }
  if (AttacksAlliesAtRandom()) {
    Action.Kind = TLcfgUnitActItem::akBasic;
    Action.BasicKind = kAttack;
    Action.TargetKind = TLcfgUnitActItem::atOneMonster;
    // The target may be any member of the troop, including the monster itself; without a troop it
    // is position 0.
    Action.TargetIndex = troop_ ? World().Random(troop_->Count()) : 0;
    return;
  }
  const TCatalogOf<TLcfMonsterActItem>& acts = Record().Actions;
  std::vector<int32_t> weights;
  for (int32_t i = 0; i < acts.Count(); ++i) weights.push_back(Weight(*acts.ItemAt(i)));
  const int32_t best = weights.empty() ? 0 : *std::max_element(weights.begin(), weights.end());
  // When every action weighs 0, no action is chosen.
  if (best == 0) return;
  int64_t total = 0;
  for (int32_t i = 0; i < acts.Count(); ++i) {
    int32_t& weight = weights[static_cast<size_t>(i)];
    // Each positive weight is lowered by its distance from the best. With best 25, a weight of 25
    // becomes 10, 20 becomes 5, and 10 becomes 0; weights already 0 stay 0.
    if (weight > 0) weight = static_cast<int32_t>(std::max<int64_t>(0, int64_t{weight} + kWithinBest - best));
    // This runs after the margin step, so an action without a target drops out of the draw but
    // still counted towards the best.
    if (!HasSkillTarget(*acts.ItemAt(i))) weight = 0;
    total += weight;
  }
  if (total <= 0) return;
  int64_t draw = World().Random(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
  for (int32_t i = 0; i < acts.Count(); ++i) {
    // Walks the running total. With weights 0, 5 and 10 and a draw of 3, the draw goes 3, then -2,
    // so action 1 is applied.
    draw -= weights[static_cast<size_t>(i)];
    if (draw < 0) {
      Apply(*acts.ItemAt(i));
      return;
    }
  }
}

// --- The troop ----------------------------------------------------------------------------

void TLcfgMonster::SetUpTroop(int32_t troopId, TBattleCondition& condition, bool firstStrike) {
  const TLcfMonGroupItem& troop = world_.dataBase.MonsterGroups.ById(troopId);
  // The old members are cleared, and the new ones take ids from 1 in troop order.
  Clear();
  TroopId = troopId;
  bool anyPresent = false;
  for (int32_t i = 0; i < troop.Members.Count(); ++i) {
    const TLcfMonGroupMonsterItem& member = *troop.Members.ItemAt(i);
    TLcfgMonsterItem& monster = GetOrCreate(i + 1);
    // World, services and troop are attached before Start, which reads them.
    monster.Attach(&world_);
    monster.services_ = &services_;
    monster.troop_ = this;
    monster.Start(member.MonsterId);
    monster.Present = member.Hidden ? 0 : 1;
    // The first present member is always kept; only later members are subject to the random
    // appearance draw.
    if (monster.Present && anyPresent && troop.AppearRandomly) {
      monster.Present = world_.Random(kRandomAppearanceDraw) < kRandomAppearanceKeeps ? 1 : 0;
    }
    anyPresent = anyPresent || monster.Present;
  }
  int32_t present = 0;
  for (int32_t i = 0; i < Count(); ++i) present += ItemAt(i)->Present;
  const bool automatic = troop.AutoAlign != 0;
  const int32_t partySize = world_.party ? world_.party->MemberCount : 0;
  // Surround needs automatic alignment and at least 2 heroes, else it falls back to initiative.
  // Pincer needs automatic alignment and at least 2 present monsters, else it becomes a back
  // attack.
  if (condition == bcSurround && (!automatic || partySize < 2)) condition = bcInitiative;
  if (condition == bcPincer && (!automatic || present < 2)) condition = bcBackAttack;
  const bool placeAutomatically = automatic || condition == bcSurround || condition == bcPincer;
  int32_t presentIndex = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TLcfgMonsterItem& monster = *ItemAt(i);
    // Present monsters get consecutive indices among the present ones; hidden ones keep their
    // troop position and are placed among the whole troop.
    const int32_t index = monster.Present ? presentIndex++ : i;
    Place(monster, *troop.Members.ItemAt(i), index, monster.Present ? present : Count(), placeAutomatically, condition);
    if (!monster.Present) {
      monster.Gauge = 0;
    } else if (condition == bcInitiative || condition == bcSurround) {
      monster.Gauge = 0;
    } else if (condition == bcBackAttack || condition == bcPincer) {
      monster.Gauge = TLcfgUnitItem::kMaxGauge;
    } else {
      monster.Gauge = firstStrike ? 0 : kHalfGauge;
    }
  }
}

void TLcfgMonster::Place(TLcfgMonsterItem& monster, const TLcfMonGroupMonsterItem& member, int32_t index,
                         int32_t count, bool automatic, TBattleCondition condition) {
  const int32_t width = monster.Picture.Width(), height = monster.Picture.Height();
  if (automatic && services_.autoPlace) {
    const TMonsterPlace place = services_.autoPlace(width, height, index, count);
    monster.X = place.x;
    monster.Y = place.y;
  } else {
    // A place far off any screen is held where drawing it cannot overflow.
    const int32_t x = std::clamp(member.X, -kFarthestPlace, kFarthestPlace);
    // A back attack mirrors the record's X across the screen width.
    monster.X = condition == bcBackAttack ? TVesperDraw::kScreenWidth - x : x;
    monster.Y = member.Y;
  }
  // A picture taller than the screen keeps its top at the top rather than inverting the range.
  monster.Y = std::max(height / 2, std::min(monster.Y, kLowestCentre - height / 2));
  monster.HomeX = monster.X;
  monster.HomeY = monster.Y;
}

TLcfgMonsterItem& TLcfgMonster::MonsterAt(int32_t position) const {
  // Ids are position + 1, and the INT32_MAX test keeps that addition from overflowing. A missing
  // monster throws EGameError.
  TLcfgMonsterItem* monster = position < 0 || position >= INT32_MAX ? nullptr : Find(position + 1);
  if (!monster) throw EGameError(kMissingMonsterMessage);
  return *monster;
}

int32_t TLcfgMonster::AliveCount() const {
  int32_t alive = 0;
  for (int32_t i = 0; i < Count(); ++i) alive += ItemAt(i)->Alive() ? 1 : 0;
  return alive;
}

// An empty troop averages 1 rather than dividing by zero.
int32_t TLcfgMonster::AverageAgility() const {
  int64_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) sum += ItemAt(i)->Agility();
  // An average of 0, such as when all agility is 0, also yields 1.
  const int64_t average = Count() > 0 ? sum / Count() : 0;
  return average == 0 ? 1 : static_cast<int32_t>(average);
}

void TLcfgMonster::ResetTurns() {
  // Clears each monster's turn count.
  for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->OwnTurns = 0;
}

void TLcfgMonster::StepFrame() {
  // Advances each monster's per-frame counters, hidden monsters included.
  for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->StepFrame();
}
