#pragma once
// The runtime package: a shared folder of standard assets that several games use.
// Its folder is a per-user setting kept in an ini file under the user's config folder,
// which the command line and the environment can override.

#include <string>
#include <string_view>

#include "assets/FileSystem.h"

inline constexpr std::string_view kRuntimePackageMissingText =
    "The Talewright Runtime Package is not present or not registered.";
inline constexpr std::string_view kRuntimePackageMissingCaption = "Talewright";

// Overrides of the stored setting, strongest first.
inline constexpr std::string_view kRuntimePackageVariable = "YARROW_RUNTIME_PACKAGE";

// The folder beside a game that serves as its package when none is set.
inline constexpr std::string_view kBundledPackageFolder = "RTP";

// The game's own declaration that it carries every asset and needs no package.
inline constexpr std::string_view kFullPackageIniFile = "Yarrow.ini";
inline constexpr std::string_view kFullPackageSection = "Yarrow";
inline constexpr std::string_view kFullPackageKey = "FullPackageFlag";

struct TRuntimePackageSettings {
  std::string optionPath;  // --runtime-package DIR; empty when not given
  TEnvironment environment = SystemEnvironment();
};

// The stored setting: key "RuntimePackagePath" of section [Talewright] in
// ${XDG_CONFIG_HOME:-~/.config}/Morrowfen/Talewright.ini. A file that cannot be read
// reads as an empty value; the folder is created by the first write.
class TPackageSetting {
 public:
  explicit TPackageSetting(const TEnvironment& environment);
  std::string Read() const;
  // Returns false when the file cannot be written; the setting then stays as it was.
  bool Write(const std::string& packagePath) const;
  const std::string& FilePath() const { return filePath_; }

 private:
  std::string filePath_;  // empty when the user has no config folder
};
