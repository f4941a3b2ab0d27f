#pragma once
// Folders the player keeps things in, and the one file-type test. The environment is
// passed in so tests never read or write the user's real folders.

#include <functional>
#include <optional>
#include <string>

// Reads an environment variable; nullopt when it is not set.
using TEnvironment = std::function<std::optional<std::string>(const std::string& name)>;

TEnvironment SystemEnvironment();

// The path with a '/' at its end. An empty path stays empty: it means "no folder",
// and must never turn into the root folder.
std::string IncludeTrailingDelimiter(const std::string& path);

// ${XDG_CONFIG_HOME:-$HOME/.config} with a trailing delimiter; empty when neither is known.
std::string GetConfigFolder(const TEnvironment& environment);

// The system's temporary folder with a trailing delimiter.
std::string GetTempFolder();

// ${XDG_DATA_HOME:-$HOME/.local/share} and ${XDG_CACHE_HOME:-$HOME/.cache} with a
// trailing delimiter; empty when neither is known.
std::string GetDataFolder(const TEnvironment& environment);
std::string GetCacheFolder(const TEnvironment& environment);

// A folder name for one thing among many of the same name: the name with anything that
// could leave a folder made plain, and a short hash of key ("Quest-1a2b3c4d").
std::string HashedFolderName(const std::string& name, const std::string& key);

// Where screenshots go: the user's pictures folder (XDG_PICTURES_DIR, from the
// environment or user-dirs.dirs), else the home folder, else the temporary folder;
// always with a trailing delimiter.
std::string GetPicturesFolder(const TEnvironment& environment);

// Whether the file begins with the four bytes "RIFF"; false when it cannot be read.
bool IsRiffFile(const std::string& path);
