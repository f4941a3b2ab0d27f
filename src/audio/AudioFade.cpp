#include "audio/AudioFade.h"

namespace {

// elapsed * 100 / millis to the nearest integer, halves to the even neighbour.
int64_t NearestPercent(uint32_t elapsed, int32_t millis) {
  const int64_t scaled = int64_t{elapsed} * 100;
  int64_t quotient = scaled / millis;
  const int64_t twiceRemainder = 2 * (scaled % millis);
  if (twiceRemainder > millis || (twiceRemainder == millis && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace

void TAudioFade::Start(bool in, int32_t ms, uint32_t now) {
  const bool gradual = ms > 0;
  FadingIn = in && gradual;
  FadingOut = !in && gradual;
  FadeMillis = gradual ? ms : 0;
  // A gradual fade begins at the far end; an instant one lands where it was going.
  FadeLevel = in == gradual ? 0 : 100;
  FadeStartTime = now;
}

void TAudioFade::Advance(uint32_t now) {
  if (!FadingIn && !FadingOut) return;
  // The clock wraps like the system's tick count; the difference stays right.
  const int64_t step = NearestPercent(now - FadeStartTime, FadeMillis);
  if (FadingIn) {
    FadeLevel = step >= 100 ? 100 : static_cast<int32_t>(step);
    FadingIn = step < 100;
  } else {
    FadeLevel = step >= 100 ? 0 : static_cast<int32_t>(100 - step);
    FadingOut = step < 100;
  }
}

int32_t BufferVolume(int32_t volume, int32_t fadeLevel) {
  if (volume * fadeLevel == 0) return kSilentVolume;
  return volume * fadeLevel / 100 * 35 - 3500;
}
