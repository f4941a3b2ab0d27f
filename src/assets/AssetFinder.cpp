/*
 * Resolves asset and game-file names to real paths under one mutex: each public method locks
 * mutex_ and then calls the helpers named Locked, or FindIn, which expect the lock to be held and
 * share the folder listings and the cached package path. FindAsset picks a folder's extension list
 * and passes it to FindAssetFile, which tries the game folder before the package through FindIn.
 * The package path is chosen on first use and then cached until SetRuntimePackagePath clears it.
 */
#include "assets/AssetFinder.h"

#include <algorithm>

#include "assets/AssetNames.h"
#include "files/IniFile.h"

TExtensionList ExtensionsOf(TAssetKind kind) {
  switch (kind) {
    case TAssetKind::Image: return kImageExtensions;
    case TAssetKind::Music: return kMusicExtensions;
    case TAssetKind::Sound: return kSoundExtensions;
    case TAssetKind::Movie: return kMovieExtensions;
  }
  // A kind outside the enum gets an empty list, so FindAsset passes lastIndex -1 and the lookup
  // answers as not found.
  return {};
}

// setting_ reads settings_.environment, which is ready first only because settings_ is declared
// before setting_.
TAssetFinder::TAssetFinder(const std::string& gameFolder, TRuntimePackageSettings settings)
    : gameFolder_(IncludeTrailingDelimiter(gameFolder)),
      settings_(std::move(settings)),
      setting_(settings_.environment) {}

std::string TAssetFinder::FindAssetFile(std::string_view baseName, std::string_view folder, TExtensionList extensions,
                                        int lastIndex) {
  if (!IsPlainAssetName(baseName) || !IsPlainAssetName(folder)) return {};
  if (lastIndex < 0) return NotFound(baseName, folder);
  // Callers pass the index of the last extension to try; one past the list would
  // read beyond it.
  extensions = extensions.first(std::min(extensions.size(), static_cast<size_t>(lastIndex) + 1));

  std::lock_guard lock(mutex_);
  // For kMusicFolder and "Battle", lastIndex 2 keeps mid, wav and mp3, so Battle.mid, Battle.wav
  // and Battle.mp3 are all tried in the game folder's Music folder before any of them in the
  // package.
  if (auto found = FindIn(gameFolder_, folder, baseName, extensions)) return *found;
  if (auto found = FindIn(PackagePathLocked(), folder, baseName, extensions)) return *found;
  return NotFound(baseName, folder);
}

// Where the game folder would hold the file: the caller's open fails there and names
// it, rather than finding a file of that bare name in the current folder.
std::string TAssetFinder::NotFound(std::string_view baseName, std::string_view folder) const {
  return gameFolder_ + std::string(folder) + "/" + std::string(baseName);
}

std::string TAssetFinder::FindAsset(const TAssetFolder& folder, std::string_view baseName) {
  const TExtensionList extensions = ExtensionsOf(folder.kind);
  return FindAssetFile(baseName, folder.name, extensions, static_cast<int>(extensions.size()) - 1);
}

std::optional<std::string> TAssetFinder::FindIn(const std::string& root, std::string_view folder,
                                                std::string_view baseName, TExtensionList extensions) {
  // An empty root means no package: PackagePathLocked leaves an empty choice empty, since
  // IncludeTrailingDelimiter returns an empty path unchanged.
  if (root.empty()) return std::nullopt;
  // The folder's real spelling is needed to build the path in which the file name is then matched.
  std::optional<std::string> realFolder = listings_.Match(root, folder, TEntryType::Folder);
  if (!realFolder) return std::nullopt;
  const std::string folderPath = root + *realFolder + "/";
  for (std::string_view extension : extensions) {
    const std::string fileName = std::string(baseName) + "." + std::string(extension);
    if (auto realName = listings_.Match(folderPath, fileName, TEntryType::File)) return folderPath + *realName;
  }
  return std::nullopt;
}

std::string TAssetFinder::FindGameFile(std::string_view name) {
  std::lock_guard lock(mutex_);
  return FindGameFileLocked(name);
}

// Runs with mutex_ already held; std::mutex is not recursive, so IsFullPackage calls this rather
// than FindGameFile.
std::string TAssetFinder::FindGameFileLocked(std::string_view name) {
  if (!IsPlainAssetName(name)) return {};
  std::optional<std::string> realName = listings_.Match(gameFolder_, name, TEntryType::File);
  return gameFolder_ + (realName ? *realName : std::string(name));
}

std::string TAssetFinder::GetRuntimePackagePath() {
  std::lock_guard lock(mutex_);
  return PackagePathLocked();
}

void TAssetFinder::SetRuntimePackagePath(const std::string& path) {
  std::lock_guard lock(mutex_);
  setting_.Write(path);
  // Clearing the cache makes the next lookup choose again; an option path or a non-empty variable
  // still outranks the stored value.
  packagePath_.reset();
}

const std::string& TAssetFinder::PackagePathLocked() {
  if (!packagePath_) packagePath_ = IncludeTrailingDelimiter(ChoosePackagePath());
  return *packagePath_;
}

std::string TAssetFinder::ChoosePackagePath() {
  if (!settings_.optionPath.empty()) return settings_.optionPath;
  std::optional<std::string> variable = settings_.environment(std::string(kRuntimePackageVariable));
  if (variable && !variable->empty()) return *variable;
  std::string stored = setting_.Read();
  return stored.empty() ? BundledPackagePath() : stored;
}

std::string TAssetFinder::BundledPackagePath() {
  std::optional<std::string> realName = listings_.Match(gameFolder_, kBundledPackageFolder, TEntryType::Folder);
  if (!realName) return {};
  // Never stored: it belongs to this game, not to every game the user plays later.
  return gameFolder_ + *realName;
}

bool TAssetFinder::IsFullPackage() {
  std::lock_guard lock(mutex_);
  const TIniFile ini = ReadIniFile(FindGameFileLocked(kFullPackageIniFile));
  // A key absent from the file reads as 0, so the game then counts as not complete.
  return ini.ReadInteger(std::string(kFullPackageSection), std::string(kFullPackageKey), 0) != 0;
}

void TAssetFinder::ForgetListings() {
  std::lock_guard lock(mutex_);
  listings_.Forget();
}

bool IsRuntimePackageMissing(TAssetFinder& finder) {
  return !finder.IsFullPackage() && finder.GetRuntimePackagePath().empty();
}
