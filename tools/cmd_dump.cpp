// yarrow-tool dump FILE: a project or save file as JSON. The database, the map tree,
// maps and saves are loaded and written field by field under their names; any other
// file is taken apart chunk by chunk.
#include <cstdio>

#include "files/LD_ProjectFile.h"
#include "files/LcfStream.h"
#include "state/SaveData.h"
#include "tools/Commands.h"

int RunDump(const ToolArgs& args) {
  if (args.size() != 1) return ToolUsageError("dump", "FILE");
  const std::vector<uint8_t> bytes = ReadFileBytes(args[0]);
  const std::string json = IsSaveFile(bytes) ? SaveFileToJson(bytes) : ProjectFileToJson(bytes);
  std::fwrite(json.data(), 1, json.size(), stdout);
  return 0;
}
