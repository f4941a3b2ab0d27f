#pragma once
// Games as people download them: an archive (zip, 7z, rar, lzh) holding the game at its
// root or in one folder inside. The player unpacks it once into the cache folder
// ($XDG_CACHE_HOME/Yarrow/<name>-<hash>/) and plays it from there; a later start finds
// the folder whole and unpacks nothing.
//
// An archive is hostile input. Members with absolute paths, with ".." in them, links and
// anything but files and folders are refused, and so is an archive that would unpack to
// more members, more bytes in one member or in all, or more than a ratio of its own size,
// than the limits below. Everything is written into a temporary folder inside the cache
// folder that is renamed into place only when the whole archive unpacked; a refused
// archive leaves nothing behind.
//
// Member names may be UTF-8, the game's code page (932 for most games) or code page 437
// (what zip tools on Western systems write), and an archive does not say which. Each file
// is unpacked under the name in the first of these that reads every name in the archive,
// and linked under the names the other readings give, so that the game's own names find
// it whichever way the archive was made.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "assets/FileSystem.h"
#include "platform/ArchiveReader.h"

struct TArchiveLimits {
  uint64_t members = 100'000;
  uint64_t memberBytes = uint64_t{1} << 30;  // 1 GiB
  uint64_t totalBytes = uint64_t{4} << 30;   // 4 GiB
  uint64_t ratio = 100;                      // unpacked bytes per packed byte
};

struct TArchiveUnpackOptions {
  TArchiveLimits limits;
  // The code page the player was told to read the game in (--encoding), if any.
  std::optional<int> codePage;
  // The code page of the game unpacked in a folder (a guess from its text), so that names
  // in it are found too; null: none.
  std::function<int(const std::string& gameFolder)> detectCodePage;
};

// File names that are read as archives; anything else is taken for a game folder.
bool IsGameArchiveName(const std::string& path);

// $XDG_CACHE_HOME/Yarrow/, else ~/.cache/Yarrow/; empty when neither is known.
std::string GetGameCacheFolder(const TEnvironment& environment);

// The cache folder's name for an archive: its name without extension and a short hash of
// its canonical path, size and time of change, so that a changed archive is unpacked anew.
std::string ArchiveCacheName(const std::string& archivePath);

struct TUnpackedGame {
  std::string gameFolder;  // the folder holding the database, with a trailing delimiter
  bool unpackedNow = false;  // false: found whole in the cache
};

// Throws platform::EArchiveError with the reason an archive is refused.
TUnpackedGame UnpackGameArchive(const std::string& archivePath, const std::string& cacheFolder,
                                const TArchiveUnpackOptions& options);

// Unpacks an archive read by reader into folder, which must not exist; packedBytes is the
// archive's size, for the ratio. The core of UnpackGameArchive, apart for the fuzzer.
// Returns the game folder's path relative to folder ("" or "Name/").
std::string UnpackArchiveInto(platform::ArchiveReader& reader, uint64_t packedBytes, const std::string& folder,
                              const TArchiveUnpackOptions& options);
