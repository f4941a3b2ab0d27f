// Hero state: a new game's reset of every hero of a large database, a hero taken from
// level 1 to the top and back, and the heroes' save record written and read.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"

namespace {

constexpr int32_t kHeroes = 3000;

// Heroes start at levels 1 to 40 (id 39 gives 40, id 40 gives 1). Each hero learns 15 skills, at
// levels 1, 8 and on up to 99, with skill ids 1 + level % 50, which stay within the 50 skills.
void FillHeroes(TLctDataBase& db) {
  db.Heroes.Resize(kHeroes);
  db.Skills.Resize(50);
  db.Items.Resize(20);
  for (int32_t id = 1; id <= kHeroes; ++id) {
    TLcfPlayerItem& hero = *db.Heroes.Find(id);
    hero.InitialLevel = 1 + id % 40;
    hero.MaxLevel = 99;
    hero.ExpBase = 300;
    hero.ExpExtra = 300;
    for (size_t i = 0; i < hero.ParameterCurves.size(); ++i) hero.ParameterCurves[i] = static_cast<uint16_t>(10 + i % 99);
    for (int32_t level = 1; level <= 99; level += 7) {
      TLcfLearningItem& entry = hero.Learning.Append();
      entry.Level = level;
      entry.SkillId = 1 + level % 50;
    }
  }
}

// db is declared first, so it exists before world and heroes, which are built with it, are
// constructed.
struct THeroesBench {
  THeroesBench() { FillHeroes(db); }
  TLctDataBase db;
  TUnitWorld world{db};
  TLcfgPlayer heroes{world};
};

void BM_ResetEveryHero(benchmark::State& state) {
  THeroesBench bench;
  for (auto _ : state) {
    // Each iteration resets all 3000 heroes again, so items processed count heroes.
    bench.heroes.Reset();
    benchmark::DoNotOptimize(bench.heroes.Count());
  }
  state.SetItemsProcessed(state.iterations() * kHeroes);
}

void BM_LevelsUpAndDown(benchmark::State& state) {
  THeroesBench bench;
  TLcfgPlayerItem& hero = bench.heroes.Hero(1);
  for (auto _ : state) {
    // Goes up and then back down by the same amount, so every iteration starts from the same hero
    // state.
    hero.LevelUp(98, false);
    hero.LevelDown(98);
    benchmark::DoNotOptimize(hero.Level);
  }
}

void BM_SaveAndLoadHeroes(benchmark::State& state) {
  THeroesBench bench;
  TLcfgPlayer copy{bench.world};
  for (auto _ : state) {
    // A new stream each iteration keeps earlier output out of the one being read. It is rewound
    // before loading, because saving leaves it at its end.
    TMemoryStream stream;
    bench.heroes.SaveToStream(stream);
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    benchmark::DoNotOptimize(copy.Count());
  }
  state.SetItemsProcessed(state.iterations() * kHeroes);
}

}  // namespace

BENCHMARK(BM_ResetEveryHero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelsUpAndDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAndLoadHeroes)->Unit(benchmark::kMillisecond);
