#include "assets/FileSystem.h"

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
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// user-dirs.dirs holds lines such as XDG_DOCUMENTS_DIR="$HOME/Documents"; only
// $HOME-relative and absolute paths are valid there.
std::optional<std::string> UserDirsEntry(const TEnvironment& environment, const std::string& name) {
  const std::string config = GetConfigFolder(environment);
  if (config.empty()) return std::nullopt;
  std::ifstream in(config + "user-dirs.dirs");
  const std::string prefix = name + "=";
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(prefix)) continue;
    std::string value = Unquote(line.substr(prefix.size()));
    if (value.starts_with("$HOME")) {
      std::optional<std::string> home = Variable(environment, "HOME");
      if (!home) return std::nullopt;
      value = *home + value.substr(5);
    }
    if (!value.starts_with('/')) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<std::string> UserFolder(const TEnvironment& environment, const std::string& variable,
                                      const std::string& nameInHome) {
  if (auto value = Variable(environment, variable)) return value;
  if (auto value = UserDirsEntry(environment, variable)) return value;
  if (auto home = Variable(environment, "HOME")) return *home + "/" + nameInHome;
  return std::nullopt;
}

}  // namespace

TEnvironment SystemEnvironment() {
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
  if (config && config->starts_with('/')) return IncludeTrailingDelimiter(*config);
  if (auto home = Variable(environment, "HOME")) return IncludeTrailingDelimiter(*home) + ".config/";
  return {};
}

std::string GetTempFolder() {
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error || temp.empty()) return "/tmp/";
  return IncludeTrailingDelimiter(temp.string());
}

std::string GetDocumentsFolder(const TEnvironment& environment) {
  if (auto documents = UserFolder(environment, "XDG_DOCUMENTS_DIR", "Documents")) {
    return IncludeTrailingDelimiter(*documents);
  }
  if (auto desktop = UserFolder(environment, "XDG_DESKTOP_DIR", "Desktop")) return IncludeTrailingDelimiter(*desktop);
  return GetTempFolder();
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
  if (!in.read(magic, sizeof magic)) return false;
  return std::memcmp(magic, "RIFF", sizeof magic) == 0;
}
