#pragma once
// The demo game's movie, "Movie/intro.avi": 160 x 120 pictures at 15 a second for two
// seconds, with a mono 16-bit chime.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace demo {

inline constexpr int kIntroMovieWidth = 160;
inline constexpr int kIntroMovieHeight = 120;
inline constexpr int kIntroMovieFramesPerSecond = 15;
inline constexpr int kIntroMovieFrames = 30;

// The movie's file bytes.
std::vector<uint8_t> IntroMovie();
// "Movie": every movie of the game.
void WriteDemoMovies(const std::filesystem::path& movieDir);

}  // namespace demo
