#include "platform/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

struct X11Handles {
  ::Display* display;
  ::Window window;
};

std::optional<X11Handles> X11Of(SDL_Window* window) {
  if (!window) return std::nullopt;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return X11Handles{info.info.x11.display, info.info.x11.window};
}

}  // namespace

bool X11WindowManagerPresent(SDL_Window* window) {
  std::optional<X11Handles> x11 = X11Of(window);
  if (!x11) return true;
  // A window manager that can make a window full screen announces itself on the root
  // window with this property.
  Atom check = XInternAtom(x11->display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(x11->display, DefaultRootWindow(x11->display), check, 0, 1, False, XA_WINDOW,
                                  &type, &format, &count, &remaining, &data);
  if (data) XFree(data);
  return status == Success && type == XA_WINDOW && count == 1;
}

std::optional<WindowSize> X11RealWindowSize(SDL_Window* window) {
  std::optional<X11Handles> x11 = X11Of(window);
  if (!x11) return std::nullopt;
  XSync(x11->display, False);  // every request SDL made so far has reached the server
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x11->display, x11->window, &attributes)) return std::nullopt;
  return WindowSize{attributes.width, attributes.height};
}

}  // namespace platform
