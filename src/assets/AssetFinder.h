#pragma once
// Game data names assets by folder and base name only ("Title", "Hero1"); the file
// is found at run time, first in the game folder and then in the runtime package,
// trying the folder's extensions in order of preference.

#include <array>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/FolderListing.h"
#include "assets/RuntimePackage.h"

using TExtensionList = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 3> kImageExtensions{"bmp", "png", "xyz"};
inline constexpr std::array<std::string_view, 3> kMusicExtensions{"mid", "wav", "mp3"};
inline constexpr std::array<std::string_view, 1> kSoundExtensions{"wav"};
inline constexpr std::array<std::string_view, 2> kMovieExtensions{"avi", "mpg"};

enum class TAssetKind { Image, Music, Sound, Movie };

TExtensionList ExtensionsOf(TAssetKind kind);

struct TAssetFolder {
  std::string_view name;
  TAssetKind kind;
};

inline constexpr TAssetFolder kChipSetFolder{"ChipSet", TAssetKind::Image};
inline constexpr TAssetFolder kCharSetFolder{"CharSet", TAssetKind::Image};
inline constexpr TAssetFolder kFaceSetFolder{"FaceSet", TAssetKind::Image};
inline constexpr TAssetFolder kSystemFolder{"System", TAssetKind::Image};
inline constexpr TAssetFolder kSystem2Folder{"System2", TAssetKind::Image};
inline constexpr TAssetFolder kFrameFolder{"Frame", TAssetKind::Image};
inline constexpr TAssetFolder kTitleFolder{"Title", TAssetKind::Image};
inline constexpr TAssetFolder kGameOverFolder{"GameOver", TAssetKind::Image};
inline constexpr TAssetFolder kPanoramaFolder{"Panorama", TAssetKind::Image};
inline constexpr TAssetFolder kPictureFolder{"Picture", TAssetKind::Image};
inline constexpr TAssetFolder kBackdropFolder{"Backdrop", TAssetKind::Image};
inline constexpr TAssetFolder kBattleFolder{"Battle", TAssetKind::Image};
inline constexpr TAssetFolder kBattle2Folder{"Battle2", TAssetKind::Image};
inline constexpr TAssetFolder kBattleCharSetFolder{"BattleCharSet", TAssetKind::Image};
inline constexpr TAssetFolder kBattleWeaponFolder{"BattleWeapon", TAssetKind::Image};
inline constexpr TAssetFolder kMonsterFolder{"Monster", TAssetKind::Image};
inline constexpr TAssetFolder kMusicFolder{"Music", TAssetKind::Music};
inline constexpr TAssetFolder kSoundFolder{"Sound", TAssetKind::Sound};
inline constexpr TAssetFolder kMovieFolder{"Movie", TAssetKind::Movie};

inline constexpr std::array kAssetFolders{
    kChipSetFolder, kCharSetFolder,  kFaceSetFolder,       kSystemFolder,        kSystem2Folder,
    kFrameFolder,   kTitleFolder,    kGameOverFolder,      kPanoramaFolder,      kPictureFolder,
    kBackdropFolder, kBattleFolder,  kBattle2Folder,       kBattleCharSetFolder, kBattleWeaponFolder,
    kMonsterFolder, kMusicFolder,    kSoundFolder,         kMovieFolder,
};

// Names are matched without regard to letter case (see FolderListing.h). Safe to call
// from any thread.
class TAssetFinder {
 public:
  // gameFolder: the folder holding the game's project files.
  explicit TAssetFinder(const std::string& gameFolder, TRuntimePackageSettings settings = {});

  // The game folder with a trailing delimiter.
  const std::string& GameFolder() const { return gameFolder_; }

  // Tries the extensions 0 to lastIndex in order in the game folder, then the same in
  // the package, so the game folder always wins. Not found: the path the game folder
  // would hold it at, without extension, which the caller's open then fails on (never
  // a bare name, which would be opened in the current folder). An empty name, or one
  // that could leave the folder (see IsPlainAssetName), gives the empty string. A
  // negative lastIndex tries nothing and answers as not found.
  std::string FindAssetFile(std::string_view baseName, std::string_view folder, TExtensionList extensions,
                            int lastIndex);
  // The same with the folder's own extension list, all of it.
  std::string FindAsset(const TAssetFolder& folder, std::string_view baseName);

  // A file of the game folder itself ("Yarrow.ldb", "Save01.lsd"), matched without
  // regard to letter case; the name as given when no file matches, and the empty
  // string for a name that could leave the folder.
  std::string FindGameFile(std::string_view name);

  // The package folder with a trailing delimiter, or empty for none. The first of:
  // the --runtime-package option, YARROW_RUNTIME_PACKAGE, the stored setting, and an
  // "RTP" folder in the game folder (for this game only: never stored).
  // Determined once per finder; SetRuntimePackagePath determines it anew.
  std::string GetRuntimePackagePath();
  void SetRuntimePackagePath(const std::string& path);

  // "FullPackageFlag" of section "Yarrow" in the game's "Yarrow.ini", non-zero is true.
  bool IsFullPackage();

  // Reads every folder anew on its next lookup.
  void ForgetListings();

 private:
  std::string NotFound(std::string_view baseName, std::string_view folder) const;
  std::optional<std::string> FindIn(const std::string& root, std::string_view folder, std::string_view baseName,
                                    TExtensionList extensions);
  std::string FindGameFileLocked(std::string_view name);
  const std::string& PackagePathLocked();
  std::string ChoosePackagePath();
  std::string BundledPackagePath();

  std::mutex mutex_;
  std::string gameFolder_;
  TRuntimePackageSettings settings_;
  TPackageSetting setting_;
  TFolderListings listings_;
  std::optional<std::string> packagePath_;
};

// The start-up check: true when the game does not declare itself complete and no
// runtime package is set; the program then shows kRuntimePackageMissingText with
// the caption kRuntimePackageMissingCaption and ends before its window is created.
bool IsRuntimePackageMissing(TAssetFinder& finder);
