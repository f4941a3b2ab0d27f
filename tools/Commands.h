#pragma once
// The commands of yarrow-tool. A command gets its arguments (after its name) and
// returns the exit code: 0 success, 1 a failure it reported, 2 wrong arguments.

#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;

struct ToolCommand {
  const char* name;
  const char* usage;
  const char* summary;
  int (*run)(const ToolArgs& args);
};

// Prints "usage: yarrow-tool NAME USAGE" to stderr and returns 2.
int ToolUsageError(const char* name, const char* usage);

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
