#pragma once
// The strings a game's project files hold, as their bytes: every name, term, message,
// choice and file name of a record, list or script. What the game's code page is
// guessed from, and what the demo game's translations replace.

#include <functional>
#include <string>
#include <vector>

class TStreamable;
class TLctDataBase;
class TLcfEventScriptList;

// Calls `visit` with every string of the object and everything it holds, empty ones
// included; the visitor may change them.
void ForEachText(TStreamable& object, const std::function<void(std::string&)>& visit);
void ForEachText(TLctDataBase& dataBase, const std::function<void(std::string&)>& visit);

// Calls `visit` with every script of the object and everything it holds (event pages,
// common events, battle event pages).
void ForEachScript(TStreamable& object, const std::function<void(TLcfEventScriptList&)>& visit);

// Appends the non-empty strings of the object or database.
void CollectTexts(TStreamable& object, std::vector<std::string>& texts);
void CollectTexts(TLctDataBase& dataBase, std::vector<std::string>& texts);
