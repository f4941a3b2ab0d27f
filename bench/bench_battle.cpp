// The battle scene of the demo game with eight monsters against four heroes, while a
// battle animation plays over the whole troop and every gauge runs. One iteration is one
// frame (update and draw); gauges are held below full so that no action takes the frame
// into a wait of its own. The counters are those of the field benchmark; the goal is the
// same small share of the 1000/60 ms frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "files/LD_DataBase.h"
#include "graphics/BuiltinResources.h"
#include "party/LGD_PartyInfo.h"
#include "scenes/HeadlessRuntime.h"
#include "scenes/LS_Battle.h"
#include "scenes/LS_Field.h"
#include "bench/BenchDemoGame.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWarmUpFrames = 120;
constexpr int32_t kTroopSize = 8;
constexpr int32_t kPartySize = 4;
constexpr int32_t kAnimation = 2;

class TBattleBench {
 public:
  explicit TBattleBench(const fs::path& game) : game_(game.string() + "/") {
    RegisterBuiltinResources();
    game_.game.LoadProject();
    AddLargeTroop();
    game_.saveData.ResetAll();
    game_.game.MakeScenes({});
    TLcfgPartyInfo& party = game_.game.Play().PartyInfo();
    for (int32_t id = 1; id <= kPartySize; ++id) {
      if (party.MemberCount < kPartySize) party.AddMember(id);
    }
    TLcfBattleScene& battle = game_.game.Battle();
    battle.Setup.TroopId = troopId_;
    battle.Setup.Condition = 0;
    battle.Setup.BackdropName = "Grassland";
    game_.system.SceneIndex = kSceneBattle;
    for (int32_t i = 0; i < kWarmUpFrames; ++i) Update();
    Draw();
  }

  void Update() {
    TLcfBattleScene& battle = game_.game.Battle();
    HoldGauges();
    if (battle.Started() && !battle.AnimationPlaying()) battle.ShowBattleAnimation(kAnimation, -1, false);
    battle.RunFrame();
  }
  void Draw() { game_.game.Battle().Draw(); }

 private:
  // The demo's monsters, eight of them, too tough to fall while measured.
  void AddLargeTroop() {
    TLctDataBase& db = game_.dataBase;
    troopId_ = db.MonsterGroups.Count() + 1;
    TLcfMonGroupItem& troop = db.MonsterGroups.GetOrCreate(troopId_);
    troop.Name = "Bench Troop";
    troop.AutoAlign = 1;
    for (int32_t i = 0; i < kTroopSize; ++i) {
      TLcfMonGroupMonsterItem& member = troop.Members.Append();
      member.MonsterId = 1 + i % std::max(1, db.Monsters.Count() - 1);
      member.X = 40 + 30 * i;
      member.Y = 80 + 10 * (i % 3);
    }
  }

  void HoldGauges() {
    TLcfBattleScene& battle = game_.game.Battle();
    for (int32_t i = 0; i < battle.Troop().Count(); ++i) battle.Troop().ItemAt(i)->Gauge = 0;
    TLcfgPartyInfo& party = game_.game.Play().PartyInfo();
    for (int32_t slot = 0; slot < kPartySize; ++slot) {
      if (TLcfgPlayerItem* hero = party.MemberAt(slot)) hero->Gauge = 0;
    }
  }

  THeadlessRuntime game_;
  int32_t troopId_ = 0;
};

const fs::path& DemoGame() { return bench::DemoGame("battle"); }

void BM_BattleFrame(benchmark::State& state) {
  TBattleBench bench(DemoGame());
  bench::TFrameTimes times;
  for (auto _ : state) times.Measure([&] { bench.Update(); }, [&] { bench.Draw(); });
  times.Report(state);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
