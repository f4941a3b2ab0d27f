#pragma once
// Writing a whole file the safe way, for everything the player and its tools write by
// a name from outside: the settings, tool outputs, dumps and screenshots.

#include <cstdint>
#include <filesystem>
#include <span>

// Puts `bytes` at `path` whole or not at all: a fresh temporary beside it, synced, then
// renamed over it. Only a regular file (or nothing) at `path` is replaced; anything else
// (a link, a device, a pipe, a folder) is left alone. Throws EGameError naming the file
// and the reason in one line.
void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);
