/*
 * Checks how screenshot file names are built from a game title and a time, and that TakeScreenshot
 * throws when its folder cannot be made.
 */
#include "shell/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(Screenshot, NamesCarryTheTitleAndTheMoment) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 3;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 7;
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"Yarrow Demo", "Yarrow Demo 2026-12-03 09-05-07.png"},
      {"A/B: C?", "A-B- C- 2026-12-03 09-05-07.png"},
      {"../up", "-up 2026-12-03 09-05-07.png"},
      {"", "Yarrow 2026-12-03 09-05-07.png"},
      {"\x1b\x1b", "-- 2026-12-03 09-05-07.png"},
  };
  // Slashes, colons, question marks and control bytes become dashes, and an empty title falls back
  // to a default name.
  for (const auto& c : cases) EXPECT_EQ(ScreenshotFileName(c.title, time), c.name) << c.title;
}

TEST(Screenshot, AFolderThatCannotBeMadeIsAnError) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "screenshot_not_a_folder";
  { std::ofstream(file.string()) << "x"; }
  TVesperBoard board(4, 4);
  // A plain file stands where the folder must be, so making sub inside it fails.
  EXPECT_THROW(TakeScreenshot(board, (file / "sub").string(), "T", 0), std::exception);
}

}  // namespace
