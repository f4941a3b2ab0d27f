// The demo game's movie: a moon rising over the town's night sky with the game's name,
// and a chime. Drawn with the pictures' palette and shapes and written through the
// platform's movie encoder, so it is the same file on every run.
#include "tools/demo_movie.h"

#include <algorithm>

#include "platform/MovieDecoder.h"
#include "tools/demo_assets.h"
#include "tools/demo_canvas.h"

namespace demo {
namespace {

constexpr int kSampleRate = 22050;

void DrawIntroFrame(int index, std::vector<uint8_t>& rgb) {
  Canvas frame(kIntroMovieWidth, kIntroMovieHeight);
  frame.Gradient({0, 0, kIntroMovieWidth, kIntroMovieHeight}, Ramp::Night, 0, 5);
  Rng stars(7);
  frame.Speckle({0, 0, kIntroMovieWidth, 80}, kWhite, 6, stars);
  // The moon climbs a quarter circle over the whole movie.
  const int angle = 64 * index / std::max(1, kIntroMovieFrames - 1);
  const int moonX = 24 + 104 * Sin256(angle) / 256;
  const int moonY = 104 - 78 * Sin256(angle) / 256;
  frame.Ball(moonX, moonY, 14, 14, Ramp::Gold, 2, 7);
  // The town's roofs stand dark in front of the sky, a few windows lit.
  for (int x = 0; x < kIntroMovieWidth; x += 20) {
    const int peak = 88 - (x / 20 % 3) * 5;
    frame.Polygon({{x - 2, 106}, {x + 10, peak}, {x + 22, 106}}, Shade(Ramp::Night, 0));
    if (x / 20 % 2 == 0) frame.Fill({x + 8, 98, 3, 3}, Shade(Ramp::Gold, 5));
  }
  frame.Fill({0, 104, kIntroMovieWidth, 16}, Shade(Ramp::Night, 0));
  if (index >= kIntroMovieFrames / 2) TitleLetters(frame, kIntroMovieWidth / 2, 58, "YARROW", Ramp::Gold, 2);
  const auto palette = DemoPalette();
  for (int y = 0; y < kIntroMovieHeight; ++y) {
    for (int x = 0; x < kIntroMovieWidth; ++x) {
      const TVesperPaletteEntry& colour = palette[frame.At(x, y)];
      uint8_t* pixel = rgb.data() + (static_cast<size_t>(y) * kIntroMovieWidth + static_cast<size_t>(x)) * 3;
      pixel[0] = colour.red;
      pixel[1] = colour.green;
      pixel[2] = colour.blue;
    }
  }
}

// Three bell notes, each dying away; integer maths only.
std::vector<int16_t> IntroChime() {
  std::vector<int> mix(static_cast<size_t>(kSampleRate * kIntroMovieFrames / kIntroMovieFramesPerSecond), 0);
  struct Note {
    int atMs, hz;
  };
  for (const Note note : {Note{0, 784}, Note{500, 988}, Note{1000, 1175}}) {
    const int start = note.atMs * kSampleRate / 1000;
    const int length = kSampleRate * 3 / 4;
    uint32_t phase = 0;
    const auto step = static_cast<uint32_t>((int64_t{note.hz} << 32) / kSampleRate);
    for (int i = 0; i < length && start + i < static_cast<int>(mix.size()); ++i) {
      mix[static_cast<size_t>(start + i)] += Sin256(static_cast<int>(phase >> 24)) * 40 * (length - i) / length;
      phase += step;
    }
  }
  std::vector<int16_t> samples(mix.size());
  std::transform(mix.begin(), mix.end(), samples.begin(),
                 [](int v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); });
  return samples;
}

}  // namespace

std::vector<uint8_t> IntroMovie() {
  platform::MovieRecipe recipe;
  recipe.Width = kIntroMovieWidth;
  recipe.Height = kIntroMovieHeight;
  recipe.FramesPerSecond = kIntroMovieFramesPerSecond;
  recipe.FrameCount = kIntroMovieFrames;
  recipe.drawFrame = DrawIntroFrame;
  recipe.SampleRate = kSampleRate;
  recipe.Sound = IntroChime();
  return platform::EncodeAviMovie(recipe);
}

void WriteDemoMovies(const std::filesystem::path& movieDir) {
  const std::vector<uint8_t> movie = IntroMovie();
  WriteAssetFile(movieDir / "intro.avi", movie);
}

}  // namespace demo
