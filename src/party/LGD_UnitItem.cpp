/*
 * Carries out the battler rules that heroes and monsters share: conditions kept as one 16-bit turn
 * counter per condition id, effective parameters built from base values, modifiers and held
 * conditions, HP and SP changes with their popups, colour flash and shake state, attribute shifts
 * and skill usability. Held conditions are visited through ForEachHeld in ascending id order, each
 * matched to its database record by ConditionRecord, so most rules read the same list. Base
 * values, maxima, weapon and armour rules and IsHero come from the subclass's overrides. While
 * World().InBattle() holds, adding or removing a condition also resets or re-chooses the pending
 * Action.
 */
#include "party/LGD_UnitItem.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "files/LD_DataBase.h"
#include "graphics/Shake.h"

namespace {

constexpr int32_t kMaxEffective = 9999;
constexpr int32_t kSealNone = 11;
constexpr int32_t kHalves = 0;
constexpr int32_t kDoubles = 1;
// A condition's HP and SP mode, on the field and in battle alike.
constexpr int32_t kFieldHeals = 1;
constexpr int32_t kFieldHurts = 0;
constexpr int32_t kPopupHealColour = 9;
constexpr int32_t kPopupDamageColour = 0;
constexpr int32_t kFirstModifiedParameter = 2;  // attack; 3 defence, 4 spirit, 5 agility

// The rule of a battle turn counter, shared with the party's.
bool TurnRule(int32_t turn, int32_t a, int32_t b) {
  // With a == 0 only turn b matches; otherwise turn b and every a-th turn after it, e.g. a = 3, b
  // = 2 matches turns 2, 5, 8.
  if (a == 0) return turn == b;
  return turn >= b && turn % a == b % a;
}

}  // namespace

void TLcfgUnitItem::ResetUnit() {
  Present = 1;
  Action.Reset();
  Hp = Sp = 0;
  AttackMod = DefenceMod = SpiritMod = AgilityMod = 0;
  AttributeShifts.clear();
  ConditionCount = 0;
  Conditions.Resize(0);
  Charged = 0;
  Gauge = Facing = AnimCounter = 0;
  Motion = 0;
  X = Y = HomeX = HomeY = TargetX = TargetY = 0;
  RequestedRow = Row = 0;
  PopupCounter = PopupValue = PopupColour = 0;
  FlashRed = FlashGreen = FlashBlue = 0;
  FlashLevel = 0;
  FlashFrames = 0;
  ShakePower = ShakeSpeed = ShakeFrames = ShakeX = 0;
  OwnTurns = 0;
  Animating = ActingState = SavedMotion = 0;
  TopConditions.fill(0);
}

void TLcfgUnitItem::StartColourFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashLevel = level;
  FlashFrames = std::max(frames, 0);
}

void TLcfgUnitItem::StartShake(int32_t power, int32_t speed, int32_t frames) {
  ShakePower = power;
  ShakeSpeed = speed;
  ShakeFrames = std::max(frames, 0);
}

// The level falls by level / (frames left + 1): a flash with no frames left is gone.
void TLcfgUnitItem::StepFlashAndShake() {
  // The decay is linear to zero: level 30 with 2 frames left gives 20, then 10, then 0.
  FlashLevel -= FlashLevel / (FlashFrames + 1);
  if (FlashFrames > 0) --FlashFrames;
  if (ShakeFrames > 0) --ShakeFrames;
  ShakeX = NextShakeOffset(ShakePower, ShakeSpeed, ShakeFrames, ShakeX);
}

// --- Conditions ---------------------------------------------------------------------------

const TLcfStatusItem* TLcfgUnitItem::ConditionRecord(int32_t conditionId) const {
  // Ids beyond what a table may hold would size the turn list by a hostile number.
  if (conditionId < 1 || conditionId > TLctDataBase::kMaxTableElements) return nullptr;
  return World().dataBase.Conditions.Find(conditionId);
}

int32_t TLcfgUnitItem::ConditionSlots() const {
  return static_cast<int32_t>(Conditions.ClampCount<uint16_t>(ConditionCount));
}

int32_t TLcfgUnitItem::ConditionTurns(int32_t conditionId) const {
  // Ids past the stored slots read as 0 turns, i.e. not held.
  if (conditionId < 1 || conditionId > ConditionSlots()) return 0;
  return Conditions.Get<uint16_t>(conditionId - 1);
}

void TLcfgUnitItem::SetTurns(int32_t conditionId, int32_t turns) {
  // A zero beyond the list needs no growth; a nonzero one grows it to at least the database's
  // condition count, zeroing new slots. E.g. 3 slots, 10 conditions, id 5 set to 1: 20 bytes,
  // slots 3 to 9 zeroed, count 10.
  if (conditionId > ConditionSlots()) {
    if (turns == 0) return;
    const int32_t slots = std::max(conditionId, World().dataBase.Conditions.Count());
    const int32_t kept = ConditionSlots();
    Conditions.Resize(int64_t{slots} * 2);
    for (int32_t i = kept; i < slots; ++i) Conditions.Set<uint16_t>(i, 0);
    ConditionCount = slots;
  }
  // Turns are clamped to the 16-bit range, so aging stops counting at 65535.
  Conditions.Set<uint16_t>(conditionId - 1, static_cast<uint16_t>(std::clamp(turns, 0, 0xFFFF)));
}

template <class F>
void TLcfgUnitItem::ForEachHeld(F&& f) const {
  // Held means a nonzero turn counter and a database record; held ids the database lacks are
  // skipped.
  for (int32_t id = 1; id <= ConditionSlots(); ++id) {
    if (ConditionTurns(id) == 0) continue;
    if (const TLcfStatusItem* record = ConditionRecord(id)) f(id, *record);
  }
}

void TLcfgUnitItem::AddCondition(int32_t conditionId) {
  if (!ConditionRecord(conditionId)) return;
  SetTurns(conditionId, 1);
  if (conditionId == kDeathCondition) Hp = 0;
  // The priority pass includes the new condition, which is itself dropped when another held one
  // outranks it by 10 or more.
  int32_t highest = std::numeric_limits<int32_t>::min();
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) { highest = std::max(highest, c.Priority); });
  std::vector<int32_t> outranked;
  // A condition 10 or more below the highest is removed: with 50 held, 40 goes and 41 stays. The
  // 64-bit subtraction keeps an INT32_MIN priority from overflowing.
  ForEachHeld([&](int32_t id, const TLcfStatusItem& c) {
    if (int64_t{c.Priority} <= int64_t{highest} - 10) outranked.push_back(id);
  });
  for (int32_t id : outranked) RemoveCondition(id);
  if (!World().InBattle()) return;
  // A new random-attack restriction voids a chosen action unless it is automatic; a monster picks
  // a new one at once.
  if ((AttacksAtRandom() || AttacksAlliesAtRandom()) && Action.Kind != TLcfgUnitActItem::akAuto) {
    Charged = 0;
    if (IsMonster()) ChooseAction();
  }
  // An action the unit can no longer perform, or a skill it can no longer use, is dropped.
  if (!CanAct() || (Action.Kind == TLcfgUnitActItem::akSkill && !CanUseSkill(Action.SkillId))) {
    Charged = 0;
    Action.Reset();
  }
  // A dead battler loses its battle modifiers, shifts, charge and gauge.
  if (Hp == 0) {
    AttackMod = DefenceMod = SpiritMod = AgilityMod = 0;
    AttributeShifts.clear();
    Charged = 0;
    Gauge = 0;
  }
}

void TLcfgUnitItem::RemoveCondition(int32_t conditionId) {
  // Conditions its armour keeps cannot be removed here; RecoverAll clears them directly instead.
  if (!HasCondition(conditionId) || ArmourKeepsCondition(conditionId)) return;
  const bool wasRandom = AttacksAtRandom() || AttacksAlliesAtRandom();
  SetTurns(conditionId, 0);
  // Leaving death revives with at least 1 HP.
  if (conditionId == kDeathCondition) Hp = std::max(Hp, 1);
  // The action is reset only when removal ended every random-attack restriction.
  if (World().InBattle() && wasRandom && !AttacksAtRandom() && !AttacksAlliesAtRandom()) Action.Reset();
}

int32_t TLcfgUnitItem::StrongestCondition() const {
  int32_t best = 0;
  int32_t bestPriority = 0;
  ForEachHeld([&](int32_t id, const TLcfStatusItem& c) {
    // Because ids rise, a tie in priority goes to the higher id; 0 when nothing is held.
    if (best == 0 || c.Priority >= bestPriority) {
      best = id;
      bestPriority = c.Priority;
    }
  });
  return best;
}

std::string TLcfgUnitItem::ConditionName() const {
  const TLcfStatusItem* record = ConditionRecord(StrongestCondition());
  // With nothing held StrongestCondition is 0, whose record lookup fails, so the normal-condition
  // term is shown.
  return record ? record->Name : World().dataBase.Terms.Term(tmNormalCondition);
}

int32_t TLcfgUnitItem::ConditionColour() const {
  const TLcfStatusItem* record = ConditionRecord(StrongestCondition());
  return record ? record->Colour : 0;
}

const std::array<int32_t, 5>& TLcfgUnitItem::RefreshTopConditions() {
  std::vector<std::pair<int32_t, int32_t>> held;  // priority, id
  ForEachHeld([&](int32_t id, const TLcfStatusItem& c) { held.emplace_back(c.Priority, id); });
  // Sorting the pairs descending puts higher priority first and, on ties, the higher id; at most
  // five fill TopConditions, the rest stay 0.
  std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a > b; });
  TopConditions.fill(0);
  for (size_t i = 0; i < held.size() && i < TopConditions.size(); ++i) TopConditions[i] = held[i].second;
  return TopConditions;
}

bool TLcfgUnitItem::RestrictionHeld(uint8_t restriction) const {
  bool held = false;
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) { held = held || c.Restriction == restriction; });
  return held;
}

// Restriction 1 forbids acting, 2 attacks at random, 3 attacks allies at random.
bool TLcfgUnitItem::CanAct() const { return !RestrictionHeld(1); }
bool TLcfgUnitItem::AttacksAtRandom() const { return RestrictionHeld(2); }
bool TLcfgUnitItem::AttacksAlliesAtRandom() const { return RestrictionHeld(3); }

bool TLcfgUnitItem::Incapacitated() const {
  bool held = false;
  // Only a restriction-1 condition with no recovery chance counts.
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) { held = held || (c.Restriction == 1 && c.RecoveryChance == 0); });
  return held;
}

bool TLcfgUnitItem::EvadesAttacks() const {
  bool held = false;
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) { held = held || c.AvoidsAttacks != 0; });
  return held;
}

bool TLcfgUnitItem::ReflectsSkills() const {
  bool held = false;
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) { held = held || c.ReflectsMagic != 0; });
  return held;
}

bool TLcfgUnitItem::HasCursedCondition() const {
  bool held = false;
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) { held = held || c.Cursed != 0; });
  return held;
}

int32_t TLcfgUnitItem::HitRateFactor() const {
  int32_t rate = 100;
  // The lowest hit rate among held conditions wins, never above 100.
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) { rate = std::min(rate, c.HitRate); });
  return rate;
}

bool TLcfgUnitItem::TurnMatches(int32_t a, int32_t b) const { return TurnRule(OwnTurns, a, b); }

// --- Effective parameters -----------------------------------------------------------------

// Halving and doubling conditions on the same parameter cancel each other.
int32_t TLcfgUnitItem::HalveOrDouble(int32_t value, uint8_t TLcfStatusItem::*affects) const {
  bool halves = false, doubles = false;
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) {
    if (c.*affects == 0) return;
    halves = halves || c.ParameterEffect == kHalves;
    doubles = doubles || c.ParameterEffect == kDoubles;
  });
  // Halving floors at 1 (7 becomes 3); doubling can reach 19998 since the clamp to 9999 came
  // first.
  if (halves && !doubles) return std::max(1, value / 2);
  if (doubles && !halves) return value * 2;
  return value;
}

// Only the lowest-numbered condition that affects the parameter counts.
int32_t TLcfgUnitItem::LowestIdDecides(int32_t value, uint8_t TLcfStatusItem::*affects) const {
  int32_t effect = -1;
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) {
    // The first held condition in id order that affects the parameter sets the effect; an effect
    // other than halve or double leaves the value.
    if (effect < 0 && c.*affects != 0) effect = c.ParameterEffect;
  });
  if (effect == kHalves) return std::max(1, value / 2);
  if (effect == kDoubles) return value * 2;
  return value;
}

int32_t TLcfgUnitItem::Attack() const {
  // Base plus modifier is summed in 64 bits and clamped to 1..9999 before conditions apply.
  return HalveOrDouble(ClampTo(int64_t{BaseAttack()} + AttackMod, 1, kMaxEffective), &TLcfStatusItem::AffectsAttack);
}

int32_t TLcfgUnitItem::Defence() const {
  return HalveOrDouble(ClampTo(int64_t{BaseDefence()} + DefenceMod, 1, kMaxEffective), &TLcfStatusItem::AffectsDefence);
}

int32_t TLcfgUnitItem::Spirit() const {
  return LowestIdDecides(ClampTo(int64_t{BaseSpirit()} + SpiritMod, 1, kMaxEffective), &TLcfStatusItem::AffectsSpirit);
}

int32_t TLcfgUnitItem::Agility() const {
  return LowestIdDecides(ClampTo(int64_t{BaseAgility()} + AgilityMod, 1, kMaxEffective), &TLcfStatusItem::AffectsAgility);
}

int32_t TLcfgUnitItem::ChangeModifier(int32_t parameter, int32_t amount) {
  int32_t* const modifiers[] = {&AttackMod, &DefenceMod, &SpiritMod, &AgilityMod};
  // Parameters 2 to 5 map to the four modifiers; any other returns 0 unchanged.
  const int32_t slot = parameter - kFirstModifiedParameter;
  if (slot < 0 || slot > 3) return 0;
  const int32_t bases[] = {BaseAttack(), BaseDefence(), BaseSpirit(), BaseAgility()};
  const int32_t base = bases[slot];
  int32_t& modifier = *modifiers[slot];
  const int32_t old = modifier;
  // The modifier stays within minus half the base to plus the base; the return is what actually
  // changed. Base 100, modifier 80, +50: clamped to 100, returns 20.
  modifier = ClampTo(int64_t{modifier} + amount, -(base / 2), base);
  return modifier - old;
}

int32_t TLcfgUnitItem::SpCostOf(const TLcfSkillItem& skill) const {
  if (skill.SpCostIsPercent != 0) {
    // Percent costs floor twice: max SP 90 at 15% costs 13, halved 6.
    const int32_t cost = static_cast<int32_t>(int64_t{MaxSp()} * skill.SpPercent / 100);
    return HalvesSpCost() ? cost / 2 : cost;
  }
  // A fixed cost halves rounding up: 5 becomes 3.
  return HalvesSpCost() ? (skill.SpCost + 1) / 2 : skill.SpCost;
}

// --- Attribute shifts ---------------------------------------------------------------------

int32_t TLcfgUnitItem::AttributeShift(int32_t attributeId) const {
  if (attributeId < 1 || attributeId > static_cast<int32_t>(AttributeShifts.size())) return 0;
  return AttributeShifts[static_cast<size_t>(attributeId - 1)];
}

bool TLcfgUnitItem::ShiftAttributeDown(int32_t attributeId) {
  if (!World().dataBase.Attributes.Find(attributeId) || attributeId > TLctDataBase::kMaxTableElements) return false;
  // A shift moves the rank at most one step each way from the unshifted rank: down needs rank 1 or
  // more and no shift already at -1.
  if (AttributeRank(attributeId) < 1 || AttributeShift(attributeId) == -1) return false;
  // The shift list grows on demand, so unset ids read as 0.
  if (static_cast<int32_t>(AttributeShifts.size()) < attributeId) AttributeShifts.resize(static_cast<size_t>(attributeId));
  --AttributeShifts[static_cast<size_t>(attributeId - 1)];
  return true;
}

bool TLcfgUnitItem::ShiftAttributeUp(int32_t attributeId) {
  if (!World().dataBase.Attributes.Find(attributeId) || attributeId > TLctDataBase::kMaxTableElements) return false;
  // Up needs rank 3 or less and no shift already at +1.
  if (AttributeRank(attributeId) > 3 || AttributeShift(attributeId) == 1) return false;
  if (static_cast<int32_t>(AttributeShifts.size()) < attributeId) AttributeShifts.resize(static_cast<size_t>(attributeId));
  ++AttributeShifts[static_cast<size_t>(attributeId - 1)];
  return true;
}

// --- HP and SP ----------------------------------------------------------------------------

void TLcfgUnitItem::ShowPopup(int32_t value, int32_t colour, int32_t counter) {
  PopupValue = value;
  PopupColour = colour;
  PopupCounter = counter;
}

int32_t TLcfgUnitItem::HealHp(int32_t amount) {
  // A dead battler is not healed; healing never revives.
  if (Hp <= 0) return 0;
  const int32_t old = Hp;
  // HP stays 1..MaxHp; the popup shows the requested amount, the return the actual gain.
  Hp = ClampTo(int64_t{Hp} + amount, 1, std::max(1, MaxHp()));
  ShowPopup(amount, kPopupHealColour, kPopupHeal);
  return Hp - old;
}

int32_t TLcfgUnitItem::LoseHp(int32_t amount, bool canKill) {
  if (Hp <= 0) return 0;
  const int32_t old = Hp;
  // A unit above MaxHp is also cut to it, so the return can exceed amount.
  Hp = ClampTo(int64_t{Hp} - amount, 0, MaxHp());
  bool killed = false;
  if (Hp == 0) {
    if (canKill) {
      AddCondition(kDeathCondition);
      Hp = 0;  // even when the database has no death condition
      killed = true;
    } else {
      // Without canKill the blow leaves 1 HP.
      Hp = 1;
    }
  }
  // The popup uses the requested amount, with the fatal counter when the blow killed.
  ShowPopup(amount, kPopupDamageColour, killed ? kPopupFatal : kPopupHeal);
  return old - Hp;
}

int32_t TLcfgUnitItem::LoseHpNotFatal(int32_t amount) {
  if (Hp <= 0) return 0;
  const int32_t old = Hp;
  // Never below 1; the popup shows only an actual loss.
  Hp = std::max(1, ClampTo(int64_t{Hp} - amount, 0, MaxHp()));
  const int32_t lost = old - Hp;
  if (lost > 0) ShowPopup(lost, kPopupDamageColour, kPopupHeal);
  return lost;
}

int32_t TLcfgUnitItem::GainSp(int32_t amount) {
  const int32_t old = Sp;
  // Negative amounts work in reverse; both clamp to 0..MaxSp and return the actual change.
  Sp = ClampTo(int64_t{Sp} + amount, 0, MaxSp());
  return Sp - old;
}

int32_t TLcfgUnitItem::LoseSp(int32_t amount) {
  const int32_t old = Sp;
  Sp = ClampTo(int64_t{Sp} - amount, 0, MaxSp());
  return old - Sp;
}

void TLcfgUnitItem::CutToMaxima() {
  // Needed after maxima fall, e.g. when equipment is removed.
  Hp = std::min(Hp, MaxHp());
  Sp = std::min(Sp, MaxSp());
}

int32_t TLcfgUnitItem::HpColour() const {
  // Colour 5 at 0 HP, 4 at a quarter or less (max 100: 25 is 4, 26 is 0), else 0.
  if (Hp == 0) return 5;
  return Hp <= MaxHp() / 4 ? 4 : 0;
}

int32_t TLcfgUnitItem::SpColour() const { return MaxSp() > 0 && Sp <= MaxSp() / 4 ? 4 : 0; }

// --- Whole-battler steps ------------------------------------------------------------------

void TLcfgUnitItem::BattleReset() {
  Action.Reset();
  AttackMod = DefenceMod = SpiritMod = AgilityMod = 0;
  std::vector<int32_t> ending;
  ForEachHeld([&](int32_t id, const TLcfStatusItem& c) {
    // Conditions ending with battle are those without persistence or with a recovery chance;
    // armour-kept ones survive via RemoveCondition.
    if (c.Persistence == 0 || c.RecoveryChance > 0) ending.push_back(id);
  });
  for (int32_t id : ending) RemoveCondition(id);
  AttributeShifts.clear();
  Charged = 0;
  ActingState = 0;
}

void TLcfgUnitItem::RecoverAll() {
  // Clearing the block directly drops even armour-kept conditions, and HP is restored before the
  // armour puts its conditions back.
  Conditions.Resize(0);
  ConditionCount = 0;
  Hp = MaxHp();
  Sp = MaxSp();
  ApplyArmourConditions();
}

void TLcfgUnitItem::AgeConditions() {
  std::vector<int32_t> held;
  // Ids are gathered first because removals inside the loop change the held list.
  ForEachHeld([&](int32_t id, const TLcfStatusItem&) { held.push_back(id); });
  for (int32_t id : held) {
    const TLcfStatusItem* c = ConditionRecord(id);
    const int32_t turns = ConditionTurns(id);
    if (!c || turns == 0) continue;  // removed by an earlier one's effect
    // Recovery is rolled only once the turns exceed HoldTurns.
    if (c->HoldTurns < turns && World().Random(100) < c->RecoveryChance) {
      RemoveCondition(id);
      continue;
    }
    SetTurns(id, turns + 1);
    // Computed in 64 bits and clamped: max HP 200, 10% plus 5 points is 25. Kind 0 hurts without
    // killing, 1 heals, others do nothing.
    const int64_t hp = int64_t{MaxHp()} * c->HpChangePercent / 100 + c->HpChangePoints;
    const int32_t hpChange = static_cast<int32_t>(std::clamp<int64_t>(hp, INT32_MIN, INT32_MAX));
    if (c->HpChangeKind == kFieldHurts) LoseHpNotFatal(hpChange);
    else if (c->HpChangeKind == kFieldHeals) HealHp(hpChange);
    const int64_t sp = int64_t{MaxSp()} * c->SpChangePercent / 100 + c->SpChangePoints;
    const int32_t spChange = static_cast<int32_t>(std::clamp<int64_t>(sp, INT32_MIN, INT32_MAX));
    if (c->SpChangeKind == kFieldHurts) LoseSp(spChange);
    else if (c->SpChangeKind == kFieldHeals) GainSp(spChange);
  }
}

void TLcfgUnitItem::StepEffects(int32_t stepCount) {
  std::vector<std::pair<int32_t, const TLcfStatusItem*>> held;
  ForEachHeld([&](int32_t id, const TLcfStatusItem& c) { held.emplace_back(id, &c); });
  bool hurt = false;
  for (const auto& [id, c] : held) {
    // Fires every HpFieldSteps steps, including step 0: with 4, steps 0, 4, 8.
    if (c->HpFieldSteps > 0 && stepCount % c->HpFieldSteps == 0) {
      if (c->HpChangeKind == kFieldHeals) HealHp(c->HpFieldPoints);
      else if (c->HpChangeKind == kFieldHurts) {
        LoseHpNotFatal(c->HpFieldPoints);
        hurt = true;
      }
    }
    if (c->SpFieldSteps > 0 && stepCount % c->SpFieldSteps == 0) {
      if (c->SpChangeKind == kFieldHeals) GainSp(c->SpFieldPoints);
      else if (c->SpChangeKind == kFieldHurts) {
        LoseSp(c->SpFieldPoints);
        hurt = true;
      }
    }
  }
  // The hurt flash runs once per step, however many conditions hurt, and only when its callback is
  // set.
  if (hurt && World().flashHurt) World().flashHurt();
}

// --- Skills -------------------------------------------------------------------------------

bool TLcfgUnitItem::CanUseSkill(int32_t skillId) const {
  const TLcfSkillItem* skill = skillId == 0 ? nullptr : World().dataBase.Skills.Find(skillId);
  if (!skill || Sp < SpCostOf(*skill)) return false;
  // Seal limits start at 11, so unsealed every influence passes; a skill is blocked when its
  // influence reaches the lowest limit, e.g. limit 5 blocks influence 5 and up.
  int32_t attackLimit = kSealNone, spiritLimit = kSealNone;
  ForEachHeld([&](int32_t, const TLcfStatusItem& c) {
    if (c.RestrictsSkills != 0) attackLimit = std::min(attackLimit, c.SkillLimit);
    if (c.RestrictsMagic != 0) spiritLimit = std::min(spiritLimit, c.MagicLimit);
  });
  if (skill->AttackInfluence >= attackLimit || skill->SpiritInfluence >= spiritLimit) return false;
  // A hero's skill with a physical attribute needs a weapon with that attribute, unless the skill
  // lowers resistance.
  if (IsHero() && skill->LowersResistance == 0) {
    for (int32_t a = 1; a <= std::min(skill->AttributeCount, TLctDataBase::kMaxTableElements); ++a) {
      const std::optional<uint8_t> entry = skill->Attribute(a);
      if (!entry) break;
      const TLcfAttribItem* attribute = World().dataBase.Attributes.Find(a);
      if (*entry != 0 && attribute && attribute->Kind == TAttributeKind::Physical && !WeaponHasAttribute(a)) return false;
    }
  }
  const int32_t scene = World().Scene();
  // In the menu, teleport and escape depend on the callback (false when unset), switches on field
  // use, others must target allies and change HP, SP or a persistent condition.
  if (scene == kUnitSceneMenu) {
    if (skill->Type == TSkillType::Teleport || skill->Type == TSkillType::Escape) {
      return World().menuSkillUsable && World().menuSkillUsable(*skill);
    }
    if (skill->Type == TSkillType::Switch) return skill->UsableOnField != 0;
    if (!skill->TargetsAllies()) return false;
    if (skill->AffectsHp != 0 || skill->AffectsSp != 0) return true;
    for (int32_t id = 1; id <= std::min(skill->ConditionCount, TLctDataBase::kMaxTableElements); ++id) {
      const std::optional<uint8_t> entry = skill->Condition(id);
      if (!entry) break;
      const TLcfStatusItem* condition = ConditionRecord(id);
      if (*entry != 0 && condition && condition->Persistence != 0) return true;
    }
    return false;
  }
  // Battle allows normal skills and switches usable in battle; any other scene allows none.
  if (scene == kUnitSceneBattle) return skill->IsNormal() || (skill->Type == TSkillType::Switch && skill->UsableInBattle != 0);
  return false;
}

bool TLcfgUnitItem::IsValidSkillTarget(const TLcfSkillItem& skill) const {
  if (skill.Type == TSkillType::Switch) return true;
  if (!skill.IsNormal()) return false;
  // Skills aimed at enemies need a living target.
  if (!skill.TargetsAllies()) return Alive();
  // A dead ally is a target only for skills that touch the death condition.
  if (Hp <= 0) return skill.Condition(kDeathCondition).value_or(0) != 0;
  if (skill.AffectsHp || skill.AffectsSp || skill.AffectsAttack || skill.AffectsDefence || skill.AffectsSpirit ||
      skill.AffectsAgility) {
    return true;
  }
  bool holds = false;
  // Otherwise the skill must touch a held condition, or lower resistance with some nonzero
  // attribute.
  ForEachHeld([&](int32_t id, const TLcfStatusItem&) { holds = holds || skill.Condition(id).value_or(0) != 0; });
  if (holds) return true;
  if (skill.LowersResistance == 0) return false;
  for (int64_t i = 0; i < skill.Attributes.ByteSize(); ++i) {
    if (skill.Attributes.Get<uint8_t>(i) != 0) return true;
  }
  return false;
}
