#pragma once
// Runs the built programs for end-to-end tests and collects their exit code and output.

#include <filesystem>
#include <string>

struct ProgramResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs "program args..." (args already quoted as needed) with output captured.
ProgramResult RunProgram(const std::string& program, const std::string& args);
std::string PlayerPath();
std::string ToolPath();
// The demo game, made once per build by CTest's demo_game fixture (or once per test
// program run by hand). Shared by every test: copy it before changing anything in it.
const std::filesystem::path& DemoGame();
// The demo game in a language of make-demo --language ("fr", "ru", "zh"), made beside it.
std::filesystem::path DemoGameIn(const std::string& language);
// A new empty folder under the test temp folder.
std::filesystem::path FreshFolder(const std::string& name);
