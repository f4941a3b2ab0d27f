// The battlers of one battle frame on the demo game's pictures: four heroes striking in
// turn with their weapons and eight monsters placed automatically, each frame their
// motion step, the drawing order, their pictures and their number pop-ups.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "assets/AssetFinder.h"
#include "battle/LGD_BattlePlacement.h"
#include "battle/LGD_BattlerDrawing.h"
#include "battle/LGD_HeroMotion.h"
#include "files/LD_DataBase.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "bench/BenchDemoGame.h"
#include "tools/demo_game.h"

namespace fs = std::filesystem;

namespace {

// Frame targets troop member k with hero k, so this must be at least the party size.
constexpr int32_t kMonsters = 8;

// The folder is written once per process and reused by every construction of the bench.
const fs::path& DemoGame() { return bench::DemoGame("battlers"); }

// A scene that lets every strike land at once and plays no animation.
class TBenchHost : public THeroMotionHost {
 public:
  explicit TBenchHost(const TLcfgMonster& troop) : troop_(troop) {}
  bool AnimationPlaying(bool) const override { return false; }
  void PlayAnimation(int32_t, bool, int32_t, bool) override {}
  void LandStrike(TLcfgPlayerItem&, int32_t, int32_t) override {}
  void ApplySkill(TLcfgPlayerItem&) override {}
  void RunActionEvents(TLcfgPlayerItem&) override {}
  void PlayAnimationSounds(int32_t, int32_t) override {}
  bool InterpreterBusy() const override { return false; }
  int32_t Phase() const override { return 0; }
  bool CanEscape() const override { return true; }
  TBattleCondition Condition() const override { return bcNone; }
  int32_t PartySize() const override { return 4; }
  bool HeroAlive(int32_t) const override { return true; }
  int32_t TroopSize() const override { return troop_.Count(); }
  TBattlerSpot Monster(int32_t position) const override {
    const TLcfgMonsterItem& m = *troop_.ItemAt(position);
    return {m.X, m.Y, m.Picture.Width(), m.Picture.Height(), m.Present != 0, m.Alive()};
  }

 private:
  const TLcfgMonster& troop_;
};

struct TBattlersBench {
  TBattlersBench() {
    dataBase.Load(DemoGame());
    world.party = &party;
    // A fixed random value keeps runs comparable: random(10) always gives 5.
    world.random = [](int32_t n) { return n / 2; };
    world.sceneIndex = [] { return kUnitSceneBattle; };
    heroes.Reset();
    party.AttachHeroes(&heroes);
    // Up to four heroes are added, fewer if the database has fewer.
    for (int32_t id = 1; id <= 4 && id <= dataBase.Heroes.Count(); ++id) party.AddMember(id);
    TLcfMonGroupItem& group = dataBase.MonsterGroups.Append();
    group.AutoAlign = 1;
    // Monster ids cycle through the database: with three monsters the eight members are 1, 2, 3,
    // 1, 2, 3, 1, 2.
    for (int32_t i = 0; i < kMonsters; ++i) group.Members.Append().MonsterId = 1 + i % dataBase.Monsters.Count();
    // Pictures are sized from their files, hue-shifted, and mirrored when asked.
    services.loadPicture = [this](TVesperSheet& sheet, const std::string& file, int32_t hue, bool mirrored) {
      sheet.sizeFromImage = true;
      sheet.transparent = true;
      sheet.LoadFromFile(assets.FindAsset(kMonsterFolder, file), false);
      sheet.ShiftHue(hue);
      if (mirrored) sheet.MirrorHorizontally();
    };
    // The services are completed before the troop is set up from the appended group.
    services.autoPlace = MonsterAutoPlace(situation);
    troop.SetUpTroop(group.Index, situation.condition, false);
    TPartyPlacement placement;
    placement.automatic = true;
    PlaceParty(party, placement);
    SetHeroFacings(party, troop, bcNone);
    SetFacings(troop, party, bcNone);
  }

  // One frame: the heroes act in turn, one after the other, and everyone is drawn.
  void Frame() {
    troop.StepFrame();
    for (int32_t slot = 0; slot < party.MemberCount; ++slot) {
      TLcfgPlayerItem& hero = *party.MemberAt(slot);
      // Only the idle hero whose turn it is starts a strike; the turn then wraps, so with four
      // heroes turn 3 goes back to 0.
      if (hero.Motion == hmIdle && slot == turn_) {
        hero.Action.Kind = TLcfgUnitActItem::akBasic;
        hero.Action.BasicKind = 0;
        hero.Action.TargetKind = TLcfgUnitActItem::atOneMonster;
        hero.Action.TargetIndex = slot;
        StartHeroMotion(hero, host);
        // Blinking and pop-up counters are set on the struck monster so that both are drawn.
        troop.ItemAt(slot)->BlinkFrames = 20;
        troop.ItemAt(slot)->PopupCounter = 127;
        turn_ = (turn_ + 1) % party.MemberCount;
      }
      // Every hero's motion advances every frame, including heroes that did not just start.
      StepHeroMotion(hero, host);
    }
    const TBattleView view;
    // Battlers are drawn in one pass and pop-ups in a second, so every pop-up lies over every
    // battler.
    for (const TOrder& order : BattlerOrder(troop, party)) drawing.DrawBattler(board, order, view);
    for (const TOrder& order : BattlerOrder(troop, party)) drawing.DrawPopup(board, order, view);
  }

  // Members are built in declaration order: world after dataBase, troop after services, host after
  // troop, drawing after assets, troop and party.
  TLctDataBase dataBase;
  TUnitWorld world{dataBase};
  TLcfgPartyInfo party{TPartyInfoServices{dataBase, {}, {}, {}}};
  TLcfgPlayer heroes{world};
  TAssetFinder assets{DemoGame().string()};
  TPlacementSituation situation;
  TMonsterServices services;
  TLcfgMonster troop{world, services};
  TBenchHost host{troop};
  TBattlerDrawing drawing{assets, troop, party};
  TVesperBoard board{320, 240};
  int32_t turn_ = 0;
};

void BM_BattlersFrame(benchmark::State& state) {
  TBattlersBench bench;
  // 120 untimed frames load the sheets and set the motions going before timing.
  for (int i = 0; i < 120; ++i) bench.Frame();  // sheets loaded, motions under way
  for (auto _ : state) {
    bench.Frame();
    benchmark::DoNotOptimize(bench.board.Pixels());
  }
}

}  // namespace

BENCHMARK(BM_BattlersFrame)->Unit(benchmark::kMicrosecond);
// This supplies the program's main, which runs every registered benchmark.
BENCHMARK_MAIN();
