// Hostile archives unpacked as a game from an archive is: each is unpacked or refused
// with an error, and nothing is ever written beside the folder it unpacks into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>

#include "assets/GameArchive.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path sandbox = fs::temp_directory_path() / ("yarrow-fuzz-archive-" + std::to_string(std::random_device()()));
  fs::remove_all(sandbox);
  fs::create_directories(sandbox);
  TArchiveUnpackOptions options;
  options.limits.members = 1000;
  options.limits.memberBytes = 4 << 20;
  options.limits.totalBytes = 8 << 20;
  try {
    auto reader = platform::OpenArchiveMemory(std::span<const uint8_t>(data, size));
    UnpackArchiveInto(*reader, size, (sandbox / "game").string(), options);
  } catch (const platform::EArchiveError&) {
  }
  for (const auto& entry : fs::directory_iterator(sandbox)) {
    if (entry.path().filename() != "game") std::abort();  // written outside the folder
  }
  fs::remove_all(sandbox);
  return 0;
}
