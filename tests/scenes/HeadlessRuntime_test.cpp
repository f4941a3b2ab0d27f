#include "scenes/HeadlessRuntime.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "files/LcfStream.h"
#include "state/SaveData.h"
#include "support/TestPaths.h"

namespace {

// A save looked into without its game (the dump tool) shows what that save holds,
// whatever was read before it: events of an earlier save do not stay behind.
TEST(RecordsOnly, ASaveReadsTheSameWhateverWasReadBefore) {
  const auto folder = ProjectSourceDir() / "fuzz" / "corpus" / "save";
  const std::vector<std::string> names = {"in_progress.lsd", "heroes.lsd", "new_game.lsd"};
  const auto dumpOf = [&](THeadlessRuntime& runtime, const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFileBytes((folder / name).string());
    runtime.saveData.LoadFromBytes(std::span<const uint8_t>(bytes.data(), bytes.size()));
    return SaveDataToJson(runtime.saveData);
  };
  TSceneFlags flags;
  flags.recordsOnly = true;
  THeadlessRuntime shared{"", {}, false};
  shared.game.MakeScenes(flags);
  for (const std::string& first : names) {
    for (const std::string& second : names) {
      THeadlessRuntime fresh{"", {}, false};
      fresh.game.MakeScenes(flags);
      dumpOf(shared, first);
      EXPECT_EQ(dumpOf(shared, second), dumpOf(fresh, second)) << second << " after " << first;
    }
  }
}

}  // namespace
