// yarrow-tool check: the demo game is clean, and a copy of it broken in one way at a
// time has that fault named with where it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "support/FileText.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

// Each case works on its own recursive copy of the demo game, in a folder named after the case, so
// damage made for one case never reaches another.
fs::path CopyOfDemoGame(const std::string& name) {
  const fs::path copy = FreshFolder(name) / "Demo";
  fs::copy(DemoGame(), copy, fs::copy_options::recursive);
  return copy;
}

// Lines put at the start of the first page of the first event of the first map.
std::function<void(const fs::path&)> WithLines(std::vector<TLcfEventScriptLine> lines) {
  // The lines are moved into the closure, and each call copies them, so the returned function can
  // run more than once.
  return [added = std::move(lines)](const fs::path& game) {
    std::vector<TLcfEventScriptLine> lines = added;
    TLcfMap map;
    // Map 1 is loaded from the copied game folder; only event 1, page 1 is edited.
    map.LoadMap(game, 1);
    TLcfEventScriptList& script = map.Events.ById(1).Pages.ById(1).Script;
    for (const auto& line : script.Lines()) lines.push_back(line);
    // The script is cleared and rebuilt with AddLine, copying each line's parameters into a
    // vector, rather than having lines inserted into it.
    script.Clear();
    for (const auto& line : lines) {
      script.AddLine(line.Code, line.Indent, line.Text, std::vector<int32_t>(line.Params().begin(), line.Params().end()));
    }
    // Saving under MapFileName(1) overwrites the copy's first map, which is the file the tool then
    // checks.
    map.SaveToFile(game / MapFileName(1));
  };
}

// The parameter count is set before any SetParam, so each index from 0 to size − 1 is inside it;
// an empty params gives a line with no parameters.
TLcfEventScriptLine Line(int32_t code, std::vector<int32_t> params, int32_t indent = 0, std::string text = {}) {
  TLcfEventScriptLine line;
  line.Code = code;
  line.Indent = indent;
  line.Text = std::move(text);
  line.SetParamCount(static_cast<int32_t>(params.size()));
  for (size_t i = 0; i < params.size(); ++i) line.SetParam(static_cast<int64_t>(i), params[i]);
  return line;
}

// The database changed by `change` and written back.
std::function<void(const fs::path&)> WithDataBase(void (*change)(TLctDataBase&)) {
  // The function pointer is called on the loaded database between Load and SaveToFile, and the
  // result replaces the copy's database file; captureless lambdas in the table convert to this
  // pointer type.
  return [change](const fs::path& game) {
    auto db = std::make_unique<TLctDataBase>();
    db->Load(game);
    change(*db);
    db->SaveToFile(game / kDataBaseFileName);
  };
}

std::function<void(const fs::path&)> Without(const std::string& file) {
  // Only the named file under the game folder is deleted, so the finding must come from a
  // reference to it that is now missing.
  return [file](const fs::path& game) { fs::remove(game / file); };
}

TEST(ToolCheck, TheDemoGameIsClean) {
  // An exit code of 0 with empty standard output means the check reports nothing at all for a
  // clean game.
  const ProgramResult result = RunProgram(ToolPath(), "check " + ShellQuoted(DemoGame()));
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(ToolCheck, EachFaultIsNamedWithWhereItIs) {
  // Findings in lines added by WithLines all start with this prefix, because those lines go at the
  // start of event 1, page 1 of map 1.
  const std::string event = "Map0001.lmu: event 1 \"To Town\", page 1, line 1: ";
  const struct {
    const char* name;
    // Damages the fresh copy in place before the tool runs on it.
    std::function<void(const fs::path&)> breakGame;
    // Looked for as a substring of standard output, so findings that start with ", " check only
    // the end of the line, not the file or record named before it.
    std::string finding;
  } cases[] = {
      {"picture", Without("CharSet/People.png"), "Map0002.lmu: event 1 \"Old Man\", page 1: CharSet \"People\" not found"},
      {"tiles", Without("ChipSet/World.png"), "Yarrow.ldb: tile set 1"},
      {"music", Without("Music/Dungeon.mid"), "Yarrow.lmt: map 3 \"Old Cave\": Music \"Dungeon\" not found"},
      {"sound", Without("Sound/Cursor.wav"), "Yarrow.ldb: system: Sound \"Cursor\" not found"},
      {"map file", Without("Map0004.lmu"), "Yarrow.lmt: map 4"},
      {"script picture", WithLines({Line(11110, {1, 0, 0, 0}, 0, "Nowhere")}), event + "Picture \"Nowhere\" not found"},
      {"movie", WithLines({Line(11560, {0, 0, 0, 320, 240}, 0, "Lost")}), event + "Movie \"Lost\" not found"},
      {"hero", WithLines({Line(10330, {0, 0, 99})}), event + "hero 99 does not exist"},
      {"item", WithLines({Line(10320, {0, 0, 77, 0, 1})}), event + "item 77 does not exist"},
      {"skill", WithLines({Line(10440, {1, 1, 0, 0, 55})}), event + "skill 55 does not exist"},
      {"troop", WithLines({Line(10710, {0, 42, 0, 0, 0})}), event + "troop 42 does not exist"},
      {"animation", WithLines({Line(11210, {33, 10005, 0, 0})}), event + "battle animation 33 does not exist"},
      {"common event", WithLines({Line(12330, {0, 88, 0})}), event + "common event 88 does not exist"},
      {"switch", WithLines({Line(10210, {0, 5000, 5000, 0})}), event + "switch 5000 is past the names list"},
      {"variable", WithLines({Line(10220, {0, 6000, 6000, 0, 0, 1})}), event + "variable 6000 is past the names list"},
      {"missing map", WithLines({Line(10810, {99, 1, 1, 2})}), event + "map 99 does not exist"},
      {"outside map", WithLines({Line(10810, {2, 500, 1, 2})}), event + "tile (500, 1) is outside map 2"},
      {"learnt skill", WithDataBase([](TLctDataBase& db) { db.Heroes.ById(1).Learning.ItemAt(0)->SkillId = 66; }),
       ", skill learnt at level 1: skill 66 does not exist"},
      {"initial party", WithDataBase([](TLctDataBase& db) { db.System.InitialParty.Set<uint16_t>(0, 44); }),
       "Yarrow.ldb: system, initial party: hero 44 does not exist"},
      {"else", WithLines({Line(22010, {})}), event + "command 22010 belongs to a conditional branch but follows none"},
      {"loop", WithLines({Line(12210, {}), Line(10, {}, 1)}), event + "loop is not closed"},
      {"break", WithLines({Line(12220, {})}), event + "loop break outside a loop"},
      {"battle page trigger", WithDataBase([](TLctDataBase& db) { db.MonsterGroups.ById(5).Pages.Find(3)->Trigger.MonsterIndex = 1; }),
       ", page 3, trigger: monster position 1 is outside the troop (1 members, counted from 0)"},
      {"battle page command", WithDataBase([](TLctDataBase& db) {
         db.MonsterGroups.ById(5).Pages.Find(2)->Script.AddLine(13150, 0, "", {4});
       }),
       ", page 2, line 4: monster position 4 is outside the troop"},
      {"combo hero", WithLines({Line(1007, {12, 1, 2})}), event + "hero 12 does not exist"},
  };
  for (const auto& c : cases) {
    const fs::path game = CopyOfDemoGame(std::string("tool_check_") + c.name);
    // Only the copy is damaged; the demo game itself stays as it is for the other cases.
    c.breakGame(game);
    const ProgramResult result = RunProgram(ToolPath(), "check " + ShellQuoted(game));
    // Exit code 1 means findings were reported; standard error is printed to explain an unexpected
    // code.
    EXPECT_EQ(result.exitCode, 1) << c.name << ": " << result.err;
    EXPECT_NE(result.out.find(c.finding), std::string::npos) << c.name << " not named:\n" << result.out;
  }
}

// The player reads blocks by indent: a branch, battle, shop or inn block may be closed by
// any line it does not run, not only by the usual closing line.
TEST(ToolCheck, BlocksClosedByAnyLineThePlayerPassesOverAreClean) {
  // One copy holds every block below, so a finding about any one of them would make the exit code
  // nonzero.
  const fs::path game = CopyOfDemoGame("tool_check_closers");
  // Neither block opened by 12010 ends with its usual closing line: the first is ended by a plain
  // line at indent 0, and the second's 22010 section by code 9999; the 10730 block, with its 20730
  // and 20731 sections, is then ended by 22011.
  WithLines({Line(12010, {0, 1, 0}), Line(10, {}, 1), Line(10, {}, 0), Line(12010, {0, 1, 0}), Line(10, {}, 1),
             Line(22010, {}), Line(10, {}, 1), Line(9999, {}, 0), Line(10730, {0, 10, 1}), Line(20730, {}),
             Line(10, {}, 1), Line(20731, {}), Line(10, {}, 1), Line(22011, {}, 0)})(game);
  const ProgramResult result = RunProgram(ToolPath(), "check " + ShellQuoted(game));
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

TEST(ToolCheck, AFolderThatIsNoGameIsRefused) {
  // An empty folder has no game files in it.
  const fs::path empty = FreshFolder("tool_check_empty");
  const ProgramResult result = RunProgram(ToolPath(), "check " + ShellQuoted(empty));
  // Exit code 2 keeps refused input apart from findings, which give 1; running check with no
  // folder at all also gives 2.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("not a game folder"), std::string::npos) << result.err;
  EXPECT_EQ(RunProgram(ToolPath(), "check").exitCode, 2);
}

}  // namespace
