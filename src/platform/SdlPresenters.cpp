#include "platform/SdlPresenters.h"

#include <algorithm>
#include <vector>

#include "platform/Error.h"
#include "platform/SdlObject.h"

namespace platform {

void ThrowDisplayError() { throw EGameError(SdlFailure("Display")); }

namespace {

using RendererPtr = SdlPtr<SDL_Renderer, SDL_DestroyRenderer>;
using TexturePtr = SdlPtr<SDL_Texture, SDL_DestroyTexture>;
using SurfacePtr = SdlPtr<SDL_Surface, SDL_FreeSurface>;

// 5-6-5 to 8-8-8 by bit replication, as the screen dumps widen it.
struct WideColour {
  uint8_t r, g, b;
};
WideColour Widen(uint32_t pixel) {
  const uint32_t r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
  return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
          static_cast<uint8_t>(b << 3 | b >> 2)};
}

// Every 5-6-5 pixel, widened and packed by `pack`, by its 5-6-5 value.
template <typename TPack>
std::vector<uint32_t> ColourTable(TPack pack) {
  std::vector<uint32_t> table(65536);
  for (uint32_t pixel = 0; pixel < table.size(); ++pixel) table[pixel] = pack(Widen(pixel));
  return table;
}

// Every 5-6-5 pixel as a pixel of `format` (of four bytes).
std::vector<uint32_t> ColoursFor(const SDL_PixelFormat* format) {
  return ColourTable([format](WideColour wide) { return SDL_MapRGB(format, wide.r, wide.g, wide.b); });
}

// The colours of the 8-8-8 pixels a texture and a staging picture hold.
const std::vector<uint32_t>& WideColours() {
  static const std::vector<uint32_t> table =
      ColourTable([](WideColour wide) { return uint32_t{wide.r} << 16 | uint32_t{wide.g} << 8 | wide.b; });
  return table;
}

SDL_Rect ToSdl(const Rect& rect) { return {rect.left, rect.top, rect.Width(), rect.Height()}; }

// Holds a surface's pixels still while they are written.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface) : surface_(SDL_MUSTLOCK(surface) ? surface : nullptr) {
    if (surface_) CheckDisplay(SDL_LockSurface(surface_));
  }
  ~SurfaceLock() {
    if (surface_) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface* surface_;
};

// The window's own pixels, written by Yarrow: the picture scaled by whole factors (or
// smoothed), and only the rows that changed sent to the window system. Nothing is drawn
// while the picture stands still.
class SurfacePresenter final : public SdlPresenter {
 public:
  SurfacePresenter(SDL_Window* window, const KeptPicture& picture) : window_(window), picture_(picture) {
    // Left to itself SDL may back the window surface with an OpenGL texture, which costs
    // what presenting a texture costs; the window system's own pixels are the point.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }

  void SetOutputSize(int width, int height) override {
    outputWidth_ = width;
    outputHeight_ = height;
    stale_ = true;
  }

  void SetSmooth(bool smooth) override {
    if (smooth == smooth_) return;
    smooth_ = smooth;
    Redraw();
  }

  void Show(RowBand changed, const Rect& where) override {
    if (where != where_) stale_ = true;
    where_ = where;
    Draw(changed);
  }

  void Redraw() override {
    stale_ = true;
    Draw({});
  }

  WindowSize DrawnSize() override {
    WindowSize size;
    SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
    return size;
  }

 private:
  void Draw(RowBand changed) {
    if (picture_.pixels.empty()) return;
    SDL_Surface* surface = CheckDisplay(SDL_GetWindowSurface(window_));
    // A new surface (the window was resized) holds nothing yet.
    if (surface != drawnTo_ || surface->w != drawnWidth_ || surface->h != drawnHeight_) stale_ = true;
    if (stale_) {
      Prepare(surface);
      changed = {0, picture_.height};
    } else if (smooth_ && !changed.Empty()) {
      changed = {0, picture_.height};  // blending reaches across rows
    }
    if (changed.Empty()) return;
    {
      SurfaceLock lock(surface);
      if (stale_) CheckDisplay(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)));
      if (smooth_) {
        DrawSmooth(surface);
      } else {
        DrawSharp(surface, changed);
      }
    }
    if (stale_) {
      CheckDisplay(SDL_UpdateWindowSurface(window_));
    } else {
      const RowBand rows = scaler_.TargetRows(changed);
      const SDL_Rect band{placement_.picture.left, rows.first, placement_.picture.Width(), rows.last - rows.first};
      if (band.w > 0 && band.h > 0) CheckDisplay(SDL_UpdateWindowSurfaceRects(window_, &band, 1));
    }
    stale_ = false;
  }

  // Places the output in the surface and sets the scaler and colours up for it.
  void Prepare(SDL_Surface* surface) {
    drawnTo_ = surface;
    drawnWidth_ = surface->w;
    drawnHeight_ = surface->h;
    placement_ = PlaceOutput(outputWidth_, outputHeight_, where_, surface->w, surface->h);
    scaler_.Configure(picture_.width, picture_.height, placement_.picture);
    direct_ = surface->format->BytesPerPixel == 4;
    if (direct_ && surface->format->format != coloursFormat_) {
      colours_ = ColoursFor(surface->format);
      coloursFormat_ = surface->format->format;
    }
    if (!direct_) staging_.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
  }

  // Surfaces of four-byte pixels take the scaled picture directly; any other goes
  // through an 8-8-8 staging picture converted band by band.
  void DrawSharp(SDL_Surface* surface, RowBand rows) {
    if (direct_) {
      scaler_.Draw(picture_.pixels.data(), picture_.width, rows, colours_.data(), static_cast<uint8_t*>(surface->pixels),
                   surface->pitch);
      return;
    }
    const int stagingPitch = surface->w * static_cast<int>(sizeof(uint32_t));
    auto* staging = reinterpret_cast<uint8_t*>(staging_.data());
    scaler_.Draw(picture_.pixels.data(), picture_.width, rows, WideColours().data(), staging, stagingPitch);
    const RowBand band = scaler_.TargetRows(rows);
    const Rect& to = placement_.picture;
    auto* out = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(band.first) * surface->pitch +
                to.left * surface->format->BytesPerPixel;
    CheckDisplay(SDL_ConvertPixels(to.Width(), band.last - band.first, SDL_PIXELFORMAT_RGB888,
                                   staging + static_cast<ptrdiff_t>(band.first) * stagingPitch + to.left * 4,
                                   stagingPitch, surface->format->format, out, surface->pitch));
  }

  // The picture in the surface's format at its own size, stretched with blending; a
  // surface SDL cannot blend into gets the sharp picture.
  void DrawSmooth(SDL_Surface* surface) {
    if (!direct_) return DrawSharp(surface, {0, picture_.height});
    if (!smoothSource_ || smoothSource_->w != picture_.width || smoothSource_->h != picture_.height ||
        smoothSource_->format->format != surface->format->format) {
      smoothSource_.reset(CheckDisplay(
          SDL_CreateRGBSurfaceWithFormat(0, picture_.width, picture_.height, 32, surface->format->format)));
    }
    SharpScaler copy;
    copy.Configure(picture_.width, picture_.height, {0, 0, picture_.width, picture_.height});
    copy.Draw(picture_.pixels.data(), picture_.width, {0, picture_.height}, colours_.data(),
              static_cast<uint8_t*>(smoothSource_->pixels), smoothSource_->pitch);
    SDL_Rect to = ToSdl(placement_.picture);
    if (SDL_SoftStretchLinear(smoothSource_.get(), nullptr, surface, &to) < 0) DrawSharp(surface, {0, picture_.height});
  }

  SDL_Window* window_;
  const KeptPicture& picture_;
  int outputWidth_ = 0, outputHeight_ = 0;
  Rect where_;
  bool smooth_ = false;
  bool stale_ = true;  // the whole window is drawn again at the next picture
  // What the last picture was drawn into, and how.
  SDL_Surface* drawnTo_ = nullptr;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  OutputPlacement placement_;
  SharpScaler scaler_;
  bool direct_ = true;
  std::vector<uint32_t> colours_;
  Uint32 coloursFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::vector<uint32_t> staging_;
  SurfacePtr smoothSource_;
};

// A streaming texture drawn scaled by an SDL renderer. The texture holds 8-8-8 pixels,
// the format windows are drawn in, so that scaling it is a plain copy wherever the
// renderer scales in software.
class TexturePresenter final : public SdlPresenter {
 public:
  TexturePresenter(SDL_Window* window, const KeptPicture& picture) : window_(window), picture_(picture) {
    // With vertical sync, where the driver gives it, presenting waits for the display,
    // and the frame schedule then finds its frame due instead of sleeping for it.
    renderer_.reset(CheckDisplay(SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC)));
  }

  void SetOutputSize(int width, int height) override {
    CheckDisplay(SDL_RenderSetLogicalSize(renderer_.get(), width, height));
    outputWidth_ = width;
    outputHeight_ = height;
  }

  void SetSmooth(bool smooth) override {
    smooth_ = smooth;
    if (texture_) {
      CheckDisplay(SDL_SetTextureScaleMode(texture_.get(), smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest));
      Draw();
    }
  }

  void Show(RowBand changed, const Rect& where) override {
    if (picture_.pixels.empty()) return;
    // Only the rows that changed go up to the texture; all of a new one.
    if (EnsureTexture()) changed = {0, picture_.height};
    if (!changed.Empty()) Upload(changed);
    shownAt_ = where;
    Draw();
  }

  // The texture's pixels may be gone (a lost device): it is made again from the picture.
  void Redraw() override {
    if (!texture_) return;
    texture_.reset();
    Show({}, shownAt_);
  }

  WindowSize DrawnSize() override {
    WindowSize size;
    CheckDisplay(SDL_GetRendererOutputSize(renderer_.get(), &size.width, &size.height));
    return size;
  }

 private:
  // True when the texture was made anew and holds nothing yet.
  bool EnsureTexture() {
    if (texture_ && textureWidth_ == picture_.width && textureHeight_ == picture_.height) return false;
    texture_.reset(CheckDisplay(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                  picture_.width, picture_.height)));
    // Set on the texture rather than by hint, so the environment cannot smooth the pixels.
    CheckDisplay(SDL_SetTextureScaleMode(texture_.get(), smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest));
    textureWidth_ = picture_.width;
    textureHeight_ = picture_.height;
    return true;
  }

  void Upload(RowBand rows) {
    const std::vector<uint32_t>& wide = WideColours();
    const size_t width = static_cast<size_t>(textureWidth_);
    upload_.resize(width * static_cast<size_t>(rows.last - rows.first));
    const uint16_t* in = picture_.pixels.data() + width * static_cast<size_t>(rows.first);
    std::transform(in, in + upload_.size(), upload_.begin(), [&wide](uint16_t pixel) { return wide[pixel]; });
    SDL_Rect band{0, rows.first, textureWidth_, rows.last - rows.first};
    CheckDisplay(
        SDL_UpdateTexture(texture_.get(), &band, upload_.data(), textureWidth_ * static_cast<int>(sizeof(uint32_t))));
  }

  void Draw() {
    // A picture that covers the whole window leaves nothing to clear; full screen has
    // bars around it.
    const bool coversOutput = shownAt_ == Rect{0, 0, outputWidth_, outputHeight_} &&
                              !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!coversOutput) {
      CheckDisplay(SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE));
      CheckDisplay(SDL_RenderClear(renderer_.get()));
    }
    SDL_Rect target = ToSdl(shownAt_);
    CheckDisplay(SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target));
    SDL_RenderPresent(renderer_.get());
  }

  SDL_Window* window_;
  const KeptPicture& picture_;
  RendererPtr renderer_;
  TexturePtr texture_;
  int textureWidth_ = 0, textureHeight_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;
  std::vector<uint32_t> upload_;
  bool smooth_ = false;
  Rect shownAt_;
};

}  // namespace

std::unique_ptr<SdlPresenter> MakeSurfacePresenter(SDL_Window* window, const KeptPicture& picture) {
  return std::make_unique<SurfacePresenter>(window, picture);
}

std::unique_ptr<SdlPresenter> MakeTexturePresenter(SDL_Window* window, const KeptPicture& picture) {
  return std::make_unique<TexturePresenter>(window, picture);
}

}  // namespace platform
