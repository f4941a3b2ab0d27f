#pragma once
// The demo game in other languages: the same game and art with its words translated
// and written in the code page a game in that language uses (French in 1252, Russian in
// 1251, Simplified Chinese in 936), so the player's code page detection, fonts and
// layout can be played and tested end to end.

#include <filesystem>
#include <string>
#include <string_view>

namespace demo {

struct TDemoLanguage;

// "fr", "ru" or "zh" (or "french", "russian", "chinese"); null for any other.
const TDemoLanguage* FindDemoLanguage(std::string_view name);
// The accepted names, for the usage line.
std::string DemoLanguageNames();
// The game's title in the language, in its code page.
std::string DemoTitle(const TDemoLanguage& language);
// Rewrites the demo game in `dir`: the terms, the heroes' titles, the names of items,
// skills, monsters, classes and battle commands, and the messages and choices of every
// script, where the language has them.
void TranslateDemoGame(const std::filesystem::path& dir, const TDemoLanguage& language);

}  // namespace demo
