#pragma once
// Loaded project files as typed JSON for people reading a game: every field of every
// record under its own name with its value (numbers, text converted from the game's code
// page to UTF-8, arrays of numbers), lists as arrays of elements with their index, scripts
// as lines and move routes as commands.
//
// The dump keeps everything the file's records hold, so `yarrow-tool pack` can write
// the same bytes back. Where the readable form would lose something it says it plainly:
// text that does not survive the trip to UTF-8 and back is {"cp932": "<hex bytes>"}, an
// array whose bytes are no whole number of elements, and a real that is not finite,
// are a string of hex bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/LD_Fields.h"

class TLctDataBase;
class TLcfMapTree;
class TLcfMap;
class TStreamable;

std::string DataBaseToJson(TLctDataBase& dataBase);
std::string MapTreeToJson(TLcfMapTree& tree);
std::string MapToJson(TLcfMap& map);
// Any record or list on its own.
std::string ObjectToJson(TStreamable& object);

// The name and element type the dump gives a field of a record.
TFieldInfo DumpFieldInfo(const TCatalogBaseItem& record, int32_t id);
// The fields holding a script's or a route's encoded form: the dump writes the parsed
// "Script" or "Commands" in their place.
bool IsEncodedDumpField(std::string_view name);

// The member name of text written by its bytes: "cp932" in games of code page 932,
// "bytes" in the others (pack reads either).
inline constexpr char kCp932Member[] = "cp932";
inline constexpr char kBytesMember[] = "bytes";
const char* TextBytesMember();
std::string HexOfBytes(std::span<const uint8_t> bytes);
