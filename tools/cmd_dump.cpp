// yarrow-tool dump FILE: a project or save file as JSON. The database, the map tree,
// maps and saves are loaded and written field by field under their names; any other
// file is taken apart chunk by chunk. Text is read in the code page of the game the
// file lies in (or the one --encoding names). A save is read with every record the game plugs,
// over the project files of the folder it lies in when that is a game folder.
#include <cstdio>
#include <filesystem>

#include "files/LD_ProjectFile.h"
#include "files/LcfStream.h"
#include "scenes/HeadlessRuntime.h"
#include "state/SaveData.h"
#include "tools/Commands.h"

int RunDump(const ToolArgs& arguments) {
  ToolArgs args = arguments;
  const std::optional<std::string> encoding = TakeEncodingOption(args);
  if (args.size() != 1) return ToolUsageError("dump", "[--encoding CP] FILE");
  const std::vector<uint8_t> bytes = ReadFileBytes(args[0]);
  const std::string folder = std::filesystem::absolute(args[0]).parent_path().string() + "/";
  const TToolCodePage codePage(folder, encoding);
  const std::string json = IsSaveFile(bytes) ? SaveFileToJson(bytes, folder) : ProjectFileToJson(bytes);
  std::fwrite(json.data(), 1, json.size(), stdout);
  return 0;
}
