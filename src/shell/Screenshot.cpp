/*
 * Writes a screen board as a PNG into a folder, under a name built from the game's title and the
 * local time, with a counter added when that name is already taken.
 */
#include "shell/Screenshot.h"

#include <filesystem>
#include <stdexcept>

#include "shell/ScriptedRun.h"

namespace fs = std::filesystem;

namespace {

// Control bytes and the listed reserved characters become '-'. Bytes from 0x80 up are kept, so
// multibyte titles survive. Leading blanks and dots are dropped, and a title made only of those,
// or an empty one, becomes "Yarrow".
std::string FileNameSafe(const std::string& title) {
  std::string safe;
  for (char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    safe += (byte < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
             c == '>' || c == '|')
                ? '-'
                : c;
  }
  const size_t first = safe.find_first_not_of(" .");
  return first == std::string::npos ? std::string("Yarrow") : safe.substr(first);
}

}  // namespace

std::string ScreenshotFileName(const std::string& title, const std::tm& time) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &time);
  return FileNameSafe(title) + " " + stamp + ".png";
}

std::string TakeScreenshot(const TVesperBoard& board, const std::string& folder, const std::string& title,
                           std::time_t now) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::tm local{};
  if (const std::tm* converted = std::localtime(&now)) local = *converted;
  const fs::path first = fs::path(folder) / ScreenshotFileName(title, local);
  fs::path path = first;
  // Two in the same second are both kept.
  for (int n = 2; fs::exists(path, error); ++n) {
    path = first.parent_path() / (first.stem().string() + " (" + std::to_string(n) + ").png");
  }
  try {
    WriteBoardPng(board, path.string());
  } catch (const std::exception& e) {
    throw std::runtime_error("screenshot " + path.string() + " not written: " + e.what());
  }
  return path.string();
}
