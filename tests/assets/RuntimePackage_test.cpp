/*
 * Checks how TAssetFinder settles on a runtime package folder: the command-line option first, then
 * YARROW_RUNTIME_PACKAGE, then the RuntimePackagePath setting in Talewright.ini under the user's
 * config folder, with an RTP folder inside the game last. It also covers writing that setting
 * back, refusing to start without a package, and the exact text shown then. The fixture's
 * environment points the config folder into the test root, so the real settings are never touched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/AssetFinder.h"
#include "assets/AssetTestFolder.h"
#include "files/IniFile.h"

namespace {

class RuntimePackageTest : public AssetTestFolder {
 protected:
  // Writes the whole setting file, so any earlier content is replaced.
  void Store(const std::string& packagePath) const {
    Touch("config/Morrowfen/Talewright.ini", "[Talewright]\nRuntimePackagePath=" + packagePath + "\n");
  }
  // "<missing>" tells a key that is absent apart from one stored as empty.
  std::string Stored() const {
    return TIniFile(SettingFile()).ReadString("Talewright", "RuntimePackagePath", "<missing>");
  }
};

// Each answer ends in a delimiter. An empty variable counts as unset, so "setting alone" falls
// through to the stored value.
TEST_F(RuntimePackageTest, OptionThenEnvironmentThenStoredSetting) {
  struct {
    const char* what;
    std::string option, variable, stored, expected;
  } cases[] = {
      {"option wins", "/opt/a", "/env/b", "/ini/c", "/opt/a/"},
      {"environment before setting", "", "/env/b", "/ini/c", "/env/b/"},
      {"setting alone", "", "", "/ini/c/", "/ini/c/"},
      {"nothing set", "", "", "", ""},
  };
  for (const auto& c : cases) {
    Store(c.stored);
    TAssetFinder finder(Game(), Settings(c.option, {{"YARROW_RUNTIME_PACKAGE", c.variable}}));
    EXPECT_EQ(finder.GetRuntimePackagePath(), c.expected) << c.what;
  }
}

// The block ends the first finder before the file is read. The setting is stored as given, without
// the delimiter the getter adds.
TEST_F(RuntimePackageTest, SettingIsWrittenBackAndReadByTheNextRun) {
  {
    TAssetFinder finder(Game(), Settings());
    EXPECT_EQ(finder.GetRuntimePackagePath(), "");
    finder.SetRuntimePackagePath(Root() + "package");
    EXPECT_EQ(finder.GetRuntimePackagePath(), Package());
  }
  EXPECT_EQ(Stored(), Root() + "package");
  TAssetFinder nextRun(Game(), Settings());
  EXPECT_EQ(nextRun.GetRuntimePackagePath(), Package());
}

// Writing one key keeps the other keys of the same section.
TEST_F(RuntimePackageTest, WritingKeepsTheRestOfTheSettingFile) {
  Touch("config/Morrowfen/Talewright.ini", "[Talewright]\nOther=1\n");
  TAssetFinder finder(Game(), Settings());
  finder.SetRuntimePackagePath("/rtp");
  const TIniFile ini(SettingFile());
  EXPECT_EQ(ini.ReadString("Talewright", "Other", ""), "1");
  EXPECT_EQ(ini.ReadString("Talewright", "RuntimePackagePath", ""), "/rtp");
}

// An environment with neither HOME nor XDG_CONFIG_HOME gives no config folder, so the set value is
// neither stored nor returned.
TEST_F(RuntimePackageTest, WithoutAnyConfigFolderNothingIsStored) {
  const TEnvironment empty = [](const std::string&) { return std::optional<std::string>(); };
  TAssetFinder finder(Game(), {"", empty});
  finder.SetRuntimePackagePath("/rtp");
  EXPECT_EQ(finder.GetRuntimePackagePath(), "");
}

// A game's own package serves that game only: storing it would hand one downloaded
// game's folder to every game played later.
TEST_F(RuntimePackageTest, RtpFolderOfTheGameServesItAloneAndIsNeverStored) {
  Touch("game/RTP/Title/Title.bmp");
  TAssetFinder finder(Game(), Settings());
  EXPECT_EQ(finder.FindAsset(kTitleFolder, "Title"), Game() + "RTP/Title/Title.bmp");
  // The RTP folder is reported with a delimiter but not written to the setting, so a finder for
  // another game finds no package.
  EXPECT_EQ(finder.GetRuntimePackagePath(), Game() + "RTP/");
  EXPECT_EQ(Stored(), "<missing>");
  EXPECT_FALSE(IsRuntimePackageMissing(finder));
  TAssetFinder later(Root() + "another-game", Settings());
  EXPECT_EQ(later.GetRuntimePackagePath(), "");
}

// Even with an RTP folder present, the stored setting is used, and it is left as it was.
TEST_F(RuntimePackageTest, StoredSettingWinsOverTheRtpFolder) {
  Touch("game/RTP/Title/Title.bmp");
  Store(Root() + "package");
  TAssetFinder finder(Game(), Settings());
  EXPECT_EQ(finder.GetRuntimePackagePath(), Package());
  EXPECT_EQ(Stored(), Root() + "package");
}

// The game folder is rebuilt for each case, so an ini from an earlier case cannot remain. Any
// nonzero flag, hexadecimal "$10" included, lets the game start. A zero flag, text that is not a
// number, or the key in another section does not, and a package given as an option always does.
TEST_F(RuntimePackageTest, StartIsRefusedOnlyWithoutPackageAndWithoutFlag) {
  struct {
    const char* what;
    std::string iniFile, ini, option;
    bool missing;
  } cases[] = {
      {"no ini, no package", "", "", "", true},
      {"flag set", "Yarrow.ini", "[Yarrow]\nFullPackageFlag=1\n", "", false},
      {"flag set, file name in other case", "YARROW.INI", "[Yarrow]\nFullPackageFlag=1\n", "", false},
      {"flag as hexadecimal", "Yarrow.ini", "[Yarrow]\nFullPackageFlag=$10\n", "", false},
      {"flag zero", "Yarrow.ini", "[Yarrow]\nFullPackageFlag=0\n", "", true},
      {"flag not a number", "Yarrow.ini", "[Yarrow]\nFullPackageFlag=yes\n", "", true},
      {"flag in another section", "Yarrow.ini", "[Game]\nFullPackageFlag=1\n", "", true},
      {"package given", "", "", "/rtp", false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(Game());
    std::filesystem::create_directories(Game());
    if (!c.iniFile.empty()) Touch("game/" + c.iniFile, c.ini);
    TAssetFinder finder(Game(), Settings(c.option));
    EXPECT_EQ(IsRuntimePackageMissing(finder), c.missing) << c.what;
  }
}

// The strings are compared in full, so any change to the wording must change this test as well.
TEST(RuntimePackageTextTest, MessageAndCaption) {
  EXPECT_EQ(kRuntimePackageMissingText, "The Talewright Runtime Package is not present or not registered.");
  EXPECT_EQ(kRuntimePackageMissingCaption, "Talewright");
}

}  // namespace
