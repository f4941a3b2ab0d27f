// make-demo: writes the demo game, a complete small game made by our own code: its
// ini, its database, map tree and maps, and every picture, music and sound it uses.
#include <filesystem>
#include <span>

#include "files/SafeWrite.h"
#include "tools/Commands.h"
#include "tools/demo_assets.h"
#include "tools/demo_game.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
  WriteFileBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

int RunMakeDemo(const ToolArgs& args) {
  if (args.size() != 1) return ToolUsageError("make-demo", "DIR");
  fs::path dir = args[0];
  fs::create_directories(dir);
  // One ini serves both: the player reads "FullPackageFlag" from "Yarrow.ini" and the
  // title from the ini named after the program, which is "yarrow".
  WriteFile(dir / "Yarrow.ini", "[Yarrow]\r\nFullPackageFlag=1\r\nGameTitle=Yarrow Demo\r\n");
  WriteDemoGame(dir);
  WriteDemoAssets(dir);
  return 0;
}
