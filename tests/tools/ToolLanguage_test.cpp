// The tools in games of other code pages: dump and check read a game's text in its own
// code page (or the one --encoding names), pack writes it back in the same bytes, and
// make-demo writes the demo game in French, Russian and Simplified Chinese.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FileText.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

TEST(ToolLanguage, TheDemoGameInEachLanguageIsReadInItsCodePage) {
  const struct {
    const char* language;
    const char* newGame;  // the term as the dump shows it
    const char* title;    // Yarrow.ini's, in the code page
  } cases[] = {
      {"fr", "Nouvelle partie", "GameTitle=D\xe9mo de Yarrow"},
      {"ru", "Новая игра", "GameTitle=\xc4\xe5\xec\xee Yarrow"},
      {"zh", "新游戏", "GameTitle=Yarrow \xd1\xdd\xca\xbe"},
  };
  for (const auto& c : cases) {
    const fs::path game = DemoGameIn(c.language);
    const ProgramResult dumped = RunProgram(ToolPath(), "dump " + ShellQuoted(game / "Yarrow.ldb"));
    ASSERT_EQ(dumped.exitCode, 0) << c.language << ": " << dumped.err;
    EXPECT_NE(dumped.out.find(std::string("\"") + c.newGame + "\""), std::string::npos) << c.language;
    EXPECT_NE(ReadAll(game / "Yarrow.ini").find(c.title), std::string::npos) << c.language;
    const ProgramResult checked = RunProgram(ToolPath(), "check " + ShellQuoted(game));
    EXPECT_EQ(checked.exitCode, 0) << c.language << ": " << checked.out << checked.err;
  }
}

// Read in a code page they are not written in, strings that do not decode are written
// as their bytes, and pack gives back the very same file; packed into a game folder
// without --encoding, text goes back in that game's code page.
TEST(ToolLanguage, EncodingOverridesTheGamesCodePageAndPackKeepsEveryByte) {
  const fs::path root = FreshFolder("tool_language");
  const fs::path work = root / "game";
  fs::create_directories(work);
  const fs::path chinese = DemoGameIn("zh") / "Yarrow.ldb";
  fs::copy_file(chinese, work / "Yarrow.ldb");
  fs::copy_file(DemoGameIn("zh") / "Yarrow.lmt", work / "Yarrow.lmt");
  for (const char* encoding : {"", "--encoding windows-1252 ", "--encoding 1253 ", "--encoding shift_jis "}) {
    SCOPED_TRACE(encoding);
    const ProgramResult dumped = RunProgram(ToolPath(), "dump " + std::string(encoding) + ShellQuoted(chinese));
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_EQ(dumped.out.find("新游戏") != std::string::npos, std::string(encoding).empty());
    WriteAll(root / "db.json", dumped.out);
    const ProgramResult packed =
        RunProgram(ToolPath(), "pack " + std::string(encoding) + ShellQuoted(root / "db.json") + " " + ShellQuoted(work / "Yarrow.ldb"));
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_TRUE(ReadAll(work / "Yarrow.ldb") == ReadAll(chinese)) << "the database differs after packing";
  }
  // Greek leaves a few bytes undefined that this Chinese text uses.
  const ProgramResult forced = RunProgram(ToolPath(), "dump --encoding 1253 " + ShellQuoted(chinese));
  EXPECT_NE(forced.out.find("{\"bytes\": "), std::string::npos);
}

TEST(ToolLanguage, AnEncodingThatNamesNoCodePageIsOneLine) {
  const std::string database = ShellQuoted(DemoGame() / "Yarrow.ldb");
  for (const std::string& command : {"dump --encoding latin-9 " + database, "check --encoding 1258 " + ShellQuoted(DemoGame()),
                                     "pack --encoding x " + database + " out"}) {
    const ProgramResult result = RunProgram(ToolPath(), command);
    EXPECT_EQ(result.exitCode, 1) << command;
    EXPECT_NE(result.err.find("accepted: 932 (shift_jis)"), std::string::npos) << command << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
  const ProgramResult noValue = RunProgram(ToolPath(), "dump " + database + " --encoding");
  EXPECT_EQ(noValue.exitCode, 1);
  EXPECT_EQ(RunProgram(ToolPath(), "make-demo --language tlh " + ShellQuoted(FreshFolder("tool_language_none"))).exitCode, 2);
}

}  // namespace
