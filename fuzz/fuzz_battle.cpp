// A database from hostile bytes put into the demo game, and the battle test of its first
// troop fought for a bounded number of frames with Decision, the arrows and Cancel
// pressed in turn: every hero, monster, skill, item, condition, animation, terrain and
// battle event page the bytes describe is carried out by the real battle scene. Playing
// must end in the game's own error or leave the game able to go on; the sanitizers watch
// the rest.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/LD_DataBase.h"
#include "files/LcfStream.h"
#include "fuzz/FuzzDemoGame.h"
#include "party/LGD_PartyInfo.h"
#include "platform/Error.h"
#include "platform/Keys.h"
#include "scenes/LS_Battle.h"
#include "scenes/LS_Field.h"

namespace {

// Every frame counts, the battle's own waits and choices included.
constexpr uint64_t kFrames = 400;

struct EFramesSpent {};

std::vector<uint8_t> Bytes(TLctDataBase& db) {
  TMemoryStream out;
  db.SaveToStream(out);
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The keys a player presses, one now and then, so that every window and wait moves on.
void PressKeys(THeadlessRuntime& runtime, uint64_t frame) {
  static constexpr uint8_t kKeys[] = {vk::Space, vk::Space, vk::Down, vk::Space, vk::Up, vk::Escape, vk::Space};
  runtime.devices.ReleaseAllKeys();
  if (frame % 6 < 3) runtime.devices.SetKey(kKeys[(frame / 6) % std::size(kKeys)], true);
}

int32_t FirstTroop(const TLctDataBase& db) {
  for (int32_t id = 1; id <= db.MonsterGroups.Count(); ++id) {
    if (db.MonsterGroups.Find(id)) return id;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzDemoGame game("yarrow-fuzz-battle-");
  static const std::vector<uint8_t> demoDataBase = Bytes(game.runtime.dataBase);
  THeadlessRuntime& runtime = game.runtime;
  for (int i = 0; i < kSceneDebug; ++i) runtime.game.Scene(i).Reset();
  try {
    runtime.dataBase.LoadFromBytes(std::span<const uint8_t>(data, size));
  } catch (const EGameError&) {
    runtime.dataBase.LoadFromBytes(demoDataBase);
    return 0;
  }
  const uint64_t start = runtime.draw.FrameNumber();
  runtime.draw.hooks.frameEnded = [start](uint64_t frame) {
    PressKeys(game.runtime, frame);
    if (frame - start > kFrames) throw EFramesSpent{};
  };
  try {
    runtime.saveData.ResetAll();
    const int32_t troop = FirstTroop(runtime.dataBase);
    if (troop > 0) {
      runtime.system.SceneIndex = kSceneBattle;
      runtime.game.Play().PartyInfo().SetUpTestParty();
      TLcfBattleScene& battle = runtime.game.Battle();
      battle.BattleTest = true;
      battle.Setup.TroopId = troop;
      battle.Setup.Condition = static_cast<int32_t>(size % 5);
      battle.Setup.Terrain = 1 + static_cast<int32_t>(size % 2);  // a seed may draw either in frames
      while (runtime.system.SceneIndex == kSceneBattle) {
        runtime.input.Poll();
        battle.Update();
        runtime.draw.WaitFrame();
      }
    }
  } catch (const EGameError&) {
  } catch (const EFramesSpent&) {
  }
  runtime.draw.hooks.frameEnded = {};
  runtime.dataBase.LoadFromBytes(demoDataBase);
  return 0;
}
