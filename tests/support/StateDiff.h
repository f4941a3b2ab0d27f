#pragma once
// State dumps compared field by field: both JSON texts are flattened into key paths
// ("System.FrameCounter", "Map.Events[3].X") and the first differing fields are named
// with both values, so a failing replay says what changed instead of naming two files.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every scalar of a JSON text in document order, with its key path. Values keep their
// JSON spelling (strings in quotes); an empty object or array is a field of its own
// ("{}", "[]"). Throws std::runtime_error, naming the offset, on text that is not JSON.
std::vector<std::pair<std::string, std::string>> FlattenJson(std::string_view text);

// Empty when both texts hold the same fields; otherwise one line per difference,
// "path: expected -> actual" ("(none)" for a field only one side has), at most
// `maxLines` of them followed by a count of the rest. Texts that differ only in layout
// say so, and text that is not JSON is reported as such.
std::string CompareStateDumps(std::string_view expected, std::string_view actual, size_t maxLines = 12);
