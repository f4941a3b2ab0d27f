#pragma once
// The commands of yarrow-tool. A command gets its arguments (after its name) and
// returns the exit code: 0 success, 1 a failure it reported, 2 wrong arguments.

#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"

using ToolArgs = std::vector<std::string>;

struct ToolCommand {
  const char* name;
  const char* usage;
  const char* summary;
  int (*run)(const ToolArgs& args);
};

// Prints "usage: yarrow-tool NAME USAGE" to stderr and returns 2.
int ToolUsageError(const char* name, const char* usage);

// Takes "--encoding CP" out of the arguments: its value, or nothing when not given.
// Raises ECodePageError when the option has no value.
std::optional<std::string> TakeEncodingOption(ToolArgs& args);
// Reads the game's text in the code page of the game in `folder` (decided as the player
// decides it) while the object lives; outside a game folder in the code page the
// option names, else 932. Raises ECodePageError for a value naming no code page.
class TToolCodePage {
 public:
  TToolCodePage(const std::string& folder, const std::optional<std::string>& option);

 private:
  platform::TGameCodePageScope scope_;
};

int RunMakeDemo(const ToolArgs& args);
int RunDump(const ToolArgs& args);
int RunResave(const ToolArgs& args);
int RunPack(const ToolArgs& args);
int RunCheck(const ToolArgs& args);
int RunGenerate(const ToolArgs& args);
int RunImage(const ToolArgs& args);
int RunMakeResources(const ToolArgs& args);
int RunWave(const ToolArgs& args);
int RunMidiEvents(const ToolArgs& args);
int RunIcon(const ToolArgs& args);
