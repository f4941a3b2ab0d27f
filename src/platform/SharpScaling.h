#pragma once
// Whole-pixel scaling of the game's 5-6-5 picture into a window of any size, for a
// display that writes the window's pixels itself. The output is scaled by the largest
// whole factor that fits the window and centred, with black bars around it; a window
// smaller than the output shrinks it to fit. Picture pixels become blocks of window
// pixels, never blends, so the picture stays sharp.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Display.h"

namespace platform {

// A band of rows, [first, last).
struct RowBand {
  int first = 0, last = 0;
  bool Empty() const { return first >= last; }
  bool operator==(const RowBand&) const = default;
};

// Where the output, and the picture's rectangle `where` in it, land in the window.
struct OutputPlacement {
  Rect output;
  Rect picture;
  bool operator==(const OutputPlacement&) const = default;
};

OutputPlacement PlaceOutput(int outputWidth, int outputHeight, const Rect& where, int windowWidth, int windowHeight);

// Draws a picture into a rectangle of 32-bit target pixels by nearest neighbour; each
// picture pixel fills a whole block when the rectangle is a whole multiple of the
// picture. Colours come from a table of 65536 target pixels, one per 5-6-5 pixel.
class SharpScaler {
 public:
  // A picture of width x height shown in the rectangle `to` of the target.
  void Configure(int width, int height, const Rect& to);
  // The rows of the target that show picture rows `rows`.
  RowBand TargetRows(RowBand rows) const;
  // Draws picture rows `rows` (the picture's rows are `stride` pixels apart); `target`
  // is the target's pixel (0, 0) and `pitch` the bytes from one target row to the next.
  void Draw(const uint16_t* picture, ptrdiff_t stride, RowBand rows, const uint32_t* colours, uint8_t* target,
            ptrdiff_t pitch) const;

 private:
  int width_ = 0, height_ = 0;
  Rect to_;
  int wholeFactor_ = 0;            // target pixels per picture pixel across, 0 when not whole
  std::vector<int> sourceColumn_;  // for each target column, the picture column it shows
  std::vector<int> sourceRow_;     // for each target row, the picture row it shows
};

}  // namespace platform
