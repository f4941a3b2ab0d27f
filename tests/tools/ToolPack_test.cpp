// yarrow-tool pack: every project file of the demo game dumped and packed again gives
// its own bytes, and a tree that is no such file gives a one-line error and no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FileText.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

bool IsProjectFile(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".ldb" || extension == ".lmt" || extension == ".lmu";
}

TEST(ToolPack, EveryProjectFileOfTheDemoGameComesBackByteForByte) {
  const fs::path work = FreshFolder("tool_pack_demo");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(DemoGame())) {
    if (!IsProjectFile(entry.path())) continue;
    ++files;
    const fs::path json = work / (entry.path().filename().string() + ".json");
    const fs::path packed = work / entry.path().filename();
    const ProgramResult dumped = RunProgram(ToolPath(), "dump " + ShellQuoted(entry.path()));
    ASSERT_EQ(dumped.exitCode, 0) << entry.path() << ": " << dumped.err;
    WriteAll(json, dumped.out);
    const ProgramResult result = RunProgram(ToolPath(), "pack " + ShellQuoted(json) + " " + ShellQuoted(packed));
    ASSERT_EQ(result.exitCode, 0) << entry.path() << ": " << result.err;
    EXPECT_TRUE(ReadAll(packed) == ReadAll(entry.path())) << entry.path().filename() << " differs after packing";
  }
  EXPECT_GE(files, 9);  // the database, the map tree and the maps
}

TEST(ToolPack, BadInputGivesOneLineAndLeavesNoFile) {
  const fs::path work = FreshFolder("tool_pack_bad");
  const ProgramResult map = RunProgram(ToolPath(), "dump " + ShellQuoted(DemoGame() / "Map0001.lmu"));
  ASSERT_EQ(map.exitCode, 0) << map.err;
  std::string unfit = map.out;
  unfit.replace(unfit.find("\"Width\": "), 9, "\"Width\": 1");  // a map wider than its layers
  const struct {
    const char* name;
    std::string json;
    const char* message;
  } cases[] = {
      {"broken.json", "{\"magic\": ", "JSON error at line 1, column 11"},
      {"save.json", "{\"magic\": \"LcfSaveData\"}", "is not a database, map tree or map"},
      {"unfit.json", unfit, "Map.LowerLayer[0]"},
  };
  for (const auto& c : cases) {
    WriteAll(work / c.name, c.json);
    const fs::path out = work / (std::string(c.name) + ".out");
    const ProgramResult result = RunProgram(ToolPath(), "pack " + ShellQuoted(work / c.name) + " " + ShellQuoted(out));
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_FALSE(fs::exists(out)) << c.name;
  }
  // A file already there is not touched by a failed pack.
  WriteAll(work / "kept.lmu", "old");
  EXPECT_EQ(RunProgram(ToolPath(), "pack " + ShellQuoted(work / "broken.json") + " " + ShellQuoted(work / "kept.lmu")).exitCode, 1);
  EXPECT_EQ(ReadAll(work / "kept.lmu"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 4);  // no temporary left behind
  EXPECT_EQ(RunProgram(ToolPath(), "pack only-one").exitCode, 2);
  EXPECT_EQ(RunProgram(ToolPath(), "pack " + ShellQuoted(work / "missing.json") + " " + ShellQuoted(work / "o")).exitCode, 1);
}

// A link planted where the output goes, or at the temporary name an older pack used
// beside it, never sends the bytes elsewhere; nor is anything but a regular file replaced.
TEST(ToolPack, PlantedLinksAndSpecialFilesAtTheOutputAreLeftAlone) {
  const fs::path work = FreshFolder("tool_pack_planted");
  const ProgramResult dumped = RunProgram(ToolPath(), "dump " + ShellQuoted(DemoGame() / "Map0001.lmu"));
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  WriteAll(work / "map.json", dumped.out);
  const std::string pack = "pack " + ShellQuoted(work / "map.json") + " ";
  WriteAll(work / "victim", "precious");

  // At the old fixed temporary name: ignored, and OUT is written as a file of its own.
  fs::create_symlink(work / "victim", work / "out.lmu.pack-tmp");
  ProgramResult result = RunProgram(ToolPath(), pack + ShellQuoted(work / "out.lmu"));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work / "out.lmu")));
  EXPECT_EQ(ReadAll(work / "victim"), "precious");

  // At OUT itself: refused in one line, the link and what it points at unchanged.
  fs::create_symlink(work / "victim", work / "linked.lmu");
  result = RunProgram(ToolPath(), pack + ShellQuoted(work / "linked.lmu"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("linked.lmu\": not a regular file"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_TRUE(fs::is_symlink(work / "linked.lmu"));
  EXPECT_EQ(ReadAll(work / "victim"), "precious");

  // A named pipe and a folder as OUT are refused alike, and no temporary is left.
  ASSERT_EQ(std::system(("mkfifo " + ShellQuoted(work / "pipe.lmu")).c_str()), 0);
  fs::create_directory(work / "folder.lmu");
  for (const char* name : {"pipe.lmu", "folder.lmu"}) {
    result = RunProgram(ToolPath(), pack + ShellQuoted(work / name));
    EXPECT_EQ(result.exitCode, 1) << name;
    EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(fs::is_fifo(work / "pipe.lmu"));
  EXPECT_TRUE(fs::is_directory(work / "folder.lmu"));
  for (const auto& entry : fs::directory_iterator(work)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

}  // namespace
