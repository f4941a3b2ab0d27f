#pragma once
// The program's one uniform random generator. Seeded from the clock at start, or from
// --seed, so that a run with the same seed and input plays out the same.

#include <cstdint>

class TRandom {
 public:
  explicit TRandom(uint32_t seed = 0) : seed_(seed) {}
  void Seed(uint32_t seed) { seed_ = seed; }
  uint32_t SeedValue() const { return seed_; }
  // Uniform over 0 .. n - 1; 0 when n <= 0.
  int32_t Random(int32_t n) {
    seed_ = seed_ * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(n)) >> 32);
  }
  // Uniform over [0, 1).
  double RandomFloat() {
    seed_ = seed_ * 134775813u + 1u;
    return seed_ / 4294967296.0;
  }

 private:
  uint32_t seed_;
};
