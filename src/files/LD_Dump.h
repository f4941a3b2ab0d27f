#pragma once
// Loaded project files as typed JSON for people reading a game: every field of every
// record under its own name with its value (numbers, text converted from code page 932
// to UTF-8, arrays of numbers), lists as arrays of elements with their index, scripts
// as lines and move routes as commands.

#include <string>

class TLctDataBase;
class TLcfMapTree;
class TLcfMap;
class TStreamable;

std::string DataBaseToJson(TLctDataBase& dataBase);
std::string MapTreeToJson(TLcfMapTree& tree);
std::string MapToJson(TLcfMap& map);
// Any record or list on its own.
std::string ObjectToJson(TStreamable& object);
