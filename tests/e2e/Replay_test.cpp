// Replays: each folder of tests/replays is a case. "replay.txt" gives the player's
// arguments, the frame count, the frames whose screen to dump ("dumps:") and those whose
// runtime state to dump ("states:"); "input.txt", when present, is the input script;
// "frame_N.png" and "state_N.json" are the expected screens and states; "same_state: N
// OTHER/state_M.json" expects frame N's state to be another case's, byte for byte in its
// fields (never re-recorded from here). Every case has a settings file of its own, which
// starts missing; "settings_holds: LINE..." names lines it must hold at the end. Each case plays
// its own copy of the demo game, so the saves it makes are its own; "language: fr" plays
// the demo game made in that language.
// YARROW_UPDATE_EXPECTED=1 re-records them (review the difference like code).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/FileText.h"
#include "support/Pictures.h"
#include "support/RunPlayer.h"
#include "support/StateDiff.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

struct ReplayCase {
  std::string name;
  fs::path folder;
};

// Failure lines name the case rather than dumping its bytes.
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

std::vector<ReplayCase> AllCases() {
  std::vector<ReplayCase> cases;
  fs::path root = ProjectSourceDir() / "tests" / "replays";
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory() && fs::exists(entry.path() / "replay.txt")) {
      cases.push_back({entry.path().filename().string(), entry.path()});
    }
  }
  std::sort(cases.begin(), cases.end(), [](const ReplayCase& a, const ReplayCase& b) { return a.name < b.name; });
  return cases;
}

struct ReplaySpec {
  std::string args;
  std::string frames = "600";
  std::vector<std::string> dumps;
  std::vector<std::string> states;
  std::map<std::string, std::string> sameStates;  // frame -> another case's expected state
  std::vector<std::string> settingsLines;
  std::string language;  // the demo game made with make-demo --language, else English
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}


ReplaySpec ReadSpec(const fs::path& file) {
  ReplaySpec spec;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon), value = line.substr(colon + 1);
    if (key == "args") spec.args = value;
    else if (key == "frames") spec.frames = value;
    else if (key == "dumps") spec.dumps = Words(value);
    else if (key == "states") spec.states = Words(value);
    else if (key == "settings_holds") spec.settingsLines = Words(value);
    else if (key == "language") spec.language = Words(value).empty() ? "" : Words(value)[0];
    else if (key == "same_state") {
      std::vector<std::string> words = Words(value);
      if (words.size() == 2) spec.sameStates[words[0]] = words[1];
    }
  }
  return spec;
}

class Replay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, ScreensMatch) {
  const ReplayCase& c = GetParam();
  ReplaySpec spec = ReadSpec(c.folder / "replay.txt");
  fs::path out = FreshFolder("replay_" + c.name);
  fs::path game = out / "game";
  fs::copy(spec.language.empty() ? DemoGame() : DemoGameIn(spec.language), game, fs::copy_options::recursive);
  std::string args = "--game '" + game.string() + "' --headless --frames " + spec.frames;
  if (fs::exists(c.folder / "input.txt")) args += " --input '" + (c.folder / "input.txt").string() + "'";
  for (const auto& frame : spec.dumps) args += " --dump " + frame + ":'" + (out / ("frame_" + frame + ".png")).string() + "'";
  for (const auto& frame : spec.states) args += " --dump-state " + frame + ":'" + (out / ("state_" + frame + ".json")).string() + "'";
  args += " --settings '" + (out / "settings.ini").string() + "'";
  args += " " + spec.args;
  ProgramResult r = RunProgram(PlayerPath(), args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const auto& frame : spec.dumps) {
    SCOPED_TRACE("frame " + frame);
    fs::path actualPath = out / ("frame_" + frame + ".png");
    fs::path expectedPath = c.folder / ("frame_" + frame + ".png");
    ASSERT_TRUE(fs::exists(actualPath));
    Picture565 actual = ReadPicture565(actualPath.string());
    std::string difference =
        fs::exists(expectedPath) ? ComparePictures(ReadPicture565(expectedPath.string()), actual) : "no expected picture";
    if (!difference.empty() && UpdateExpected()) {
      fs::copy_file(actualPath, expectedPath, fs::copy_options::overwrite_existing);
      continue;
    }
    EXPECT_EQ(difference, "") << "expected " << expectedPath << ", got " << actualPath;
  }
  if (!spec.settingsLines.empty()) {
    const std::string settings = ReadAll(out / "settings.ini");
    for (const std::string& line : spec.settingsLines) {
      EXPECT_NE(settings.find("\n" + line + "\r\n"), std::string::npos) << line << " not in\n" << settings;
    }
  }
  for (const auto& frame : spec.states) {
    SCOPED_TRACE("state " + frame);
    fs::path actualPath = out / ("state_" + frame + ".json");
    const auto shared = spec.sameStates.find(frame);
    const bool isShared = shared != spec.sameStates.end();
    fs::path expectedPath = isShared ? c.folder.parent_path() / shared->second : c.folder / ("state_" + frame + ".json");
    ASSERT_TRUE(fs::exists(actualPath));
    std::string difference = fs::exists(expectedPath) ? CompareStateDumps(ReadAll(expectedPath), ReadAll(actualPath))
                                                      : "no expected state\n";
    if (!difference.empty() && UpdateExpected() && !isShared) {
      fs::copy_file(actualPath, expectedPath, fs::copy_options::overwrite_existing);
      continue;
    }
    EXPECT_TRUE(difference.empty()) << "state_" << frame << ".json differs (expected -> actual):\n" << difference;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Replay, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return info.param.name; });

}  // namespace
