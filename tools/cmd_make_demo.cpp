// make-demo: writes the demo game, a complete small game made by our own code.
// It grows with the player: today it holds the game's ini and the project files'
// headers, which is what the player reads so far.
#include <filesystem>
#include <fstream>

#include "tools/Commands.h"
#include "tools/demo_assets.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// A counted string: its length as a number (one byte below 128), then the bytes.
std::string Counted(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

}  // namespace

int RunMakeDemo(const ToolArgs& args) {
  if (args.size() != 1) return ToolUsageError("make-demo", "DIR");
  fs::path dir = args[0];
  fs::create_directories(dir);
  // One ini serves both: the player reads "FullPackageFlag" from "Yarrow.ini" and the
  // title from the ini named after the program, which is "yarrow".
  WriteFile(dir / "Yarrow.ini", "[Yarrow]\r\nFullPackageFlag=1\r\nGameTitle=Yarrow Demo\r\n");
  WriteFile(dir / "Yarrow.ldb", Counted("LctDataBase"));
  WriteFile(dir / "Yarrow.lmt", Counted("LctMapTree"));
  WriteDemoAssets(dir);
  return 0;
}
