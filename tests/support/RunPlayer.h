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
// A fresh demo game, made once per test program.
const std::filesystem::path& DemoGame();
// A new empty folder under the test temp folder.
std::filesystem::path FreshFolder(const std::string& name);
