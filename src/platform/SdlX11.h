#pragma once
// What SDL does not tell about a window on an X server: whether a window manager is
// there to honour a full-screen request, and the size the window really has. Without
// a window manager SDL believes a full-screen request took and draws for the whole
// desktop into a window that kept its old size.

#include <optional>

struct SDL_Window;

namespace platform {

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// False only on an X server that has no window manager; other window systems are
// trusted to give full screen.
bool X11WindowManagerPresent(SDL_Window* window);

// The window's size as the X server has it now; none on other window systems.
std::optional<WindowSize> X11RealWindowSize(SDL_Window* window);

}  // namespace platform
