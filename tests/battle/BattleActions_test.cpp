// Actions carried out through the presenter, on the party fixture's heroes (level 1:
// 60 HP, 12 SP), with a presenter that records what the action asked of the screen.
#include "battle/LGD_BattleActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/LGD_BattleRules.h"
#include "battle/LGD_HeroMotion.h"
#include "party/HeroFixture.h"

namespace {

using namespace herotest;

class RecordingPresenter : public TBattlePresenter {
 public:
  explicit RecordingPresenter(TLcfgPartyInfo& party) : party_(party) {}

  std::vector<TLcfgUnitItem*> PartyBattlers() override {
    std::vector<TLcfgUnitItem*> heroes;
    for (int32_t slot = 0; slot < party_.MemberCount; ++slot) heroes.push_back(party_.MemberAt(slot));
    return heroes;
  }
  std::vector<TLcfgUnitItem*> TroopBattlers() override { return {}; }
  void ShowMessage(const std::string& text, int32_t, int32_t) override { Record("message " + text); }
  void PlayOnTargets(int32_t animationId, const TLcfgUnitItem& battler, bool wait) override {
    Record("animation " + std::to_string(animationId) + " from " + battler.GetName() + (wait ? ", waited" : ""));
  }
  void PlaySound(TBattleSound sound) override { Record("system sound " + std::to_string(static_cast<int>(sound))); }
  void PlaySound(const TLcfSound& sound) override { Record("sound " + sound.Name); }
  void RunActionEvents(TLcfgUnitItem& battler) override { Record("events after " + battler.GetName()); }
  void SetSwitch(int32_t switchId, bool on) override {
    Record("switch " + std::to_string(switchId) + (on ? " on" : " off"));
  }
  void StartHeroMotion(TLcfgPlayerItem& hero) override { Record("motion of " + hero.GetName()); }
  void PartyFlees() override { Record("flight"); }

  std::vector<std::string> seen;

 private:
  void Record(const std::string& what) { seen.push_back(what); }
  TLcfgPartyInfo& party_;
};

class BattleActionsTest : public HeroFixture {
 protected:
  BattleActionsTest() {
    scene = kUnitSceneBattle;
    party.AddMember(1);
    party.AddMember(2);
    actions.StartBattle(0);
  }

  // The hero's action: `kind` on the member in `slot`.
  void Aim(TLcfgPlayerItem& hero, uint8_t kind, int32_t slot) {
    hero.Action.Reset();
    hero.Action.Kind = kind;
    hero.Action.TargetKind = TLcfgUnitActItem::atOneHero;
    hero.Action.TargetIndex = slot;
  }

  TBattleRules rules{world, bcNone};
  RecordingPresenter presenter{party};
  TBattleActions actions{world, rules, presenter};
};

// A medicine speaks its line and heals its target at once: no motion, no animation.
TEST_F(BattleActionsTest, AMedicineSpeaksAndHealsItsTarget) {
  TLcfItemItem& potion = *dataBase.Items.Find(kPotion);
  potion.Name = "Potion";
  potion.HpPoints = 30;
  potion.Uses = 1;
  party.AddItem(kPotion, 2);
  TLcfgPlayerItem& user = Hero(1);
  Hero(2).Hp = 10;
  Aim(user, TLcfgUnitActItem::akItem, 1);
  user.Action.ItemId = kPotion;

  actions.Carry(user, false);
  EXPECT_EQ(presenter.seen, (std::vector<std::string>{"message Hero1: Potion"}));
  EXPECT_EQ(Hero(2).Hp, 40);
  EXPECT_EQ(party.ItemCount(kPotion), 1);
  EXPECT_EQ(user.Motion, hmItem);
}

// A hero's skill speaks, starts the hero's motion and its animation without waiting;
// the effect and the SP cost come only when the motion reaches its moment.
TEST_F(BattleActionsTest, AHerosSkillTakesEffectAtItsMotionsMoment) {
  TLcfSkillItem& cure = *dataBase.Skills.Find(1);
  cure.Scope = TSkillScope::OneAlly;
  cure.AffectsHp = 1;
  cure.Power = 25;
  cure.HitRate = 100;
  cure.SpCost = 4;
  cure.Animation = 7;
  cure.AttackInfluence = cure.SpiritInfluence = cure.Variance = 0;
  TLcfgPlayerItem& caster = Hero(1);
  caster.LearnSkill(1);
  caster.Sp = 12;
  Hero(2).Hp = 10;
  Aim(caster, TLcfgUnitActItem::akSkill, 1);
  caster.Action.SkillId = 1;

  actions.Carry(caster, false);
  EXPECT_EQ(presenter.seen,
            (std::vector<std::string>{"message Hero1: Skill1", "motion of Hero1", "animation 7 from Hero1"}));
  EXPECT_EQ(Hero(2).Hp, 10);
  EXPECT_EQ(caster.Sp, 12);

  actions.ApplyHeroSkill(caster);
  EXPECT_EQ(Hero(2).Hp, 35);
  EXPECT_EQ(caster.Sp, 8);
  actions.ApplyHeroSkill(caster);  // a combo applies it again, but pays once
  EXPECT_EQ(caster.Sp, 8);
}

// A switch skill turns its switch on, plays its own sound and lets the events after the
// action run, without a motion.
TEST_F(BattleActionsTest, ASwitchSkillSetsItsSwitchAndRunsTheEvents) {
  TLcfSkillItem& bell = *dataBase.Skills.Find(2);
  bell.Type = TSkillType::Switch;
  bell.SwitchId = 12;
  bell.SoundEffect.Name = "Bell";
  TLcfgPlayerItem& caster = Hero(1);
  Aim(caster, TLcfgUnitActItem::akSkill, 0);
  caster.Action.SkillId = 2;
  caster.ActingState = 2;

  actions.Carry(caster, false);
  EXPECT_EQ(presenter.seen, (std::vector<std::string>{"message Hero1: Skill2", "switch 12 on", "sound Bell",
                                                      "events after Hero1"}));
  EXPECT_EQ(caster.ActingState, 0);
}

}  // namespace
