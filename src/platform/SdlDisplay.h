#pragma once
// Access to the SDL window behind a display made by MakeSdlDisplay, for tests that read
// back what was presented. The game itself never needs it.

#include "platform/Display.h"

struct SDL_Window;

namespace platform {

// The display's window, or null before it is first shown (or for another kind of display).
SDL_Window* SdlWindowOf(Display& display);

}  // namespace platform
