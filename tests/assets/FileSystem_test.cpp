/*
 * Checks the file-system helpers: Clamp, the trailing delimiter, RIFF detection, and the user
 * folders taken from an environment. The environment is passed as a lambda over a map, so most
 * tests never read or change the real process environment. Only SystemEnvironment is checked
 * against the real one. The pictures folder test relies on the base fixture's environment, which
 * points the config folder into the test root.
 */
#include "assets/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "assets/AssetTestFolder.h"
#include "assets/Clamp.h"

namespace {

// Clamp(8, 5, 1): 8 is not below the low bound 5, so the high bound 1 answers.
TEST(ClampTest, BoundsAreTestedLowFirst) {
  EXPECT_EQ(Clamp(-5, 0, 10), 0);
  EXPECT_EQ(Clamp(15, 0, 10), 10);
  EXPECT_EQ(Clamp(7, 0, 10), 7);
  EXPECT_EQ(Clamp(0, 0, 10), 0);
  EXPECT_EQ(Clamp(10, 0, 10), 10);
  // With the bounds crossed the low bound answers for values below it, the high
  // bound for the rest.
  EXPECT_EQ(Clamp(3, 5, 1), 5);
  EXPECT_EQ(Clamp(8, 5, 1), 1);
  // The explicit template argument makes the bounds int64_t, so the maximum value is compared
  // without being narrowed.
  EXPECT_EQ(Clamp<int64_t>(std::numeric_limits<int64_t>::max(), 0, 999999), 999999);
}

TEST(IncludeTrailingDelimiterTest, AddsOneDelimiterToANonEmptyPath) {
  EXPECT_EQ(IncludeTrailingDelimiter("/games/a"), "/games/a/");
  EXPECT_EQ(IncludeTrailingDelimiter("/games/a/"), "/games/a/");
  EXPECT_EQ(IncludeTrailingDelimiter(""), "");  // never the root folder
}

class FileSystemTest : public AssetTestFolder {};

// The WAVE header is built with its length because it holds NUL bytes. "RIFF" alone is enough, and
// a missing file or a folder counts as not RIFF.
TEST_F(FileSystemTest, IsRiffFileReadsOnlyTheFirstFourBytes) {
  struct {
    const char* name;
    std::string content;
    bool riff;
  } cases[] = {
      {"wave.wav", std::string("RIFF\x24\0\0\0WAVE", 12), true},
      {"exact.wav", "RIFF", true},
      {"short.wav", "RIF", false},
      {"empty.wav", "", false},
      {"other.wav", "RIFX....", false},
      {"midi.mid", "MThd", false},
  };
  for (const auto& c : cases) {
    Touch(c.name, c.content);
    EXPECT_EQ(IsRiffFile(Root() + c.name), c.riff) << c.name;
  }
  EXPECT_FALSE(IsRiffFile(Root() + "missing.wav"));
  EXPECT_FALSE(IsRiffFile(Game()));
}

// An XDG variable counts only when it is an absolute path. Otherwise HOME plus the conventional
// subfolder is used. Results end in exactly one delimiter ("/h/" gives "/h/.config/"), and with
// neither variable set the answer is "".
TEST_F(FileSystemTest, BaseFoldersFollowTheDesktopConventions) {
  const auto env = [](std::map<std::string, std::string> vars) -> TEnvironment {
    return [vars](const std::string& name) -> std::optional<std::string> {
      auto it = vars.find(name);
      return it == vars.end() ? std::nullopt : std::optional(it->second);
    };
  };
  EXPECT_EQ(GetConfigFolder(env({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})), "/c/");
  EXPECT_EQ(GetConfigFolder(env({{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}})), "/h/.config/");
  EXPECT_EQ(GetConfigFolder(env({{"XDG_CONFIG_HOME", ""}, {"HOME", "/h/"}})), "/h/.config/");
  EXPECT_EQ(GetConfigFolder(env({})), "");
  EXPECT_EQ(GetDataFolder(env({{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}})), "/d/");
  EXPECT_EQ(GetDataFolder(env({{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}})), "/h/.local/share/");
  EXPECT_EQ(GetDataFolder(env({})), "");
  EXPECT_EQ(GetCacheFolder(env({{"XDG_CACHE_HOME", "/c/"}, {"HOME", "/h"}})), "/c/");
  EXPECT_EQ(GetCacheFolder(env({{"HOME", "/h"}})), "/h/.cache/");
  EXPECT_EQ(GetCacheFolder(env({{"XDG_CACHE_HOME", ""}})), "");
}

// user-dirs.dirs is read from the config folder that the fixture's environment sets, and $HOME
// inside it is expanded. An XDG_PICTURES_DIR variable wins over the file. Without the file, HOME
// is the answer, and with no HOME either, the temp folder is.
TEST_F(FileSystemTest, PicturesFolderFromUserDirsThenHome) {
  Touch("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Shots\"\n");
  EXPECT_EQ(GetPicturesFolder(Environment({{"HOME", "/h"}})), "/h/Shots/");
  EXPECT_EQ(GetPicturesFolder(Environment({{"HOME", "/h"}, {"XDG_PICTURES_DIR", "/p"}})), "/p/");
  std::filesystem::remove(Root() + "config/user-dirs.dirs");
  EXPECT_EQ(GetPicturesFolder(Environment({{"HOME", "/h"}})), "/h/");
  EXPECT_EQ(GetPicturesFolder(Environment()), GetTempFolder());
}

// The second name is chosen so that it is unset in any ordinary environment.
TEST(SystemEnvironmentTest, ReadsTheProcessEnvironment) {
  const char* path = std::getenv("PATH");
  EXPECT_EQ(SystemEnvironment()("PATH"), path ? std::optional<std::string>(path) : std::nullopt);
  EXPECT_EQ(SystemEnvironment()("YARROW_SURELY_NOT_SET_42"), std::nullopt);
}

}  // namespace
