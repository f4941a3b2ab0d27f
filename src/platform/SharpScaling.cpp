#include "platform/SharpScaling.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// value * numerator / denominator, in 64 bits, rounded down (all three are not negative).
int Scaled(int value, int numerator, int denominator) {
  return static_cast<int>(int64_t{value} * numerator / denominator);
}

// The same, rounded up.
int ScaledUp(int value, int numerator, int denominator) {
  return static_cast<int>((int64_t{value} * numerator + denominator - 1) / denominator);
}

// One picture row into `factor` target pixels a picture pixel. The common factors get
// loops the compiler can unroll; this runs for every changed row of every frame.
template <int Factor>
void WidenRow(const uint16_t* in, int width, const uint32_t* colours, uint32_t* out) {
  for (int x = 0; x < width; ++x, out += Factor) {
    const uint32_t colour = colours[in[x]];
    for (int i = 0; i < Factor; ++i) out[i] = colour;
  }
}

void WidenRow(const uint16_t* in, int width, int factor, const uint32_t* colours, uint32_t* out) {
  switch (factor) {
    case 1: return WidenRow<1>(in, width, colours, out);
    case 2: return WidenRow<2>(in, width, colours, out);
    case 3: return WidenRow<3>(in, width, colours, out);
    case 4: return WidenRow<4>(in, width, colours, out);
  }
  for (int x = 0; x < width; ++x, out += factor) std::fill_n(out, factor, colours[in[x]]);
}

}  // namespace

OutputPlacement PlaceOutput(int outputWidth, int outputHeight, const Rect& where, int windowWidth, int windowHeight) {
  if (outputWidth <= 0 || outputHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
  // Scaled size = output size * numerator / denominator: a whole factor when one fits,
  // else the output shrunk along its tighter side.
  int numerator = std::min(windowWidth / outputWidth, windowHeight / outputHeight), denominator = 1;
  if (numerator == 0) {
    const bool widthTighter = int64_t{windowWidth} * outputHeight <= int64_t{windowHeight} * outputWidth;
    numerator = widthTighter ? windowWidth : windowHeight;
    denominator = widthTighter ? outputWidth : outputHeight;
  }
  const int width = Scaled(outputWidth, numerator, denominator);
  const int height = Scaled(outputHeight, numerator, denominator);
  const int left = (windowWidth - width) / 2, top = (windowHeight - height) / 2;
  auto scaleX = [&](int x) { return left + Scaled(std::clamp(x, 0, outputWidth), numerator, denominator); };
  auto scaleY = [&](int y) { return top + Scaled(std::clamp(y, 0, outputHeight), numerator, denominator); };
  return {{left, top, left + width, top + height},
          {scaleX(where.left), scaleY(where.top), scaleX(where.right), scaleY(where.bottom)}};
}

void SharpScaler::Configure(int width, int height, const Rect& to) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  to_ = to;
  const int toWidth = std::max(to.Width(), 0), toHeight = std::max(to.Height(), 0);
  wholeFactor_ = width_ > 0 && toWidth % width_ == 0 ? toWidth / width_ : 0;
  sourceColumn_.resize(static_cast<size_t>(toWidth));
  for (int x = 0; x < toWidth; ++x) sourceColumn_[static_cast<size_t>(x)] = Scaled(x, width_, toWidth);
  sourceRow_.resize(static_cast<size_t>(toHeight));
  for (int y = 0; y < toHeight; ++y) sourceRow_[static_cast<size_t>(y)] = Scaled(y, height_, toHeight);
}

RowBand SharpScaler::TargetRows(RowBand rows) const {
  const int toHeight = static_cast<int>(sourceRow_.size());
  if (height_ == 0 || toHeight == 0) return {};
  // Target row y shows picture row y * height / toHeight, rounded down.
  auto first = [&](int row) { return ScaledUp(std::clamp(row, 0, height_), toHeight, height_); };
  return {to_.top + first(rows.first), to_.top + std::max(first(rows.first), first(rows.last))};
}

void SharpScaler::Draw(const uint16_t* picture, ptrdiff_t stride, RowBand rows, const uint32_t* colours,
                       uint8_t* target, ptrdiff_t pitch) const {
  const RowBand band = TargetRows(rows);
  const size_t toWidth = sourceColumn_.size();
  const uint32_t* previous = nullptr;
  int previousSource = -1;
  for (int y = band.first; y < band.last; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(target + y * pitch) + to_.left;
    const int source = sourceRow_[static_cast<size_t>(y - to_.top)];
    // Rows that show the same picture row are copies of the first of them.
    if (source == previousSource) {
      std::memcpy(out, previous, toWidth * sizeof(uint32_t));
      continue;
    }
    const uint16_t* in = picture + source * stride;
    if (wholeFactor_ > 0) {
      WidenRow(in, width_, wholeFactor_, colours, out);
    } else {
      for (size_t x = 0; x < toWidth; ++x) out[x] = colours[in[sourceColumn_[x]]];
    }
    previous = reinterpret_cast<const uint32_t*>(target + y * pitch) + to_.left;
    previousSource = source;
  }
}

}  // namespace platform
