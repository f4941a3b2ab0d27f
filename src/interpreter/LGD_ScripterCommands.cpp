// The command table and the commands of the core: the switch and variable operations
// and the teleports. Codes the table lacks do nothing, so scripts run on past them.

#include <algorithm>
#include <array>
#include <limits>

#include "interpreter/LGD_BattleScripter.h"
#include "interpreter/LGD_Scripter.h"
#include "world/LGD_Event.h"
#include "world/LGD_World.h"

namespace {

constexpr int32_t kVariableMin = -9999999;
constexpr int32_t kVariableMax = 9999999;
// A teleport may load a map and lets every event update again: a sixteenth of a frame.
constexpr int64_t kTeleportWork = TLcfgBaseScripter::kMaxWorkPerFrame / 16;
// Each id of a range reads and writes through the system state: two units.
constexpr int64_t kRangeIdWork = 2;

// The ids a switch or variable operation addresses: one id, a range, or the id in a
// variable. A range visits only the ids that can exist (1 to `highestId`): the others
// read 0 and are never written, and a range of the whole 32-bit span would not end.
template <class TVisit>
void ForEachTarget(const TLcfgBaseScripter& s, const TLcfEventScriptLine& line, int32_t highestId, TVisit&& visit) {
  // p0 picks the addressing: 0 is the single id p1, 1 is the range p1 to p2, and 2 is the id held
  // in variable p1. Any other value visits nothing, so the operation changes no switch or variable
  // and only refreshes pages.
  switch (line.Param(0)) {
    case 0: visit(line.Param(1)); break;
    case 1: {
      // In 64 bits: a first id above the last may be 2^32 below it.
      const int64_t first = std::max(line.Param(1), 1), last = std::min(line.Param(2), highestId);
      // Worked example: with p1 = -5, p2 = 3 and a highest id of 5000, ids 1, 2 and 3 are visited.
      // If p1 is above p2 after clamping, the loop never runs.
      for (int64_t id = first; id <= last; ++id) visit(static_cast<int32_t>(id));
      // The range is charged after the visits, two units per visited id, so 1 to 3 costs 6. An
      // empty range costs 0 because of the max with 0.
      s.ChargeWork(kRangeIdWork * std::max<int64_t>(last - first + 1, 0));
      break;
    }
    // The id read from the variable is passed on unclamped and is not charged as work.
    case 2: visit(s.GetVariable(line.Param(1))); break;
    default: break;
  }
}

// p3 selects the operation: 0 turns each target on, 1 turns it off and 2 flips it. Any other value
// leaves the switches as they were.
void SwitchOperation(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t op = line.Param(3);
  ForEachTarget(s, line, kHighestSwitchId, [&](int32_t id) {
    if (op == 0 || op == 1) s.SetSwitch(id, op == 0);
    else if (op == 2) s.SetSwitch(id, !s.GetSwitch(id));
  });
  // Pages are refreshed once, after every target is written, so the page conditions see the whole
  // change at once.
  s.RefreshPages();
}

// A random number from a to b inclusive, either may be the larger.
int32_t RandomBetween(const TLcfgBaseScripter& s, int32_t a, int32_t b) {
  // The span is computed in 64 bits. For a = 5 and b = 2, low is 2 and span is 4. For the whole
  // int32 range, span is 2^32, which no int32 holds.
  const int64_t low = std::min(a, b), span = int64_t{std::max(a, b)} - low + 1;
  // The count handed to Random is capped at INT32_MAX so the narrowing cast below keeps its value.
  const int64_t n = std::min<int64_t>(span, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(low + s.Random(static_cast<int32_t>(n)));
}

// `which` picks the map id, the tile x or y, a facing code, or the screen x or y of the character
// `target`. Any other value gives 0.
int32_t CharacterValue(TLcfgBaseScripter& s, int32_t target, int32_t which) {
  const TLcfgCharacter& c = s.Character(target, s.TopFrame());
  // `Facing & 3` keeps the index in 0..3, so every Facing value selects one of the four codes. For
  // example, Facing 1 gives 6.
  static constexpr int32_t kFacingCodes[4] = {8, 6, 2, 4};
  switch (which) {
    case 0: return c.MapId;
    case 1: return c.X;
    case 2: return c.Y;
    case 3: return kFacingCodes[c.Facing & 3];
    case 4: return c.ScreenX();
    case 5: return c.ScreenY();
    default: return 0;
  }
}

// p4 chooses where the operand comes from, with p5 and p6 as its arguments. Case 2 reads the
// variable whose id is stored in variable p5.
int32_t Operand(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t a = line.Param(5), b = line.Param(6);
  switch (line.Param(4)) {
    case 0: return a;
    case 1: return s.GetVariable(a);
    case 2: return s.GetVariable(s.GetVariable(a));
    case 3: return RandomBetween(s, a, b);
    case 4: return PartyItemOperand(s, a, b);
    case 5: return HeroOperand(s, a, b);
    case 6: return CharacterValue(s, a, b);
    case 7: return CounterOperand(s, a);
    case 8: return MonsterOperand(s, a, b);
    default: return 0;
  }
}

// The arithmetic runs in 64 bits, so adding or multiplying two int32 values cannot overflow before
// the caller clamps the result. An unknown op returns the value unchanged.
int64_t Apply(int64_t value, int64_t operand, int32_t op) {
  switch (op) {
    case 0: return operand;
    case 1: return value + operand;
    case 2: return value - operand;
    case 3: return value * operand;
    // The divisor is never 0 here, because VariableOperation turns a zero operand into 1 for ops 4
    // and 5.
    case 4: return value / operand;
    case 5: return value % operand;
    default: return value;
  }
}

// The operand is computed again for each target id. A random operand therefore gives each variable
// of a range its own number.
void VariableOperation(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t op = line.Param(3);
  ForEachTarget(s, line, kHighestVariableId, [&](int32_t id) {
    int64_t operand = Operand(s, line);
    // A zero divisor becomes 1: x / 0 leaves x, and x % 0 gives 0.
    if ((op == 4 || op == 5) && operand == 0) operand = 1;
    const int64_t value = Apply(s.GetVariable(id), operand, op);
    // Worked example: 9999999 * 2 is computed as 19999998 in 64 bits, then clamped to 9999999
    // before being stored.
    s.SetVariable(id, static_cast<int32_t>(std::clamp<int64_t>(value, kVariableMin, kVariableMax)));
  });
  s.RefreshPages();
}

// The teleport is always requested. It is carried out at once only when TeleportsAtOnce holds, and
// the work is charged before the map can change.
void TeleportTo(TLcfgBaseScripter& s, int32_t mapId, int32_t x, int32_t y, int32_t facing) {
  const TScripterHooks& hooks = s.Context().hooks;
  hooks.requestTeleport(mapId, x, y, facing);
  if (!s.TeleportsAtOnce()) return;
  const int32_t mapBefore = s.World().Party().MapId;
  s.ChargeWork(kTeleportWork);
  hooks.performTeleport();
  // On the same map, the frames keep their event ids.
  if (s.World().Party().MapId == mapBefore) return;
  // The scripts go on, but their events stayed on the old map.
  for (int32_t i = 0; i < s.Frames.Count(); ++i) s.Frames.ItemAt(i)->EventId = 0;
}

// A line with fewer than four parameters teleports with facing 0.
void Teleport(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TeleportTo(s, line.Param(0), line.Param(1), line.Param(2), line.ParamCount() >= 4 ? line.Param(3) : 0);
}

// Writes the party's map id, x and y into variables p0, p1 and p2, in that order.
void MemorisePosition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const TLcfgParty& party = s.World().Party();
  s.SetVariable(line.Param(0), party.MapId);
  s.SetVariable(line.Param(1), party.X);
  s.SetVariable(line.Param(2), party.Y);
}

// The destination comes from the three variables, while the facing is p3 itself and not read from
// a variable.
void ReturnToPosition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TeleportTo(s, s.GetVariable(line.Param(0)), s.GetVariable(line.Param(1)), s.GetVariable(line.Param(2)),
             line.Param(3));
}

// Lines that only mark a place for other commands (labels, loop starts).
void DoNothing(TLcfgBaseScripter&, const TLcfEventScriptLine&) {}

// Sorted by code.
constexpr TCommandEntry kCommands[] = {
    {scCallCommonEvent, &CallCommonEvent},  {1006, &ForceFlight},  {1007, &EnableCombo},  {1008, &ChangeClass},  {1009, &ChangeBattleCommands},
    {scShowMessage, &ShowMessage}, {10120, &MessageOptions}, {10130, &MessageFace},
    {scShowChoices, &ShowChoices}, {scInputNumber, &InputNumber},
    {scSwitch, &SwitchOperation}, {scVariable, &VariableOperation}, {10230, &TimerOperation},
    {10310, &ChangeGold}, {10320, &ChangeItems}, {10330, &ChangeParty},
    {10410, &ChangeExperience}, {10420, &ChangeLevel}, {10430, &ChangeParameter}, {10440, &ChangeSkills},
    {10450, &ChangeEquipment}, {10460, &ChangeHp}, {10470, &ChangeSp}, {10480, &ChangeCondition},
    {10490, &FullRecovery}, {10500, &SimulateAttack},
    {10610, &ChangeHeroName}, {10620, &ChangeHeroTitle}, {10630, &ChangeHeroSprite}, {10640, &ChangeHeroFace},
    {10650, &ChangeVehicleGraphic},
    {10660, &ChangeSystemMusic}, {10670, &ChangeSystemSound}, {10680, &ChangeSystemGraphic}, {10690, &ChangeTransition},
    {scStartBattle, &StartBattle}, {10720, &OpenShop}, {10730, &InnOffer}, {10740, &NameInput},
    {scTeleport, &Teleport}, {scMemorisePosition, &MemorisePosition}, {scReturnToPosition, &ReturnToPosition},
    {10840, &BoardOrLeaveVehicle}, {10850, &SetVehiclePosition}, {10860, &SetEventPosition},
    {10870, &SwapEventPositions}, {10910, &StoreTerrainId}, {10920, &StoreEventId},
    {11010, &EraseScreen}, {11020, &ShowScreen}, {11030, &TintScreen}, {11040, &FlashScreen}, {11050, &ShakeScreen},
    {11060, &PanScreen}, {11070, &SetWeather}, {11110, &ShowPicture}, {11120, &MovePicture}, {11130, &ErasePicture},
    {11210, &ShowMapAnimation},
    {11310, &HeroTransparency}, {11320, &FlashCharacter}, {11330, &SetMoveRoute},
    {11340, &WaitForAllMovement}, {11350, &CancelAllMovement},
    {scWait, &Wait},
    {11510, &PlayMusic}, {11520, &FadeOutMusic}, {11530, &MemoriseMusic},
    {11540, &PlayMemorisedMusic}, {11550, &PlaySound}, {11560, &PlayMovie},
    {scKeyInput, &KeyInput},
    {11710, &ChangeTileset}, {11720, &ChangePanorama}, {11740, &ChangeEncounterRate}, {11750, &SubstituteTiles},
    {11810, &TeleportDestination}, {11820, &AllowTeleport}, {11830, &SetEscapePoint}, {11840, &AllowEscape},
    {11910, &OpenSaveScreen}, {11930, &AllowSaving}, {11950, &OpenMainMenu}, {11960, &AllowMenu},
    {scConditionalBranch, &ConditionalBranch}, {scLabel, &DoNothing}, {scJumpToLabel, &JumpToLabel},
    {scLoop, &DoNothing}, {scBreakLoop, &BreakLoop},
    {scEndEventProcessing, &EndEventProcessing}, {scEraseEvent, &EraseEvent}, {scCallEvent, &CallEvent},
    {scComment, &Comment}, {12420, &GameOver},
    {12510, &ReturnToTitle},
    {13110, &ChangeMonsterHp}, {13120, &ChangeMonsterSp}, {13130, &ChangeMonsterCondition},
    {13150, &ShowHiddenMonster}, {13210, &ChangeBattleBackground}, {13260, &ShowBattleAnimation},
    {13310, &BattleBranch}, {13410, &EndBattle},
    {scChoiceBranch, &ChoiceBranch}, {20710, &OutcomeBranch}, {20711, &OutcomeBranch}, {20712, &OutcomeBranch},
    {20720, &OutcomeBranch}, {20721, &OutcomeBranch}, {20730, &OutcomeBranch}, {20731, &OutcomeBranch},
    {scElseBranch, &ElseBranch}, {scEndOfLoop, &EndOfLoop}, {23310, &ElseBranch},
};

// The comparison uses `>=`, so a duplicated code fails the check just as an out-of-order one does.
constexpr bool IsSorted() {
  for (size_t i = 1; i < std::size(kCommands); ++i) {
    if (kCommands[i - 1].code >= kCommands[i].code) return false;
  }
  return true;
}
// Checked at compile time, so an unsorted table stops the build instead of making lookups miss.
static_assert(IsSorted(), "the command table is looked up by binary search");

}  // namespace

// lower_bound finds the first entry whose code is not below `code`. For example, 10125 lands on
// 10130, the codes differ, and the result is nullptr.
TCommandHandler FindCommand(int32_t code) {
  const auto* end = std::end(kCommands);
  const auto* it = std::lower_bound(std::begin(kCommands), end, code,
                                    [](const TCommandEntry& e, int32_t c) { return e.code < c; });
  return it != end && it->code == code ? it->handler : nullptr;
}
