// A save file from hostile bytes, loaded into the demo game as the player assembles it
// (every record plugged, the party's map loaded from the game), then played for a few
// hundred frames with keys pressed now and then, saved, loaded again and saved again:
// loading ends in the game's own error or in a game that plays, and what it saves reads
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Keys.h"
#include "fuzz/FuzzDemoGame.h"
#include "scenes/HeadlessRuntime.h"
#include "state/SaveData.h"
#include "tools/demo_game.h"

namespace {

constexpr int kFrames = 240;

std::vector<uint8_t> Save(TLcfgSaveData& saveData) {
  TMemoryStream out;
  saveData.SaveToStream(out);
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The decision key every few frames, so that messages close and choices are made, and
// the arrows in turn, so that the party walks into what the save put around it.
void PressKeys(THeadlessRuntime& runtime, int frame) {
  static constexpr uint8_t kKeys[] = {vk::Space, vk::Down, vk::Right, vk::Space, vk::Up, vk::Left, vk::Down};
  runtime.devices.ReleaseAllKeys();
  if (frame % 12 < 9) runtime.devices.SetKey(kKeys[(frame / 12) % std::size(kKeys)], true);
}

// Plays on while the game stays on the field; a scene change (a battle, the save screen,
// the game over) ends the run, since those scenes wait for a person.
void Play(THeadlessRuntime& runtime) {
  runtime.system.SceneIndex = kSceneField;
  for (int frame = 0; frame < kFrames && runtime.system.SceneIndex == kSceneField; ++frame) {
    PressKeys(runtime, frame);
    runtime.UpdateFrame();
    if (frame % 8 == 7 && runtime.system.SceneIndex == kSceneField) runtime.game.Scene(kSceneField).Draw();
    runtime.draw.WaitFrame();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzDemoGame game("yarrow-fuzz-game-");
  THeadlessRuntime& runtime = game.runtime;
  TLcfgSaveData& saveData = runtime.saveData;
  saveData.HeaderOnly = false;
  for (int i = 0; i < kSceneDebug; ++i) runtime.game.Scene(i).Reset();
  try {
    saveData.LoadFromBytes(std::span<const uint8_t>(data, size));
    Play(runtime);
  } catch (const EGameError&) {
    return 0;
  }
  const std::vector<uint8_t> first = Save(saveData);
  try {
    saveData.LoadFromBytes(first);
  } catch (const EGameError&) {
    std::abort();  // what the game saved must load
  }
  if (Save(saveData) != first) std::abort();
  return 0;
}
