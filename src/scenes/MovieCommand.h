#pragma once
// The movie command's playback, for the event interpreter: the movie plays with the
// wave output closed, so its sound has the mixer to itself, and the game's sounds and
// music come back afterwards, also when the movie ends in an error.

#include <string>

struct TGameContext;
class TAssetFinder;

// Finds the movie by base name in the "Movie" folder and plays it at (x, y) with the
// given size. Wave music is faded out first and starts again from its beginning after;
// MIDI and MP3 music keep playing and only have their settings applied again.
void PlayMovieCommand(TGameContext& context, TAssetFinder& assets, const std::string& name, int x, int y, int width,
                      int height);
