// make-demo: writes the demo game, a complete small game made by our own code: its
// ini, its database, map tree and maps, and every picture, music and sound it uses;
// with --language, its words in French, Russian or Simplified Chinese; with --big, the
// big game made for measuring the player (tools/demo_big_game.h).
#include <cstdio>
#include <filesystem>
#include <span>

#include "files/SafeWrite.h"
#include "tools/Commands.h"
#include "tools/demo_assets.h"
#include "tools/demo_big_game.h"
#include "tools/demo_game.h"
#include "tools/demo_languages.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
  WriteFileBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

int RunMakeDemo(const ToolArgs& arguments) {
  ToolArgs args = arguments;
  const demo::TDemoLanguage* language = nullptr;
  bool big = false;
  if (args.size() == 2 && args[0] == "--big") {
    big = true;
    args.erase(args.begin());
  } else if (args.size() == 3 && args[0] == "--language") {
    language = demo::FindDemoLanguage(args[1]);
    if (!language) {
      std::fprintf(stderr, "make-demo: no language \"%s\"; there are %s\n", args[1].c_str(), demo::DemoLanguageNames().c_str());
      return 2;
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 1) return ToolUsageError("make-demo", "[--language LANG | --big] DIR");
  fs::path dir = args[0];
  fs::create_directories(dir);
  // One ini serves both: the player reads "FullPackageFlag" from "Yarrow.ini" and the
  // title from the ini named after the program, which is "yarrow". The code page is
  // left for the player to find in the game's text.
  const std::string title = language ? demo::DemoTitle(*language) : big ? "Yarrow Big Game" : "Yarrow Demo";
  WriteFile(dir / "Yarrow.ini", "[Yarrow]\r\nFullPackageFlag=1\r\nGameTitle=" + title + "\r\n");
  if (big) {
    demo::big::WriteBigGame(dir);
    return 0;
  }
  WriteDemoGame(dir);
  if (language) demo::TranslateDemoGame(dir, *language);
  WriteDemoAssets(dir);
  return 0;
}
