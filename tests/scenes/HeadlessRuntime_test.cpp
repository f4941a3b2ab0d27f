#include "scenes/HeadlessRuntime.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "files/LD_MapTree.h"
#include "files/LcfStream.h"
#include "platform/Error.h"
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

// A save that never says where the party stands is refused: played on no map, the game
// would save what it could not read back.
TEST(SaveLoading, ASaveWithoutThePartysPlaceIsRefused) {
  THeadlessRuntime runtime{"/nonexistent-yarrow-game/", testing::TempDir() + "yarrow-no-place-saves/", false};
  runtime.game.MakeScenes({});
  const auto path = ProjectSourceDir() / "fuzz" / "corpus" / "game" / "save_without_party_place";
  const std::vector<uint8_t> bytes = ReadFileBytes(path.string());
  try {
    runtime.saveData.LoadFromBytes(std::span<const uint8_t>(bytes.data(), bytes.size()));
    FAIL() << "the save was taken";
  } catch (const EGameError& error) {
    EXPECT_STREQ(error.what(), kMissingMapMessage);
  }
}

}  // namespace
