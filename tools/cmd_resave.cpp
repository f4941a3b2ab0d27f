// yarrow-tool resave IN OUT: loads a database, map tree or map with the player's reader
// and writes it with our writer. A game maker's check that a file is sound; a file we
// wrote comes back byte for byte.
#include "files/LD_ProjectFile.h"
#include "files/LcfStream.h"
#include "tools/Commands.h"

int RunResave(const ToolArgs& args) {
  if (args.size() != 2) return ToolUsageError("resave", "IN OUT");
  const std::vector<uint8_t> written = ResaveProjectFile(ReadFileBytes(args[0]));
  TMemoryStream(written).SaveToFile(args[1]);
  return 0;
}
