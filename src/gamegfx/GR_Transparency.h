#pragma once
// Transparency levels as tile sets and characters give them: each level takes 30 from
// the full opacity 255. Levels past 8 leave nothing to see; negative ones draw opaquely.

#include <algorithm>
#include <cstdint>

inline int32_t OpacityOfTransparencyLevel(int32_t level) {
  return static_cast<int32_t>(std::clamp<int64_t>(255 - int64_t{30} * level, 0, 255));
}
