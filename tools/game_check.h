#pragma once
// What `yarrow-tool check` finds wrong in a game, one finding per line with where it
// is: assets named but found neither in the game nor in the runtime package,
// references to database entries, switches and variables that do not exist, teleports
// to missing maps or to tiles outside them, and scripts whose branches or loops do not
// match up.

#include <filesystem>
#include <string>
#include <vector>

// The folder holds the database and the map tree, so it is a game to check.
bool IsGameFolder(const std::filesystem::path& game);

// Every finding, in the order of the files: the database, the map tree, the maps.
std::vector<std::string> CheckGame(const std::filesystem::path& game);
