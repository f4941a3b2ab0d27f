#pragma once
// Rules for the file names that game data hands to the asset lookup. Game data names
// files in code page 932, where the second byte of a two-byte character may be any
// of 0x40 to 0xFC, letters and 0x5C ('\') included; these rules read names character
// by character so such a byte is never taken for a letter or a delimiter.

#include <string>
#include <string_view>

// A name that stays inside the folder it is looked up in: not empty, not "." or "..",
// and without '/', '\', ':' or NUL outside two-byte characters.
bool IsPlainAssetName(std::string_view name);

// Lower-case keys for comparing names without regard to letter case: ASCII letters
// only, and in the code-page-932 key not the second bytes of two-byte characters.
std::string FoldCp932Name(std::string_view name);
std::string FoldUtf8Name(std::string_view name);
