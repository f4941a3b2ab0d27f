/*
 * Writes the demo game's asset files: a helper that makes the folder before writing, a PNG writer
 * for canvases, and the entry point that hands each asset group its folder.
 */
#include "tools/demo_assets.h"

#include "files/SafeWrite.h"
#include "tools/demo_audio.h"
#include "tools/demo_canvas.h"
#include "tools/demo_movie.h"

namespace demo {

void WriteAssetFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  // Creates the folder first, so a nested path such as "Music/..." is written into a fresh game
  // folder.
  std::filesystem::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

void WritePicture(const std::filesystem::path& dir, const std::string& name, const Canvas& canvas) {
  WriteAssetFile(dir / (name + ".png"), canvas.Png());
}

}  // namespace demo

void WriteDemoAssets(const std::filesystem::path& gameDir) {
  demo::WriteDemoTileSets(gameDir);
  demo::WriteDemoCharacters(gameDir);
  demo::WriteDemoSystem(gameDir);
  demo::WriteDemoScenes(gameDir);
  demo::WriteDemoBattle(gameDir);
  // The tile sets, characters, system, scenes and battle writers get the game folder and name
  // their own subfolders; music, sound and movies are given their folder.
  demo::WriteDemoMusic(gameDir / "Music");
  demo::WriteDemoSounds(gameDir / "Sound");
  demo::WriteDemoMovies(gameDir / "Movie");
}
