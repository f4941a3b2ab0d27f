/*
 * Works out per-user folders by the desktop base-folder conventions from a TEnvironment lookup, so
 * callers can pass SystemEnvironment or any other lookup. Each folder comes back with a trailing
 * '/', or empty when neither its variable nor HOME gives one; only the pictures folder falls back
 * further, to user-dirs.dirs and then the temporary folder. HashedFolderName and IsRiffFile sit
 * beside these: one makes a folder name that differs per key, the other checks a file's first four
 * bytes.
 */
#include "assets/FileSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// An empty variable counts as unset, as the desktop conventions ask.
std::optional<std::string> Variable(const TEnvironment& environment, const std::string& name) {
  std::optional<std::string> value = environment(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::string Unquote(const std::string& text) {
  // Only a matching pair of quotes is removed: a lone '"' or a value quoted at one end only is
  // kept as written.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// user-dirs.dirs holds lines such as XDG_DOCUMENTS_DIR="$HOME/Documents"; only
// $HOME-relative and absolute paths are valid there.
std::optional<std::string> UserDirsEntry(const TEnvironment& environment, const std::string& name) {
  const std::string config = GetConfigFolder(environment);
  // user-dirs.dirs lives in the config folder, so without one there is nothing to read.
  if (config.empty()) return std::nullopt;
  std::ifstream in(config + "user-dirs.dirs");
  const std::string prefix = name + "=";
  std::string line;
  while (std::getline(in, line)) {
    // The first line with the prefix decides, even when its value then proves invalid; a file that
    // fails to open reads no lines.
    if (!line.starts_with(prefix)) continue;
    std::string value = Unquote(line.substr(prefix.size()));
    if (value.starts_with("$HOME")) {
      std::optional<std::string> home = Variable(environment, "HOME");
      if (!home) return std::nullopt;
      // substr(5) drops the five characters of "$HOME": "$HOME/Pictures" with HOME=/home/u gives
      // "/home/u/Pictures".
      value = *home + value.substr(5);
    }
    if (!value.starts_with('/')) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

TEnvironment SystemEnvironment() {
  // The value is copied at lookup; a set but empty variable comes back as an empty string, which
  // Variable then treats as unset.
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::string IncludeTrailingDelimiter(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + '/';
}

std::string GetConfigFolder(const TEnvironment& environment) {
  std::optional<std::string> config = Variable(environment, "XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and HOME is used instead; with neither, the result is
  // empty.
  if (config && config->starts_with('/')) return IncludeTrailingDelimiter(*config);
  if (auto home = Variable(environment, "HOME")) return IncludeTrailingDelimiter(*home) + ".config/";
  return {};
}

namespace {

// A base folder of the desktop conventions: the variable when it holds an absolute path,
// else the folder in the home folder.
std::string BaseFolder(const TEnvironment& environment, const std::string& variable, const std::string& inHome) {
  std::optional<std::string> value = Variable(environment, variable);
  if (value && value->starts_with('/')) return IncludeTrailingDelimiter(*value);
  if (auto home = Variable(environment, "HOME")) return IncludeTrailingDelimiter(*home) + inHome;
  return {};
}

}  // namespace

std::string GetDataFolder(const TEnvironment& environment) {
  return BaseFolder(environment, "XDG_DATA_HOME", ".local/share/");
}

std::string GetCacheFolder(const TEnvironment& environment) { return BaseFolder(environment, "XDG_CACHE_HOME", ".cache/"); }

std::string HashedFolderName(const std::string& name, const std::string& key) {
  std::string plain = name;
  // Only plain characters: the name must stay one folder of the folder it is made in.
  for (char& c : plain) {
    const auto u = static_cast<unsigned char>(c);
    // u < 0x20 also catches NUL; bytes of 0x80 and above are kept as they are.
    if (u < 0x20 || c == '/' || c == '\\' || c == ':') c = '_';
  }
  if (plain.empty() || plain == "." || plain == "..") plain = "Game";
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char suffix[24];
  // The 64-bit hash is folded to 32 bits by XOR of its halves, so the suffix is '-' and at most
  // eight hex digits, well within the buffer.
  std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<uint32_t>(hash ^ (hash >> 32)));
  return plain + suffix;
}

std::string GetTempFolder() {
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  // Falls back to a fixed path rather than an empty one, so GetPicturesFolder always ends with
  // some folder.
  if (error || temp.empty()) return "/tmp/";
  return IncludeTrailingDelimiter(temp.string());
}

std::string GetPicturesFolder(const TEnvironment& environment) {
  if (auto pictures = Variable(environment, "XDG_PICTURES_DIR")) return IncludeTrailingDelimiter(*pictures);
  if (auto pictures = UserDirsEntry(environment, "XDG_PICTURES_DIR")) return IncludeTrailingDelimiter(*pictures);
  if (auto home = Variable(environment, "HOME")) return IncludeTrailingDelimiter(*home);
  return GetTempFolder();
}

bool IsRiffFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  // A file that cannot be opened or is shorter than four bytes counts as not RIFF.
  if (!in.read(magic, sizeof magic)) return false;
  return std::memcmp(magic, "RIFF", sizeof magic) == 0;
}
