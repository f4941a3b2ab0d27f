// The commands that change only the party's record: the timers, gold, items and members,
// and what a variable operation reads of the party.

#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "world/LGD_Party.h"
#include "world/LGD_World.h"

namespace {

// The hook can be null; every command below then returns at once, and every operand reads 0.
TLcfgPartyInfo* PartyOf(const TLcfgBaseScripter& s) { return s.Context().hooks.party; }

// A constant (`how` = 0) or the variable it names (1); 0 for any other `how`.
}  // namespace

void TimerOperation(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgPartyInfo* party = PartyOf(s);
  if (!party) return;
  // p5 chooses which timer all three operations act on.
  const int32_t selector = line.Param(5);
  switch (line.Param(0)) {
    case 0:
      // Only how values 0 and 1 set the timer, so any other how leaves it unchanged instead of
      // setting it to 0.
      if (line.Param(1) == 0 || line.Param(1) == 1) {
        party->SetTimer(selector, s.ConstantOrVariable(line.Param(1), line.Param(2)));
      }
      break;
    case 1: party->StartTimer(selector, line.Param(3) != 0, line.Param(4) != 0); break;
    case 2: party->StopTimer(selector); break;
    default: break;
  }
  // Pages are refreshed after every timer command, including an unknown p0.
  s.RefreshPages();
}

void ChangeGold(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgPartyInfo* party = PartyOf(s);
  if (!party) return;
  const int32_t amount = s.ConstantOrVariable(line.Param(1), line.Param(2));
  if (line.Param(0) == 0) party->GainGold(amount);
  else if (line.Param(0) == 1) party->LoseGold(amount);
}

void ChangeItems(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgPartyInfo* party = PartyOf(s);
  if (!party) return;
  const int32_t itemId = s.ConstantOrVariable(line.Param(1), line.Param(2));
  const int32_t count = s.ConstantOrVariable(line.Param(3), line.Param(4));
  // p1/p2 give the item id and p3/p4 the count, each read as a constant or a variable.
  if (line.Param(0) == 0) party->AddItem(itemId, count);
  else if (line.Param(0) == 1) party->RemoveItem(itemId, count);
  // Pages are refreshed even when p0 is neither 0 nor 1.
  s.RefreshPages();
}

void ChangeParty(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgPartyInfo* party = PartyOf(s);
  if (!party) return;
  const int32_t heroId = s.ConstantOrVariable(line.Param(1), line.Param(2));
  if (line.Param(0) == 0) party->AddMember(heroId);
  else if (line.Param(0) == 1) party->RemoveMember(heroId);
  // The walker graphic is refreshed first, then the pages, and the game-over check comes last,
  // once the membership has changed.
  s.World().Party().RefreshGraphic();
  s.RefreshPages();
  s.Context().hooks.checkGameOver();
}

int32_t PartyItemOperand(const TLcfgBaseScripter& s, int32_t itemId, int32_t which) {
  const TLcfgPartyInfo* party = PartyOf(s);
  if (!party) return 0;
  if (which == 0) return party->ItemCount(itemId);
  // which 0 counts items held, 1 counts items equipped, and anything else reads 0.
  return which == 1 ? party->EquippedCount(itemId) : 0;
}

// The save count (3) and the music position (8) are not the party's: 0 here.
int32_t PartyCounterOperand(const TLcfgBaseScripter& s, int32_t which) {
  const TLcfgPartyInfo* party = PartyOf(s);
  if (!party) return 0;
  switch (which) {
    case 0: return party->Gold;
    // Counters 1 and 9 read timers 0 and 1 in seconds.
    case 1: return party->TimerSeconds(0);
    case 2: return party->MemberCount;
    case 4: return party->BattleCount;
    case 5: return party->VictoryCount;
    case 6: return party->DefeatCount;
    case 7: return party->EscapeCount;
    case 9: return party->TimerSeconds(1);
    default: return 0;
  }
}
