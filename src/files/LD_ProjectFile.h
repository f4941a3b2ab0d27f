#pragma once
// A project file of any kind, told apart by its magic: for the tools that read or
// rewrite whatever file they are given.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TProjectFileKind { DataBase, MapTree, Map, Other };

TProjectFileKind ProjectFileKind(std::span<const uint8_t> bytes);

// The file loaded with our readers and written again with our writers, without the
// save counts the editor adds: a sound file written by us comes back byte for byte.
// A file that is no database, map tree or map raises EGameError.
std::vector<uint8_t> ResaveProjectFile(std::span<const uint8_t> bytes);

// Typed JSON of a database, map tree or map; any other file as the generic chunk dump.
std::string ProjectFileToJson(std::span<const uint8_t> bytes);
