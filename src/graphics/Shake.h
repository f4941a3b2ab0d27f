#pragma once
// The one rule of a shake, for the screen and for a single battler: each frame the offset
// moves toward a point on a sine wave by a step that grows with strength and speed.

#include <cstdint>

// The horizontal offset after one frame of a shake with `framesLeft` frames still to run
// (counted down already this frame); 0 once the frames have run out. The offset stays
// within a screen's width, whatever strength a damaged save or a script gives.
int32_t NextShakeOffset(int32_t power, int32_t speed, int32_t framesLeft, int32_t offset);
