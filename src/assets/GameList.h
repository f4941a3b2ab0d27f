#pragma once
// The games in a folder, for the game list: each subfolder holding a database and each
// archive holding one (at its root or in one folder inside), with the title its ini
// gives ("GameTitle" in section "Yarrow" of "Yarrow.ini"), else the folder's or the
// archive's name. Sorted by title without regard to letter case, then by path.

#include <string>
#include <vector>

struct TListedGame {
  std::string title;  // UTF-8
  std::string path;   // the game folder or the archive
};

std::vector<TListedGame> ListGames(const std::string& folder);

// The title of the game whose ini text is given: "GameTitle", read in the code page
// "Encoding" names, else in 932 (the kit's own) when it reads there, else as UTF-8 or
// Windows-1252; the fallback when there is none.
std::string GameTitleFromIni(const std::string& iniText, const std::string& fallback);
