#pragma once
// The range helper of the game logic. Unlike std::clamp it is defined for low > high:
// the low bound is tested first, and some game formulas reach that case.

#include <type_traits>

template <class T>
constexpr T Clamp(T value, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}
