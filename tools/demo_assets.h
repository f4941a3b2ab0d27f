#pragma once
// Every asset of the demo game (pictures, music, sound effects), drawn and composed by
// our own code. The same bytes on every run: no clock, fixed seeds, integer maths.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace demo {
class Canvas;

// Writes a file, creating its folder; raises an error naming the file on failure.
void WriteAssetFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// Writes a canvas as an 8-bit palette PNG "<dir>/<name>.png".
void WritePicture(const std::filesystem::path& dir, const std::string& name, const Canvas& canvas);

// The folders of each part of the game.
void WriteDemoTileSets(const std::filesystem::path& gameDir);    // "ChipSet"
void WriteDemoCharacters(const std::filesystem::path& gameDir);  // "CharSet", "FaceSet", "BattleCharSet"
void WriteDemoSystem(const std::filesystem::path& gameDir);      // "System", "System2", "Frame"
void WriteDemoScenes(const std::filesystem::path& gameDir);      // "Title", "GameOver", "Panorama", "Backdrop"
void WriteDemoBattle(const std::filesystem::path& gameDir);      // "Monster", "Battle", "BattleWeapon"

}  // namespace demo

// All of the above, plus "Music", "Sound" and "Movie", into a game folder.
void WriteDemoAssets(const std::filesystem::path& gameDir);
