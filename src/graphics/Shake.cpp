#include "graphics/Shake.h"

#include <algorithm>
#include <cmath>

#include "graphics/VesperSheet.h"

namespace {

// A shake beyond a screen's width shows nothing more.
constexpr int64_t kMaxShakeOffset = 320;

}  // namespace

int32_t NextShakeOffset(int32_t power, int32_t speed, int32_t framesLeft, int32_t offset) {
  if (framesLeft <= 0) return 0;
  const int64_t angle = (int64_t{speed} + 2) * framesLeft * 4 % 256;
  const auto target = static_cast<int64_t>(std::trunc(Sin256(static_cast<int32_t>(angle)) * (2.0 * power + 1)));
  // Games give power and speed 1 to 9; a step below 1 would never move the offset and
  // one from a wild value must not overflow.
  const int64_t step = std::max<int64_t>(int64_t{power} * speed / 4 + 1, 1);
  const int64_t moved = std::clamp(target, int64_t{offset} - step, int64_t{offset} + step);
  return static_cast<int32_t>(std::clamp(moved, -kMaxShakeOffset, kMaxShakeOffset));
}
