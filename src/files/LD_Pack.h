#pragma once
// The way back from the typed JSON of a project file (LD_Dump.h) to its bytes: what
// `yarrow-tool pack` writes. The tree is turned into chunks by the names and kinds the
// records declare, read by the same readers the player uses and written by our writers,
// so a dump of a file we wrote packs to the same bytes.
//
// Raises EGameError with a one-line message on JSON that is not a dump of a database,
// map tree or map: an unknown field, a value of the wrong kind or out of its range, or
// anything the readers would drop or change (the packed file is dumped again and must
// say what the JSON said).

#include <cstdint>
#include <string_view>
#include <vector>

std::vector<uint8_t> ProjectFileFromJson(std::string_view json);
