// Games played from where people keep them: an archive, unpacked once into the cache
// folder, and a folder the player may not write, whose saves go to the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ArchiveReader.h"
#include "support/FileText.h"
#include "support/Pictures.h"
#include "support/RunPlayer.h"
#include "support/StateDiff.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// The save and load replay: a new game saved in slot 3, reset, and loaded back.
const fs::path& SaveAndLoad() {
  static const fs::path folder = ProjectSourceDir() / "tests" / "replays" / "save_and_load";
  return folder;
}

// The replay run with the game at `game` and the cache and data folders in `home`;
// checks its states against the replay's.
void PlaySaveAndLoad(const fs::path& game, const fs::path& home, const std::string& extra = "") {
  const fs::path out = home / "out";
  fs::create_directories(out);
  std::string args = "XDG_CACHE_HOME=" + ShellQuoted(home / "cache") + " XDG_DATA_HOME=" + ShellQuoted(home / "data") +
                     " " + ShellQuoted(PlayerPath()) + " --game " + ShellQuoted(game) +
                     " --headless --frames 1020 --seed 7 --input " + ShellQuoted(SaveAndLoad() / "input.txt") + " " + extra;
  for (const char* frame : {"610", "1010"}) {
    args += std::string(" --dump-state ") + frame + ":" + ShellQuoted(out / (std::string("state_") + frame + ".json"));
  }
  args += " TestPlay HideTitle Window";
  const ProgramResult r = RunProgram("/usr/bin/env", args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* frame : {"610", "1010"}) {
    const std::string name = std::string("state_") + frame + ".json";
    EXPECT_EQ(CompareStateDumps(ReadAll(SaveAndLoad() / name), ReadAll(out / name)), "") << name;
  }
}

// Every save file under the folder.
std::vector<fs::path> SavesUnder(const fs::path& folder) {
  std::vector<fs::path> saves;
  if (!fs::exists(folder)) return saves;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".lsd") saves.push_back(entry.path());
  }
  return saves;
}

// The demo game's files as archive members under top (its ini replaced when given).
std::vector<platform::ArchiveMember> DemoMembers(const std::string& top, const std::string& ini = "") {
  std::vector<platform::ArchiveMember> members;
  for (const auto& entry : fs::recursive_directory_iterator(DemoGame())) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), DemoGame()).string();
    const std::string data = relative == "Yarrow.ini" && !ini.empty() ? ini : ReadAll(entry.path());
    members.push_back({top + "/" + relative, data, platform::ArchiveEntryKind::File, ""});
  }
  return members;
}

// The demo game zipped under a top folder named "デモ" in 932 or UTF-8, or "Démo" in 437,
// plays from the archive exactly as from its folder, and saves in the data folder.
TEST(Archive, TheDemoGamePlaysFromAZipWithNamesInAnyWay) {
  struct Case {
    const char* what;
    std::string top;
    bool utf8;
  };
  const Case cases[] = {
      {"932", "\x83\x66\x83\x82", false},
      {"utf8", "\xE3\x83\x87\xE3\x83\xA2", true},
      {"437", "D\x82mo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path home = FreshFolder(std::string("archive_") + c.what);
    const fs::path zip = home / "Demo.zip";
    platform::WriteZipArchive(zip.string(), DemoMembers(c.top), c.utf8);
    PlaySaveAndLoad(zip, home);
    EXPECT_EQ(SavesUnder(home / "data" / "Yarrow" / "saves").size(), 1u);
    EXPECT_EQ(SavesUnder(home / "cache").size(), 0u);
    // A second start plays from the cache folder that the first unpacked.
    const ProgramResult again = RunProgram("/usr/bin/env", "XDG_CACHE_HOME=" + ShellQuoted(home / "cache") + " " +
                                                               ShellQuoted(PlayerPath()) + " --game " + ShellQuoted(zip) +
                                                               " --headless --frames 2 --verbose");
    EXPECT_NE(again.err.find("playing the archive from " + (home / "cache" / "Yarrow").string()), std::string::npos)
        << again.err;
  }
}

TEST(Archive, ARefusedArchiveIsOneLineAndNoGame) {
  const fs::path home = FreshFolder("archive_refused");
  const fs::path zip = home / "Evil.zip";
  const std::vector<platform::ArchiveMember> members{{"Yarrow.ldb", "x", platform::ArchiveEntryKind::File, ""},
                                                     {"../evil.txt", "x", platform::ArchiveEntryKind::File, ""}};
  platform::WriteZipArchive(zip.string(), members, false);
  const ProgramResult r = RunProgram("/usr/bin/env", "XDG_CACHE_HOME=" + ShellQuoted(home / "cache") + " " +
                                                         ShellQuoted(PlayerPath()) + " --game " + ShellQuoted(zip) +
                                                         " --headless --frames 2");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "yarrow: " + zip.string() + ": the archive's member \"../evil.txt\" leads out of its folder (..)\n");
}

// A game in a folder that cannot be written saves in the data folder and loads from there.
TEST(Archive, AReadOnlyGameFolderSavesInTheDataFolder) {
  const fs::path home = FreshFolder("read_only_game");
  const fs::path game = home / "Demo";
  fs::copy(DemoGame(), game, fs::copy_options::recursive);
  fs::permissions(game, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  PlaySaveAndLoad(game, home, "--verbose");
  fs::permissions(game, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(SavesUnder(game).size(), 0u);
  const std::vector<fs::path> saves = SavesUnder(home / "data" / "Yarrow" / "saves");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].filename(), "Save03.lsd");
  EXPECT_EQ(saves[0].parent_path().filename().string().rfind("Demo-", 0), 0u) << saves[0];
}

TEST(Archive, WithoutDataFolderSavingIsRefused) {
  const fs::path home = FreshFolder("no_home");
  const fs::path game = home / "Demo";
  fs::copy(DemoGame(), game, fs::copy_options::recursive);
  fs::permissions(game, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  const ProgramResult r = RunProgram("/usr/bin/env", "-u HOME -u XDG_DATA_HOME " + ShellQuoted(PlayerPath()) + " --game " +
                                                         ShellQuoted(game) + " --headless --frames 2 --verbose");
  fs::permissions(game, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Saving is not possible: neither XDG_DATA_HOME nor HOME is set."), std::string::npos) << r.err;
}

// The list's screens, but for the header, which names the folder (a path of the test's).
void ExpectListPicture(const fs::path& actual, const std::string& name) {
  const fs::path expected = ProjectSourceDir() / "tests" / "e2e" / "game_list" / name;
  auto withoutHeader = [](Picture565 picture) {
    constexpr int kHeaderHeight = 32;
    std::fill(picture.pixels.begin(), picture.pixels.begin() + std::min<size_t>(picture.pixels.size(), size_t{320} * kHeaderHeight), 0);
    return picture;
  };
  std::string difference = fs::exists(expected) ? ComparePictures(withoutHeader(ReadPicture565(expected.string())),
                                                                  withoutHeader(ReadPicture565(actual.string())))
                                                : "no expected picture";
  if (!difference.empty() && UpdateExpected()) {
    fs::copy_file(actual, expected, fs::copy_options::overwrite_existing);
    return;
  }
  EXPECT_EQ(difference, "") << name;
}

std::string IniWithTitle(const std::string& title) { return "[Yarrow]\r\nFullPackageFlag=1\r\nGameTitle=" + title + "\r\n"; }

// Three games, two folders and a zip, listed by their titles; the zip is chosen, played
// to its title, ended there, and the list comes back with it still chosen; Cancel quits.
TEST(GameList, AGameChosenPlayedAndEndedComesBackToTheList) {
  const fs::path home = FreshFolder("game_list");
  const fs::path games = home / "games";
  fs::create_directories(games);
  for (const auto& [folder, title] : {std::pair{"Beta", "Beta Quest"}, std::pair{"Alpha", "Alpha Tale"}}) {
    fs::copy(DemoGame(), games / folder, fs::copy_options::recursive);
    WriteAll(games / folder / "Yarrow.ini", IniWithTitle(title));
  }
  platform::WriteZipArchive((games / "Gamma.zip").string(), DemoMembers("Gamma", IniWithTitle("Gamma Saga")), false);
  WriteAll(games / "Readme.txt", "not a game");
  const fs::path out = home / "out";
  fs::create_directories(out);
  const ProgramResult r = RunProgram(
      "/usr/bin/env", "XDG_CACHE_HOME=" + ShellQuoted(home / "cache") + " XDG_DATA_HOME=" + ShellQuoted(home / "data") +
                          " " + ShellQuoted(PlayerPath()) + " --games " + ShellQuoted(games) +
                          " --headless --frames 400 --verbose --settings " + ShellQuoted(out / "settings.ini") +
                          " --input " + ShellQuoted(ProjectSourceDir() / "tests" / "e2e" / "game_list" / "input.txt") +
                          " --dump 20:" + ShellQuoted(out / "list.png") + " --dump 170:" + ShellQuoted(out / "title.png") +
                          " --dump 300:" + ShellQuoted(out / "back.png") + " TestPlay HideTitle Window");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("yarrow: 3 games in " + games.string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("yarrow: playing " + (games / "Gamma.zip").string()), std::string::npos) << r.err;
  ExpectListPicture(out / "list.png", "list.png");
  ExpectListPicture(out / "title.png", "title.png");
  ExpectListPicture(out / "back.png", "back.png");
  const std::string settings = ReadAll(out / "settings.ini");
  EXPECT_NE(settings.find("Folder=" + games.string()), std::string::npos) << settings;
  EXPECT_NE(settings.find("LastGame=" + (games / "Gamma.zip").string()), std::string::npos) << settings;
}

TEST(GameList, AnEmptyFolderSaysHowToAddGames) {
  const fs::path home = FreshFolder("game_list_empty");
  fs::create_directories(home / "games");
  const ProgramResult r = RunProgram(PlayerPath(), "--games " + ShellQuoted(home / "games") + " --headless --frames 10 --dump 10:" +
                                                       ShellQuoted(home / "empty.png"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectListPicture(home / "empty.png", "empty.png");
}

}  // namespace
