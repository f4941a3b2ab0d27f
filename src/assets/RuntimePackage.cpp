/*
 * Keeps the runtime-package path in one ini file: the constructor fixes that file's path once from
 * the user's config folder, and Read and Write both go through it and do nothing when it is empty.
 */
#include "assets/RuntimePackage.h"

#include <filesystem>

#include "files/IniFile.h"

namespace {

constexpr const char* kSettingFolder = "Morrowfen";
constexpr const char* kSettingFile = "Talewright.ini";
constexpr const char* kSettingSection = "Talewright";
constexpr const char* kSettingKey = "RuntimePackagePath";

}  // namespace

TPackageSetting::TPackageSetting(const TEnvironment& environment) {
  const std::string config = GetConfigFolder(environment);
  // The config folder is joined to "Morrowfen" with no separator added here.
  if (!config.empty()) filePath_ = config + kSettingFolder + "/" + kSettingFile;
}

std::string TPackageSetting::Read() const {
  if (filePath_.empty()) return {};
  return ReadIniFile(filePath_).ReadString(kSettingSection, kSettingKey, "");
}

bool TPackageSetting::Write(const std::string& packagePath) const {
  if (filePath_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(filePath_).parent_path(), error);
  // The file is read first so that its other keys and sections are saved back along with the new
  // value.
  TIniFile ini = ReadIniFile(filePath_);
  ini.WriteString(kSettingSection, kSettingKey, packagePath);
  return !ini.Save().has_value();
}
