// yarrow-tool dump FILE: a project or save file as JSON.
#include <cstdio>

#include "files/ChunkDump.h"
#include "files/LcfStream.h"
#include "tools/Commands.h"

int RunDump(const ToolArgs& args) {
  if (args.size() != 1) return ToolUsageError("dump", "FILE");
  const std::vector<uint8_t> bytes = ReadFileBytes(args[0]);
  const std::string json = ChunkFileToJson(ParseChunkFile(bytes));
  std::fwrite(json.data(), 1, json.size(), stdout);
  return 0;
}
