// yarrow-tool check GAMEDIR: every project file and map of a game loaded and looked
// through for what would fail or misbehave in play. One line per finding; the exit
// status is 0 for a clean game, 1 with findings and 2 for a folder that is no game.
#include <cstdio>

#include "platform/TextCodec.h"
#include "tools/Commands.h"
#include "tools/game_check.h"

int RunCheck(const ToolArgs& arguments) {
  ToolArgs args = arguments;
  const std::optional<std::string> encoding = TakeEncodingOption(args);
  if (args.size() != 1) return ToolUsageError("check", "[--encoding CP] GAMEDIR");
  if (!IsGameFolder(args[0])) {
    std::fprintf(stderr, "%s: not a game folder (it needs Yarrow.ldb and Yarrow.lmt)\n", args[0].c_str());
    return 2;
  }
  const TToolCodePage codePage(args[0], encoding);
  const std::vector<std::string> findings = CheckGame(args[0]);
  // Findings quote the game's names in its own bytes.
  for (const auto& finding : findings) std::printf("%s\n", platform::DecodeGameText(finding).c_str());
  return findings.empty() ? 0 : 1;
}
