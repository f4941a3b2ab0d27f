#pragma once
// The range helpers of the game logic. Unlike std::clamp, Clamp is defined for
// low > high: the low bound is tested first, and some game formulas reach that case.

#include <cstdint>
#include <type_traits>

template <class T>
constexpr T Clamp(T value, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// Brings value into 0 .. span - 1 whatever its distance, as a looping map or a scrolling
// picture wraps round; a coordinate from a file may lie far outside. A span of 0 or less
// (nothing to wrap round) leaves the value as it is.
constexpr int32_t Wrap(int64_t value, int64_t span) {
  if (span <= 0) return static_cast<int32_t>(value);
  return static_cast<int32_t>(((value % span) + span) % span);
}
