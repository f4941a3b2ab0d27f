// yarrow-tool pack FILE.json OUT: the typed JSON `dump` prints of a database, map tree
// or map, written back as the file. OUT appears whole or not at all, by the tools' safe
// replace: a fresh temporary of its own beside it, never a fixed name that a link
// planted there could send elsewhere, and nothing but a regular file is replaced.
#include <filesystem>
#include <optional>
#include <string>

#include "files/LD_Pack.h"
#include "files/LcfStream.h"
#include "files/SafeWrite.h"
#include "tools/Commands.h"

int RunPack(const ToolArgs& arguments) {
  ToolArgs args = arguments;
  const std::optional<std::string> encoding = TakeEncodingOption(args);
  if (args.size() != 2) return ToolUsageError("pack", "[--encoding CP] FILE.json OUT");
  const std::vector<uint8_t> json = ReadFileBytes(args[0]);
  // Text goes back in the code page of the game the file is written into.
  const TToolCodePage codePage(std::filesystem::absolute(args[1]).parent_path().string() + "/", encoding);
  std::vector<uint8_t> bytes;
  try {
    bytes = ProjectFileFromJson({reinterpret_cast<const char*>(json.data()), json.size()});
  } catch (const EGameError& error) {
    throw EGameError(args[0] + ": " + error.what());
  }
  WriteFileBytes(args[1], bytes);
  return 0;
}
