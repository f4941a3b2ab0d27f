// The battle windows of one frame: every window's update and the drawing of windows,
// gauges, faces, target cursor and timers, for a party of four in each layout.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_System.h"
#include "input/MultiInput.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Clock.h"
#include "platform/Glyphs.h"
#include "platform/InputState.h"
#include "windows/BattleWindows.h"

namespace {

// Pictures of the right sizes with varied pixels: the costs are the blits, not the art.
void FillSheet(TVesperSheet& sheet, int32_t width, int32_t height) {
  // Every pixel gets (x * 7 + y * 13) % 200 + 1, so values run from 1 to 200 and never 0; pixel
  // (1, 1), for example, gets 20 % 200 + 1 = 21.
  sheet.SetSize(width, height);
  sheet.transparent = true;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) sheet.Row(y)[x] = static_cast<uint8_t>((x * 7 + y * 13) % 200 + 1);
  }
}

// The window services give every style flag false and drop every sound, so the frame's cost is the
// windows' update and drawing alone.
class BenchServices : public TWindowServices {
 public:
  TWindowStyle Style() const override { return {false, false, false}; }
  void PlaySound(TSystemSound) override {}
};

// The bench is both the model the battle windows query, through the overrides below, and the owner
// of every object they are built on. Its constructor fills the database with four heroes, two
// conditions, four commands and one monster placed eight times in group 1.
struct TBattleBench : TBattleWindowModel {
  explicit TBattleBench(int32_t layout) : look{layout, false, false} {
    FillSheet(graphic.SystemSheet(), 160, 80);
    FillSheet(graphic.System2Sheet(), 80, 96);
    FillSheet(graphic.GaugeSheet(), 80, 16);
    FillSheet(face, 48, 48);
    db.Heroes.Resize(4);
    db.Conditions.Resize(2);
    db.Conditions.Find(2)->Name = "Poison";
    db.BattleSystem.Commands.Resize(4);
    for (int32_t id = 1; id <= 4; ++id) {
      TLcfPlayerItem& hero = *db.Heroes.Find(id);
      hero.Name = "Hero" + std::to_string(id);
      hero.InitialLevel = 1;
      hero.MaxLevel = 99;
      // Every parameter curve is set to 500, whatever the curve array's length.
      for (size_t i = 0; i < hero.ParameterCurves.size(); ++i) hero.ParameterCurves[i] = 500;
      hero.BattleCommands = {1, 2, 3, 4, 0, 0, 0};
      db.BattleSystem.Commands.Find(id)->Name = "Command";
    }
    db.Monsters.Resize(1);
    db.Monsters.Find(1)->Name = "Slime";
    db.Monsters.Find(1)->MaxHp = 50;
    db.MonsterGroups.Resize(1);
    for (int32_t i = 0; i < 8; ++i) {
      TLcfMonGroupMonsterItem& member = db.MonsterGroups.Find(1)->Members.Append();
      member.MonsterId = 1;
      member.X = 30 + 25 * i;
      member.Y = 60 + 10 * i;
    }
    world.party = &party;
    world.sceneIndex = [] { return kUnitSceneBattle; };
    heroes.Reset();
    party.AttachHeroes(&heroes);
    for (int32_t id = 1; id <= 4; ++id) party.AddMember(id);
    // The hero in slot 1 carries condition 2, named "Poison", so the status window has a condition
    // name to draw.
    party.MemberAt(1)->AddCondition(2);
    TBattleCondition condition = bcNone;
    troop.SetUpTroop(1, condition, false);
    // The gauges are staggered by slot: 0, 75000, 150000 and 225000, since 300000 * slot / 4 gives
    // those for slots 0 to 3.
    for (int32_t slot = 0; slot < 4; ++slot) party.MemberAt(slot)->Gauge = 300000 * slot / 4;
  }

  TBattleLook Look() const override { return look; }
  const TLctDataBase& DataBase() const override { return db; }
  int32_t PartySize() const override { return party.MemberCount; }
  TLcfgPlayerItem* Member(int32_t slot) const override { return party.MemberAt(slot); }
  // Every hero gets the same 48 x 48 face, whatever index is passed.
  void DrawFace(int32_t, TVesperBoard& board, int32_t x, int32_t y) override { board.Blit(x, y, face.Bounds(), face); }
  TLcfgMonster& Troop() const override { return troop; }
  int32_t InputState() const override { return 1; }
  // Slot 0 is always reported as waiting, and the input state is always 1, so each frame sees the
  // same command state.
  std::vector<int32_t> WaitingHeroes() const override { return {0}; }
  bool OnAuto(int32_t) const override { return false; }
  bool CanEscapeFromPartyCommand() const override { return true; }
  bool CanEscapeAsAction() const override { return true; }

  // Members are built in this order, and each later member takes references to earlier ones: world
  // to db, heroes to world, input to devices and clock, context to screen, input, graphic and
  // services. Moving a field above the ones it names would hand it an unbuilt object.
  TBattleLook look;
  TLctDataBase db;
  TUnitWorld world{db};
  TLcfgPartyInfo party{TPartyInfoServices{db, {}, {}, {}}};
  TLcfgPlayer heroes{world};
  TMonsterServices monsterServices;
  // It is mutable because Troop() is const yet returns a non-const reference.
  mutable TLcfgMonster troop{world, monsterServices};
  TVesperSheet face;
  platform::SimulatedClock clock;
  platform::InputState devices;
  TMultiInput input{devices, clock};
  platform::BoxGlyphRenderer glyphs;
  // The lookup returns an empty optional for every name, so no files are found and the sheets
  // filled above are what gets drawn.
  TAssetFinder assets{"/nonexistent-game", {"", [](const std::string&) { return std::optional<std::string>{}; }}};
  TLcfSystemGraphic graphic{assets, glyphs};
  TVesperBoard screen{320, 240};
  BenchServices services;
  TWindowContext context{screen, input, graphic, services};
  TCommonWindowData data{db, party, heroes};
};

// The windows are put into one fixed state before timing: party command opened, command 0 given,
// one message line, monster targeting begun, and the first timer shown.
void BM_BattleWindowsFrame(benchmark::State& state) {
  TBattleBench bench(static_cast<int32_t>(state.range(0)));
  TBattleWindows windows(bench.context, bench.data, bench);
  windows.OpenPartyCommand();
  windows.GiveCommand(0);
  windows.messages.ClearMessages();
  windows.messages.SetMessageLine(0, "Slime attacks!");
  windows.BeginMonsterTarget();
  TBattleDrawState draw;
  draw.targetSelecting = true;
  draw.timerShown = {true, false};
  for (auto _ : state) {
    // The same five windows are updated in this order each iteration before the single draw.
    for (TLcfWindow* window : std::initializer_list<TLcfWindow*>{&windows.monsters, &windows.heroCommand,
                                                                &windows.status, &windows.partyCommand,
                                                                &windows.messages})
      window->Update();
    windows.Draw(draw);
    // Reading one pixel of the screen keeps the drawing from being optimised away.
    benchmark::DoNotOptimize(bench.screen.Row(200)[100]);
  }
}
// One run for each of the three battle layouts.
BENCHMARK(BM_BattleWindowsFrame)->Arg(blTraditional)->Arg(blAlternative)->Arg(blGauge)->Unit(benchmark::kMicrosecond);

}  // namespace
