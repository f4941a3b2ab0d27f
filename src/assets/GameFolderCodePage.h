#pragma once
// The code page of the game in a folder, decided as the player and the tools decide it
// (see files/GameCodePage.h): --encoding, else Yarrow.ini's Encoding, else a guess from
// the database and map tree strings and, when those hold too little, the maps' events.

#include <optional>
#include <string>

#include "files/GameCodePage.h"

class TAssetFinder;

TCodePageChoice ChooseGameCodePage(TAssetFinder& assets, const std::optional<std::string>& option);
