// The commands that change heroes: experience, levels, parameters, skills, equipment,
// HP, SP, conditions, full recovery, simulated attacks, class and battle commands, and
// names, titles, sprites and faces; and what conditions and variable operations read
// of a hero.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/LD_DataBase.h"
#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "world/LGD_Party.h"
#include "world/LGD_World.h"

namespace {

// Equipment treats this slot value as "every slot" and unequips slots 0 to 4 in turn; these are
// the same five slots that HeroOperand reads as operands 10 to 14.
constexpr int32_t kAllSlots = 5;

// The hook can be null, so every caller checks the pointer before using it.
TLcfgPlayer* HeroesOf(const TLcfgBaseScripter& s) { return s.Context().hooks.heroes; }

// A constant (`how` = 0) or the variable it names (1); 0 for any other `how`.
using THeroOperation = void (*)(TLcfgBaseScripter&, const TLcfEventScriptLine&, TLcfgPlayerItem&);

// The frame every hero operation shares: p0 = 0 every member, 1 hero p1, 2 the hero
// whose id is in variable p1; then the game-over check on the field.
void ForEachTarget(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, THeroOperation operation) {
  TLcfgPlayer* heroes = HeroesOf(s);
  TLcfgPartyInfo* party = s.Context().hooks.party;
  // With no heroes hook the command does nothing at all, and even the game-over check is skipped.
  // The same early return happens for p0 = 0 with a missing or empty party, and for a p0 other
  // than 0, 1 or 2.
  if (!heroes) return;
  // All targets are gathered before any operation runs, so under p0 = 0 the loop covers the member
  // count as it stood at the start.
  std::vector<TLcfgPlayerItem*> targets;
  switch (line.Param(0)) {
    case 0:
      if (!party || party->MemberCount == 0) return;
      for (int32_t slot = 0; slot < party->MemberCount; ++slot) {
        // A slot whose MemberAt gives null is skipped rather than ending the loop.
        if (TLcfgPlayerItem* hero = party->MemberAt(slot)) targets.push_back(hero);
      }
      break;
    // Hero returns a reference, so p0 = 1 and p0 = 2 each yield exactly one target with no null
    // check.
    case 1: targets.push_back(&heroes->Hero(line.Param(1))); break;
    case 2: targets.push_back(&heroes->Hero(s.GetVariable(line.Param(1)))); break;
    default: return;
  }
  for (TLcfgPlayerItem* hero : targets) operation(s, line, *hero);
  // This runs once after every target has been handled, even when the operation changed nothing.
  s.Context().hooks.checkGameOver();
}

void Experience(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // p3 says how p4 is read; for example p3 = 1, p4 = 12 takes variable 12's value. p2 = 0 gains, 1
  // loses, and any other p2 does nothing. The p5 flag reaches only the gain.
  const int32_t amount = s.ConstantOrVariable(line.Param(3), line.Param(4));
  if (line.Param(2) == 0) hero.GainExp(amount, line.Param(5) != 0);
  else if (line.Param(2) == 1) hero.LoseExp(amount);
}

void Level(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // Same layout as Experience: p2 picks up or down, p3/p4 give the amount, and p5 is passed only
  // when levelling up.
  const int32_t amount = s.ConstantOrVariable(line.Param(3), line.Param(4));
  if (line.Param(2) == 0) hero.LevelUp(amount, line.Param(5) != 0);
  else if (line.Param(2) == 1) hero.LevelDown(amount);
}

void Parameter(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // p3 names the parameter and p4/p5 the amount. A decrease is sent as a negated raise, so amount
  // 5 with p2 = 1 raises by -5. Negating INT32_MIN would overflow, so that case is sent as
  // INT32_MAX instead.
  const int32_t amount = s.ConstantOrVariable(line.Param(4), line.Param(5));
  if (line.Param(2) == 0) hero.RaiseParameter(line.Param(3), amount);
  else if (line.Param(2) == 1) hero.RaiseParameter(line.Param(3), amount == INT32_MIN ? INT32_MAX : -amount);
}

void Skill(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // Unlike Condition, the skill id may come from a variable.
  const int32_t skillId = s.ConstantOrVariable(line.Param(3), line.Param(4));
  if (line.Param(2) == 0) hero.LearnSkill(skillId);
  else if (line.Param(2) == 1) hero.ForgetSkill(skillId);
}

void EquipItem(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  const int32_t itemId = s.ConstantOrVariable(line.Param(3), line.Param(4));
  const TLcfItemItem* item = s.World().DataBase().Items.Find(itemId);
  // An unknown item id, or an item that is not equipment, leaves the hero unchanged.
  if (!item || !item->IsEquipment()) return;
  int32_t slot = item->EquipmentSlot();
  // Example: a two-weapon hero holds a one-handed sword in slot 0 and nothing in slot 1; a
  // one-handed dagger then goes to slot 1. If either weapon is two-handed, or slot 1 is already
  // filled, the item keeps the slot from EquipmentSlot.
  if (item->Kind == TItemKind::Weapon && hero.TwoWeapons != 0 && hero.EquippedAt(0) != 0 && hero.EquippedAt(1) == 0) {
    const TLcfItemItem* held = s.World().DataBase().Items.Find(hero.EquippedAt(0));
    if (!(held && held->TwoHanded) && !item->TwoHanded) slot = 1;
  }
  hero.Equip(slot, itemId);
}

void Equipment(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // p2 = 0 equips the item named by p3/p4. p2 = 1 unequips slot p3. Any other p2 does nothing.
  if (line.Param(2) == 0) {
    EquipItem(s, line, hero);
    return;
  }
  if (line.Param(2) != 1) return;
  const int32_t slot = line.Param(3);
  if (slot == kAllSlots) {
    for (int32_t each = 0; each < kAllSlots; ++each) hero.Unequip(each);
  } else {
    hero.Unequip(slot);
  }
}

void Hp(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // The p5 flag is passed only when HP is lost.
  const int32_t amount = s.ConstantOrVariable(line.Param(3), line.Param(4));
  if (line.Param(2) == 0) hero.HealHp(amount);
  else if (line.Param(2) == 1) hero.LoseHp(amount, line.Param(5) != 0);
}

void Sp(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  const int32_t amount = s.ConstantOrVariable(line.Param(3), line.Param(4));
  if (line.Param(2) == 0) hero.GainSp(amount);
  else if (line.Param(2) == 1) hero.LoseSp(amount);
}

void Condition(TLcfgBaseScripter&, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // p3 is used directly as the condition id; it is never read from a variable.
  if (line.Param(2) == 0) hero.AddCondition(line.Param(3));
  else if (line.Param(2) == 1) hero.RemoveCondition(line.Param(3));
}

void Recover(TLcfgBaseScripter&, const TLcfEventScriptLine&, TLcfgPlayerItem& hero) { hero.RecoverAll(); }

// Worked out in 64 bits: a script's power and factors may be any 32-bit numbers.
void SimulatedAttack(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // Each term is divided on its own, truncating. Example: power 100, defence 80 with p3 = 200
  // gives 80*200/400 = 40; spirit 40 with p4 = 400 gives 40*400/800 = 20; damage is 100-40-20 =
  // 40.
  int64_t damage = int64_t{line.Param(2)} - int64_t{line.Param(3)} * hero.Defence() / 400 -
                   int64_t{line.Param(4)} * hero.Spirit() / 800;
  // Defence and spirit can exceed the power, so damage is floored at 0.
  damage = std::max<int64_t>(damage, 0);
  if (line.Param(5) > 0) {
    // Example: damage 40 with p5 = 3 gives spread 12, so Random(13) is called and 6 is subtracted.
    // Even damage 0 gets spread 1. The upper clamp keeps spread + 1 within int32.
    const int64_t spread = std::clamp<int64_t>(damage * line.Param(5) / 10, 1, INT32_MAX - 1);
    damage += s.Random(static_cast<int32_t>(spread + 1)) - spread / 2;
  }
  // The random term can push the total below zero. That value is clamped to int32 and then used
  // both for the variable and for the HP loss.
  const int32_t dealt = static_cast<int32_t>(std::clamp<int64_t>(damage, INT32_MIN, INT32_MAX));
  // The variable is written before the HP loss, so it holds the value that was dealt.
  if (line.Param(6) != 0) s.SetVariable(line.Param(7), dealt);
  hero.LoseHp(dealt, true);
}

void ChangeClassOf(TLcfgBaseScripter&, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  // p2 and p5/p6 are passed as given; p3 and p4 become flags.
  hero.ChangeClass(line.Param(2), line.Param(3) != 0, line.Param(4) != 0, line.Param(5), line.Param(6));
}

void BattleCommandOf(TLcfgBaseScripter&, const TLcfEventScriptLine& line, TLcfgPlayerItem& hero) {
  hero.EditCommand(line.Param(2), line.Param(3) != 0);
}

// The hero id comes straight from p0, never from a variable. The result is null only when the
// heroes hook is missing.
TLcfgPlayerItem* NamedHero(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgPlayer* heroes = HeroesOf(s);
  return heroes ? &heroes->Hero(line.Param(0)) : nullptr;
}

}  // namespace

// Each of these commands is the shared target selection and game-over check, wrapped around its
// own per-hero operation.
void ChangeExperience(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Experience); }
void ChangeLevel(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Level); }
void ChangeParameter(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Parameter); }
void ChangeSkills(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Skill); }
void ChangeEquipment(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Equipment); }
void ChangeHp(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Hp); }
void ChangeSp(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Sp); }
void ChangeCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Condition); }
void FullRecovery(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &Recover); }
void SimulateAttack(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &SimulatedAttack); }
void ChangeClass(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { ForEachTarget(s, line, &ChangeClassOf); }
void ChangeBattleCommands(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  ForEachTarget(s, line, &BattleCommandOf);
}

void ChangeHeroName(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TLcfgPlayerItem* hero = NamedHero(s, line)) hero->SetName(line.Text);
}

void ChangeHeroTitle(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TLcfgPlayerItem* hero = NamedHero(s, line)) hero->SetTitle(line.Text);
}

void ChangeHeroSprite(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgPlayerItem* hero = NamedHero(s, line);
  if (!hero) return;
  // Text is the sprite file, p1 its index, and p2 a flag.
  hero->SetSprite(line.Text, line.Param(1), line.Param(2) != 0);
  // The walker graphic is refreshed after every sprite change, even for a hero outside the party.
  s.World().Party().RefreshGraphic();
}

void ChangeHeroFace(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgPlayerItem* hero = NamedHero(s, line);
  if (!hero) return;
  hero->SetFace(line.Text, line.Param(1));
  TLcfgPartyInfo* party = s.Context().hooks.party;
  // Every slot holding this hero's id reloads its face. A null party skips the loop.
  for (int32_t slot = 0; party && slot < party->MemberCount; ++slot) {
    if (party->MemberIdAt(slot) == hero->Index) party->ReloadFace(slot);
  }
}

int32_t HeroOperand(const TLcfgBaseScripter& s, int32_t heroId, int32_t which) {
  const TLcfgPlayer* heroes = HeroesOf(s);
  // Find is used instead of Hero, so an unknown id reads as 0 instead of being treated as a script
  // error.
  const TLcfgPlayerItem* hero = heroes ? heroes->Find(heroId) : nullptr;
  if (!hero) return 0;
  switch (which) {
    case 0: return hero->Level;
    case 1: return hero->Experience;
    case 2: return hero->Hp;
    case 3: return hero->Sp;
    case 4: return hero->MaxHp();
    case 5: return hero->MaxSp();
    case 6: return hero->Attack();
    case 7: return hero->Defence();
    case 8: return hero->Spirit();
    case 9: return hero->Agility();
    // Operands 10 to 14 map to equipment slots 0 to 4; for example, 12 reads slot 2.
    case 10: case 11: case 12: case 13: case 14: return hero->EquippedAt(which - 10);
    default: return 0;
  }
}

bool HeroStateCondition(const TLcfgBaseScripter& s, int32_t heroId, int32_t test, int32_t value) {
  const TLcfgPlayer* heroes = HeroesOf(s);
  const TLcfgPlayerItem* hero = heroes ? heroes->Find(heroId) : nullptr;
  // Only tests 2 to 6 are answered here. Any other test, or an unknown hero, gives false.
  if (!hero) return false;
  switch (test) {
    // Both the level and HP tests pass when the value is equal as well as greater.
    case 2: return hero->Level >= value;
    case 3: return hero->Hp >= value;
    case 4: return hero->KnowsSkill(value);
    case 5: return hero->IsEquipped(value);
    case 6: return hero->HasCondition(value);
    default: return false;
  }
}

std::string HeroName(const TLcfgBaseScripter& s, int32_t heroId) {
  const TLcfgPlayer* heroes = HeroesOf(s);
  // A hero found among the live heroes gives its current name. Otherwise the database record's
  // name is used, and failing that an empty string.
  if (const TLcfgPlayerItem* hero = heroes ? heroes->Find(heroId) : nullptr) return hero->GetName();
  const TLcfPlayerItem* record = s.World().DataBase().Heroes.Find(heroId);
  return record ? record->Name : std::string();
}
