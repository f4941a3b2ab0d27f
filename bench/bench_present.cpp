// The cost of showing a frame: the screen board scaled into the window surface, or
// handed to the window's texture and drawn scaled. Run with SDL_VIDEODRIVER=dummy (or
// under a display) to measure.
#include <benchmark/benchmark.h>

#include "graphics/VesperDraw.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/InputState.h"

namespace {

// Makes an SDL display with message boxes off and the given presentation, fills the 320 x 240
// screen board once, then times only Present; each item processed is one presented frame. If
// making the display throws, the run is marked skipped with the exception's text and returns
// before drawing.
void PresentBoard(benchmark::State& state, bool zoom, platform::Presentation presentation) {
  platform::InputState input;
  platform::SimulatedClock clock;
  std::unique_ptr<platform::Display> display;
  try {
    platform::SdlDisplayOptions options;
    options.showMessageBoxes = false;
    options.presentation = presentation;
    display = platform::MakeSdlDisplay(input, options);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TVesperDraw draw(clock, *display, input);
  draw.SetScreenZoom(zoom);
  draw.SetScreenMode(smWindow);
  draw.Initialize();
  // A pattern where neighbouring pixels differ; the value wraps in 16 bits, e.g. x = 319, y = 239
  // gives 65634, stored as 98.
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) draw.Screen().Row(y)[x] = static_cast<uint16_t>(x * 205 + y);
  }
  // The board is never changed inside the loop, so every iteration presents the same picture.
  for (auto _ : state) draw.Present();
  state.SetItemsProcessed(state.iterations());
}

using platform::Presentation;
// Four variants: zoom off or on, each with surface or texture presentation.
void BM_Present1xSurface(benchmark::State& state) { PresentBoard(state, false, Presentation::Surface); }
void BM_Present2xSurface(benchmark::State& state) { PresentBoard(state, true, Presentation::Surface); }
void BM_Present1xTexture(benchmark::State& state) { PresentBoard(state, false, Presentation::Texture); }
void BM_Present2xTexture(benchmark::State& state) { PresentBoard(state, true, Presentation::Texture); }

}  // namespace

BENCHMARK(BM_Present1xSurface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present2xSurface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present1xTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present2xTexture)->Unit(benchmark::kMicrosecond);
