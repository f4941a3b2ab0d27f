// An event script from hostile bytes, run in a field of real runtime state (world,
// system state, party record, message window): as the main script of map event 1, as
// that event's parallel page, and as the common event it may call, for a bounded
// number of frames with keys pressed now and then. Running
// must end in the game's own error or leave the game able to go on; the sanitizers
// watch the rest.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "files/LD_Map.h"
#include "platform/Error.h"
#include "platform/Keys.h"
#include "scenes/HeadlessRuntime.h"
#include "scenes/LS_Field.h"
#include "world/LGD_Event.h"

namespace {

constexpr int kFrames = 8;
constexpr int32_t kMapId = 1;
constexpr int32_t kScriptEvent = 1;
constexpr int32_t kCalledCommonEvent = 1;

std::filesystem::path MakeGameFolder() {
  std::random_device entropy;
  auto folder = std::filesystem::temp_directory_path() / ("yarrow-fuzz-script-" + std::to_string(entropy()));
  std::filesystem::create_directories(folder);
  return folder;
}

// A map of ground with event 1, whose page runs in parallel, and event 2, a plain
// event a script can address, call or erase.
void WriteMap(const std::filesystem::path& folder) {
  TLcfMap map;
  map.ChipSetId = 1;
  map.SetSize(20, 15);
  std::fill(map.LowerLayer.Tiles().begin(), map.LowerLayer.Tiles().end(), 5000);
  for (int32_t id : {kScriptEvent, 2}) {
    TLcfEventItem& event = map.Events.GetOrCreate(id);
    event.X = 3 * id;
    event.Y = 2;
    TLcfEventPageItem& page = event.Pages.GetOrCreate(1);
    page.Layer = 1;
    page.Trigger = id == kScriptEvent ? ptParallel : ptAction;
  }
  map.SaveToFile(folder / MapFileName(kMapId));
}

// Made once: building the game is far slower than running a short script.
struct TFuzzGame {
  TFuzzGame() {
    runtime.dataBase.TileSets.GetOrCreate(1);
    runtime.dataBase.Heroes.Resize(4);
    runtime.dataBase.CommonEvents.GetOrCreate(kCalledCommonEvent).Trigger = TLcfCommonEventItem::kTriggerCalled;
    WriteMap(folder);
    runtime.game.MakeScenes({});
  }

  std::filesystem::path folder = MakeGameFolder();
  THeadlessRuntime runtime{folder.string() + "/", {}, false};
  TLcfFieldScene& field() { return runtime.game.Field(); }
};

// Keys of one frame: now and then the decision key, so that messages close and key
// inputs and waits for a key go on, and a direction or a digit.
void PressKeys(TFuzzGame& game, int frame) {
  static constexpr uint8_t kKeys[] = {vk::Space, vk::Down, vk::Numpad(4), vk::Up, vk::Space, vk::Right};
  game.runtime.devices.ReleaseAllKeys();
  if (frame % 2 == 0) game.runtime.devices.SetKey(kKeys[(frame / 2) % std::size(kKeys)], true);
  game.runtime.clock.Sleep(10);
  game.runtime.input.Poll();
}

void Play(TFuzzGame& game, const TLcfEventScriptList& script) {
  game.runtime.dataBase.CommonEvents.ById(kCalledCommonEvent).Script = script;
  game.field().Reset();
  game.runtime.saveData.ResetAll();
  game.field().MoveParty(kMapId, 1, 1);
  game.field().Entered = true;
  TLcfgEventItem& event = TLcfgEvent(game.field().Play().World().Map()).ById(kScriptEvent);
  event.Parallel->Start(script, kScriptEvent);
  game.field().Play().Interpreter().Start(script, kScriptEvent);
  for (int frame = 0; frame < kFrames; ++frame) {
    PressKeys(game, frame);
    ++game.runtime.saveData.System().FrameCounter;
    game.field().Update();
    if (frame % 4 == 3) game.field().Draw();
    if (game.runtime.saveData.System().SceneIndex != kSceneField) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzGame game;
  TLcfEventScriptList script;
  try {
    TMemoryStream bytes(std::span<const uint8_t>(data, size));
    script.ParseScript(bytes);
  } catch (const EGameError&) {
    return 0;
  }
  try {
    Play(game, script);
  } catch (const EGameError&) {
    // The game's own message: the program would show it and end.
  } catch (const EVesperDrawReset&) {
    // A return to the title.
  }
  return 0;
}
