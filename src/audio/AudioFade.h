#pragma once
// The volume rules the wave and MP3 players share: fades stepped by their 50 ms
// timers, and levels in hundredths of a decibel as the sound output takes them.

#include <cstdint>

inline constexpr int32_t kSilentVolume = -10000;

struct TAudioFade {
  bool FadingIn = false;
  bool FadingOut = false;
  int32_t FadeMillis = 0;
  int32_t FadeLevel = 100;  // 0..100
  uint32_t FadeStartTime = 0;

  // From level 0 up; with no time (or a negative one) the level is 100 at once.
  void StartIn(int32_t ms, uint32_t now) { Start(true, ms, now); }
  // From level 100 down; with no time the level is 0 at once.
  void StartOut(int32_t ms, uint32_t now) { Start(false, ms, now); }
  // The level for the time now; a fade that reaches its end stops.
  void Advance(uint32_t now);

 private:
  void Start(bool in, int32_t ms, uint32_t now);
};

// 0 at full volume, -3465 at volume 1, silence when either factor is 0.
int32_t BufferVolume(int32_t volume, int32_t fadeLevel);
// Balance 0..100 to -3000 (full left) .. +3000 (full right).
inline int32_t BufferPan(int32_t balance) { return balance * 60 - 3000; }
