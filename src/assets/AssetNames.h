#pragma once
// Rules for the file names that game data hands to the asset lookup. Game data names
// files in the game's code page, where in double-byte code pages (932, 936, 949, 950)
// the second byte of a two-byte character may be a letter or 0x5C ('\'); these rules
// read names character by character so such a byte is never taken for a letter or a
// delimiter.

#include <string>
#include <string_view>

// A name that stays inside the folder it is looked up in: not empty, not "." or "..",
// and without '/', '\', ':' or NUL outside two-byte characters.
bool IsPlainAssetName(std::string_view name);

// Lower-case keys for comparing names without regard to letter case: ASCII letters
// only, and in the game's-code-page key not the second bytes of two-byte characters.
std::string FoldGameName(std::string_view name);
std::string FoldUtf8Name(std::string_view name);
