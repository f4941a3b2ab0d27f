// yarrow-tool pack FILE.json OUT: the typed JSON `dump` prints of a database, map tree
// or map, written back as the file. OUT appears whole or not at all: the bytes go to a
// file beside it first, which then takes its name.
#include <filesystem>
#include <string>
#include <system_error>

#include "files/LD_Pack.h"
#include "files/LcfStream.h"
#include "tools/Commands.h"

namespace {

void WriteWhole(const std::filesystem::path& out, const std::vector<uint8_t>& bytes) {
  std::filesystem::path temporary = out;
  temporary += ".pack-tmp";
  try {
    TMemoryStream(bytes).SaveToFile(temporary);
    std::filesystem::rename(temporary, out);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

}  // namespace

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
  WriteWhole(args[1], bytes);
  return 0;
}
