#pragma once
// The two ways the SDL display brings the game's picture to its window: a window surface
// whose pixels Yarrow scales itself (the default: the cheapest under a software
// OpenGL, where presenting a texture costs several times more), and a streaming texture
// drawn scaled by an SDL renderer (with vertical sync where the driver gives it).

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/SdlX11.h"
#include "platform/SharpScaling.h"

namespace platform {

// The games' own shape for a failing platform service: "<service> Error\r(<reason>)".
inline std::string SdlFailure(const char* service) {
  return std::string(service) + " Error\r(" + SDL_GetError() + ")";
}

[[noreturn]] void ThrowDisplayError();

inline void CheckDisplay(int result) {
  if (result < 0) ThrowDisplayError();
}

template <typename T>
T* CheckDisplay(T* object) {
  if (!object) ThrowDisplayError();
  return object;
}

// The last picture the game presented, kept for redrawing it: the game sends a picture
// only when it changes.
struct KeptPicture {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;  // rows top first, `width` pixels apart
};

class SdlPresenter {
 public:
  virtual ~SdlPresenter() = default;
  // The output is width x height whatever the window's real size.
  virtual void SetOutputSize(int width, int height) = 0;
  virtual void SetSmooth(bool smooth) = 0;
  // Shows the kept picture in the rectangle `where` of the output; only the rows
  // `changed` differ from the picture shown before.
  virtual void Show(RowBand changed, const Rect& where) = 0;
  // Shows the kept picture again, the bars around it included: the window was uncovered
  // or resized, or its pixels were lost.
  virtual void Redraw() = 0;
  // The window's size as the presenter draws it, in pixels.
  virtual WindowSize DrawnSize() = 0;
};

std::unique_ptr<SdlPresenter> MakeSurfacePresenter(SDL_Window* window, const KeptPicture& picture);
std::unique_ptr<SdlPresenter> MakeTexturePresenter(SDL_Window* window, const KeptPicture& picture);

}  // namespace platform
