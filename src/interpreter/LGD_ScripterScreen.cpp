// The screen effect, weather, picture and map animation commands.

#include <algorithm>
#include <cstdio>
#include <limits>

#include "interpreter/LGD_Scripter.h"
#include "world/LGD_World.h"

namespace {

// Frames of a duration in tenths of a second, never negative and never overflowing.
int32_t FramesOfTenths(int32_t tenths) {
  // Example: 15 tenths gives 15 * kFramesPerTenth frames. Negative tenths give 0, and a product
  // past int32 is capped at its maximum.
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{tenths} * kFramesPerTenth, 0, std::numeric_limits<int32_t>::max()));
}

// Only the low 8 bits count, so 256 reads as unset.
bool LowByteSet(int32_t value) { return (value & 0xFF) != 0; }

void WaitUnlessZero(TLcfgBaseScripter& s, int32_t flag, int32_t frames) {
  // A set flag always waits at least one frame, even for a zero duration.
  if (LowByteSet(flag)) s.WaitFrames = std::max(1, frames);
}

constexpr uint32_t kVariableReference = 10000;
constexpr uint32_t kVariableNumberAndName = 50000;

// A value above 10000 names variable (v - 10000); taken as unsigned, so a negative one
// gives 0.
int32_t ValueOrVariable(const TLcfgBaseScripter& s, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  // Values up to and including 10000 are themselves. 10003 reads variable 3. An id past
  // variableCount reads 0.
  if (u <= kVariableReference) return v;
  const uint32_t id = u - kVariableReference;
  return id <= static_cast<uint32_t>(s.Context().hooks.variableCount()) ? s.GetVariable(static_cast<int32_t>(id)) : 0;
}

TLcfgPictureItem* PictureOf(TLcfgBaseScripter& s, int32_t number) { return s.World().Pictures().Picture(number); }

// The bottom transparency is parameter `bottomParam` on lines of more than `longLine`
// parameters; shorter lines, written before the halves could differ, give both halves
// the top's.
TPictureLook LookOf(const TLcfgBaseScripter& s, const TLcfEventScriptLine& line, int32_t bottomParam,
                    int32_t longLine) {
  TPictureLook look;
  const bool fromVariables = line.Param(1) != 0;
  look.x = fromVariables ? s.GetVariable(line.Param(2)) : line.Param(2);
  look.y = fromVariables ? s.GetVariable(line.Param(3)) : line.Param(3);
  // Magnify and top transparency accept variable references. x and y instead follow the p1 flag.
  // The colour and effect fields are always constants.
  look.magnify = ValueOrVariable(s, line.Param(5));
  look.topTransparency = ValueOrVariable(s, line.Param(6));
  // ShowPicture passes (14, 15), so p14 is read only on lines of 16 or more parameters.
  // MovePicture passes (16, 16), so p16 is read only from 17 on.
  look.bottomTransparency = line.ParamCount() > longLine ? line.Param(bottomParam) : look.topTransparency;
  look.red = line.Param(8);
  look.green = line.Param(9);
  look.blue = line.Param(10);
  look.saturation = line.Param(11);
  look.effect = line.Param(12);
  look.effectPower = line.Param(13);
  return look;
}

}  // namespace

void TintScreen(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t frames = FramesOfTenths(line.Param(4));
  s.World().Screen().SetTint(line.Param(0), line.Param(1), line.Param(2), line.Param(3), frames);
  WaitUnlessZero(s, line.Param(5), frames);
}

void FlashScreen(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // Lines of 6 or fewer parameters default to mode 0. Only mode 0 can wait. Mode 1 starts the
  // flash with last argument 1, and mode 2 stops it.
  const int32_t mode = line.ParamCount() > 6 ? line.Param(6) : 0;
  const int32_t frames = FramesOfTenths(line.Param(4));
  TLcfgScreen& screen = s.World().Screen();
  switch (mode) {
    case 0:
      screen.StartFlash(line.Param(0), line.Param(1), line.Param(2), line.Param(3), frames, 0);
      WaitUnlessZero(s, line.Param(5), frames);
      break;
    case 1: screen.StartFlash(line.Param(0), line.Param(1), line.Param(2), line.Param(3), frames, 1); break;
    case 2: screen.StopFlash(); break;
    default: break;
  }
}

void ShakeScreen(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // A continuous shake ignores p2 and is always started with 65535 frames.
  constexpr int32_t kContinuousFrames = 65535;
  const int32_t mode = line.ParamCount() > 4 ? line.Param(4) : 0;
  const int32_t frames = FramesOfTenths(line.Param(2));
  TLcfgScreen& screen = s.World().Screen();
  switch (mode) {
    case 0:
      screen.StartShake(line.Param(0), line.Param(1), frames, 0);
      WaitUnlessZero(s, line.Param(3), frames);
      break;
    case 1: screen.StartShake(line.Param(0), line.Param(1), kContinuousFrames, 1); break;
    case 2: screen.StopShake(); break;
    default: break;
  }
}

void SetWeather(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  s.World().Screen().SetWeather(line.Param(0), line.Param(1));
}

// Numbers outside the pictures name none: the command does nothing.
void ShowPicture(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  std::string file = line.Text;
  int32_t number = 0;
  const auto p0 = static_cast<uint32_t>(line.Param(0));
  // Example: p0 = 50007 with variable 7 = 3, variable 8 = 42 and file "Pic0000" gives picture 3
  // and file "Pic0042". A suffix outside 0 to 9999, or a name shorter than four characters, keeps
  // the file name.
  if (p0 > kVariableNumberAndName) {
    const uint32_t n = p0 - kVariableNumberAndName;
    // n must be below variableCount, so that n + 1 is still in range. Otherwise the number stays
    // 0.
    if (static_cast<uint32_t>(s.Context().hooks.variableCount()) > n) {
      number = s.GetVariable(static_cast<int32_t>(n));
      const int32_t suffix = s.GetVariable(static_cast<int32_t>(n + 1));
      if (suffix >= 0 && suffix <= 9999 && file.size() >= 4) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", suffix);
        file.replace(file.size() - 4, 4, digits);
      }
    }
  } else {
    number = ValueOrVariable(s, line.Param(0));
  }
  TLcfgPictureItem* picture = PictureOf(s, number);
  if (!picture) return;
  picture->Show(file, LookOf(s, line, 14, 15), LowByteSet(line.Param(4)), LowByteSet(line.Param(7)));
}

void MovePicture(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t frames = FramesOfTenths(line.Param(14));
  if (TLcfgPictureItem* picture = PictureOf(s, ValueOrVariable(s, line.Param(0)))) {
    picture->MoveTo(LookOf(s, line, 16, 16), frames);
  }
  // The wait happens even when no picture matched the number.
  WaitUnlessZero(s, line.Param(15), frames);
}

void ErasePicture(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TLcfgPictureItem* picture = PictureOf(s, ValueOrVariable(s, line.Param(0)))) picture->Erase();
}

// The screen draws the animation on its target; a waiting script waits out all its frames.
void ShowMapAnimation(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  constexpr int32_t kThisEvent = 10005;
  // Target 10005 is replaced by the running frame's own event id.
  const int32_t target = line.Param(1) == kThisEvent ? s.TopFrame().EventId : line.Param(1);
  TLcfgScreen& screen = s.World().Screen();
  screen.StartMapAnimation(line.Param(0), target, LowByteSet(line.Param(3)));
  if (LowByteSet(line.Param(2))) s.WaitFrames = 2 * screen.MapAnimationFrames();
}
