/*
 * Runs a scene's frames and screen transitions on the shared context. RunFrame counts a frame in
 * the system's FrameCounter, polls input and calls Update. The nested helpers do the same around a
 * step and then call IdleFrame, which draws and presents only when the display is not behind but
 * always waits. ShowScreen and EraseScreen capture the old picture in fromBoard_ and the new one
 * in toBoard_. RunTransition then fades the brightness, copies at once, or repaints the screen
 * over 41 steps.
 */
#include "state/LcfScene.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"

namespace {

constexpr int kWidth = TVesperDraw::kScreenWidth;
constexpr int kHeight = TVesperDraw::kScreenHeight;
constexpr int kTransitionFrames = 41;
constexpr int kBlocksAcross = 80;
constexpr int kBlockCount = 4800;  // 80 x 60 blocks of 4 x 4 pixels
// 4800 / 120 = 40 frames of dissolve, so the last of the 41 steps paints no block.
constexpr int kBlocksPerFrame = 120;

TRect FullScreen() { return {0, 0, kWidth, kHeight}; }
TRect Rows(int first, int end) { return {0, first, kWidth, end}; }
TRect Columns(int first, int end) { return {first, 0, end, kHeight}; }

// Copies a rectangle of a board to the same place on the screen.
void CopyInPlace(TVesperBoard& screen, const TVesperBoard& board, const TRect& r) {
  screen.CopyFrom(r.left, r.top, r, board);
}

int Trunc(double v) { return static_cast<int>(v); }

// Each pixel takes the source pixel at its block's sample point, clamped to the screen. With s = 4
// and o = 2, x = 0 samples column 0 (clamped from -2), x = 2 to 5 all sample column 2, and x = 6
// to 9 sample column 6.
void Mosaic(TVesperBoard& screen, const TVesperBoard& source, int s, TRandom& random) {
  int o = random.Random(s) + s / 2;
  std::vector<int> columns(kWidth);
  for (int x = 0; x < kWidth; ++x) columns[x] = std::clamp(s * ((o + x) / s) - s / 2, 0, kWidth - 1);
  for (int y = 0; y < kHeight; ++y) {
    const uint16_t* from = source.Row(std::clamp(s * ((o + y) / s) - s / 2, 0, kHeight - 1));
    uint16_t* to = screen.Row(y);
    for (int x = 0; x < kWidth; ++x) to[x] = from[columns[x]];
  }
}

void Wave(TVesperBoard& screen, const TVesperBoard& source, int a) {
  for (int y = 0; y < kHeight; ++y) {
    int d = Trunc(Sin256((8 * y + 16 * a) % 256) * 2 * a);
    const uint16_t* from = source.Row(y);
    uint16_t* to = screen.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      int sx = x + d;  // a positive shift moves the row left
      to[x] = (sx >= 0 && sx < kWidth) ? from[sx] : 0;
    }
  }
}

// When showing, a source rectangle of 8i by 6i pixels is stretched over the screen. It grows from
// nothing at i = 0 to 320 by 240 at i = 40, and its centre moves from the focus (y less 8) to the
// screen centre: at i = 0, cx = 80 * focus.x / 80 = focus.x. Hiding runs the other way.
void Zoom(TVesperBoard& screen, const TVesperBoard& source, bool showing, int i, TPoint focus) {
  int m = 40 - i;
  TRect src;
  if (showing) {
    int cx = (2 * m * focus.x + 160 * i) / (80 - i);
    int cy = (2 * m * (focus.y - 8) + 120 * i) / (80 - i);
    int left = std::clamp(cx - 4 * i, 0, kWidth - 8 * i);
    int top = std::clamp(cy - 3 * i, 0, kHeight - 6 * i);
    src = TRect::FromSize(left, top, 8 * i, 6 * i);
  } else {
    int cx = (2 * i * focus.x + 160 * m) / (40 + i);
    int cy = (2 * i * (focus.y - 8) + 120 * m) / (40 + i);
    int left = std::clamp(cx + 4 * i - 160, 0, 8 * i);
    int top = std::clamp(cy - 120 + 3 * i, 0, 6 * i);
    src = TRect::FromSize(left, top, kWidth - 8 * i, kHeight - 6 * i);
  }
  if (src.Width() <= 0 || src.Height() <= 0) return;  // the first showing frame has nothing to stretch
  screen.StretchCopyFrom(FullScreen(), source, src);
}

}  // namespace

TLcfScene::TLcfScene(TGameContext& context)
    : context_(context), fromBoard_(kWidth, kHeight), toBoard_(kWidth, kHeight) {}

void TLcfScene::Reset() {
  fromBoard_.Clear();
  toBoard_.Clear();
}

// Drawing is skipped once the lag reaches half the maximum, so frames can catch up; the waits
// still happen.
bool TLcfScene::NotLate() { return context_.draw.Lag() < context_.draw.MaxLag() / 2; }

void TLcfScene::FlushInput() { context_.input.Flush(); }

void TLcfScene::BeginFrame() {
  // Transition, fade and flash frames do not pass through here, so they leave FrameCounter
  // unchanged.
  ++context_.system.FrameCounter;
  context_.input.Poll();
}

void TLcfScene::RunFrame() {
  BeginFrame();
  Update();
}

void TLcfScene::RunNestedFrame(const std::function<void()>& step) {
  BeginFrame();
  step();
  IdleFrame();
}

// done is checked after the step and before IdleFrame, so the frame that finishes is neither drawn
// nor waited for here.
void TLcfScene::RunNestedFramesUntil(const std::function<void()>& step, const std::function<bool()>& done) {
  for (;;) {
    BeginFrame();
    step();
    if (done()) return;
    IdleFrame();
  }
}

void TLcfScene::IdleFrame() {
  if (NotLate()) {
    Draw();
    context_.draw.Present();
  }
  context_.draw.WaitFrame();
}

void TLcfScene::FadeIn(double step) {
  TVesperBoard& screen = context_.draw.Screen();
  // A double carries the fractional steps. From 0 at step 3, the brightness goes 3, 6, … 99, then
  // 102 clamped to 100: 34 frames.
  double d = screen.brightness;
  // A step that does not move would never end the fade: land on the target at once.
  if (step <= 0) screen.brightness = std::max(screen.brightness, 100);
  while (screen.brightness < 100) {
    d += step;
    screen.brightness = std::min(Trunc(d), 100);
    IdleFrame();
  }
  Draw();
  context_.draw.Present();
  FlushInput();
}

void TLcfScene::FadeOut(double step) {
  TVesperBoard& screen = context_.draw.Screen();
  double d = screen.brightness;
  if (step <= 0) screen.brightness = std::min(screen.brightness, 0);
  while (screen.brightness > 0) {
    d -= step;
    screen.brightness = std::max(Trunc(d), 0);
    IdleFrame();
  }
  Draw();
  context_.draw.Present();
  FlushInput();
}

// Twice, the brightness steps from 200 down to 110 in tens, 10 frames a round, then returns to
// 100: 20 frames in all.
void TLcfScene::Flash() {
  TVesperBoard& screen = context_.draw.Screen();
  for (int round = 0; round < 2; ++round) {
    for (int b = 200; b > 100; b -= 10) {
      screen.brightness = b;
      IdleFrame();
    }
  }
  screen.brightness = 100;
  Draw();
  context_.draw.Present();
  FlushInput();
}

void TLcfScene::ShowScreen(uint8_t type) {
  TVesperBoard& screen = context_.draw.Screen();
  // A fade keeps the current brightness, because RunTransition chooses between FadeIn and
  // CrossFade by it.
  if (type != ttFade) screen.brightness = 100;
  // The order matters. The old picture is saved before Draw overwrites the screen, the new one is
  // taken after, and the screen is put back so the transition starts from what was showing.
  fromBoard_.CopyFrom(0, 0, FullScreen(), screen);
  Draw();
  toBoard_.CopyFrom(0, 0, FullScreen(), screen);
  screen.CopyFrom(0, 0, FullScreen(), fromBoard_);
  RunTransition(true, type);
  FlushInput();
}

void TLcfScene::EraseScreen(uint8_t type) {
  TVesperBoard& screen = context_.draw.Screen();
  Draw();
  fromBoard_.CopyFrom(0, 0, FullScreen(), screen);
  toBoard_.Clear();
  RunTransition(false, type);
  // Every erase ends at brightness 0, so a following fade ShowScreen goes through FadeIn rather
  // than CrossFade.
  screen.brightness = 0;
  Draw();
  FlushInput();
}

void TLcfScene::RunTransition(bool showing, uint8_t type) {
  TVesperDraw& draw = context_.draw;
  TVesperBoard& screen = draw.Screen();
  if (type == ttFade) {
    if (!showing) FadeOut(3);
    else if (screen.brightness >= 100) CrossFade();
    else FadeIn(3);
    return;
  }
  if (type == ttInstant) {
    screen.CopyFrom(0, 0, FullScreen(), toBoard_);
    draw.Present();
    return;
  }
  std::vector<int> order;
  if (type >= ttRandomDissolve && type <= ttDissolveUpward) Dissolve(type, order);
  // Types up to ttOpeningRectangle add to the screen each step, and types up to ttWave repaint all
  // of it. Higher types paint nothing but still take 41 frames. This relies on the order of the
  // type constants.
  for (int i = 0; i < kTransitionFrames; ++i) {
    bool notLate = NotLate();
    if (type <= ttOpeningRectangle) PaintAccumulating(showing, type, i, order);  // accumulates: paint even when late
    else if (type <= ttWave && notLate) PaintWhole(showing, type, i);
    if (notLate) draw.Present();
    draw.WaitFrame();
  }
}

// order becomes a permutation of block numbers 0 to 4799. The upward kind reverses screen order
// first, so it reveals from the bottom.
void TLcfScene::Dissolve(uint8_t type, std::vector<int>& order) {
  order.resize(kBlockCount);
  std::iota(order.begin(), order.end(), 0);
  if (type == ttDissolveUpward) std::reverse(order.begin(), order.end());
  TRandom& random = context_.random;
  if (type == ttRandomDissolve) {
    for (int p = 0; p < kBlockCount; ++p) std::swap(order[p], order[random.Random(kBlockCount)]);
  } else {
    // A local shuffle keeps the blocks roughly in screen order: the dissolve travels.
    for (int p = 800; p < 4000; ++p) std::swap(order[p], order[p - 800 + random.Random(1600)]);
  }
}

void TLcfScene::PaintAccumulating(bool showing, uint8_t type, int i, const std::vector<int>& order) {
  TVesperBoard& screen = context_.draw.Screen();
  switch (type) {
    case ttRandomDissolve:
    case ttDissolveDownward:
    case ttDissolveUpward:
      if (i < kBlockCount / kBlocksPerFrame) {
        for (int k = kBlocksPerFrame * i; k < kBlocksPerFrame * (i + 1); ++k) {
          // Block n sits at column n % 80 and row n / 80 in 4-pixel units: n = 165 is the square
          // at (20, 8).
          int n = order[k];
          CopyInPlace(screen, toBoard_, TRect::FromSize(4 * (n % kBlocksAcross), 4 * (n / kBlocksAcross), 4, 4));
        }
      }
      break;
    case ttBlinds:
      for (int k = 0; k < 60; ++k) {
        // Each of the 60 bands of 8 rows gains one row every 5 steps: showing fills from the
        // band's last row upward, hiding from its first row downward.
        int row = showing ? 8 * k + 7 - i / 5 : 8 * k + i / 5;
        if (row >= 0 && row < kHeight) CopyInPlace(screen, toBoard_, Rows(row, row + 1));
      }
      break;
    case ttStripesVertical:
      // The top set takes rows 0–2, 6–8, … and the bottom set the other threes (237–239, 231–233,
      // …); by step 39 they cover every row. Columns below do the same, 4 wide every 8.
      CopyInPlace(screen, toBoard_, Rows(6 * i, 6 * i + 3));
      CopyInPlace(screen, toBoard_, Rows(237 - 6 * i, 240 - 6 * i));
      break;
    case ttStripesHorizontal:
      CopyInPlace(screen, toBoard_, Columns(8 * i, 8 * i + 4));
      CopyInPlace(screen, toBoard_, Columns(316 - 8 * i, 320 - 8 * i));
      break;
    case ttClosingBorder:
      // Bands 3 rows and 4 columns deep close in from all four edges and meet at row 120 and
      // column 160 at step 40.
      CopyInPlace(screen, toBoard_, Rows(3 * i, 3 * i + 3));
      CopyInPlace(screen, toBoard_, Rows(240 - 3 * i, 243 - 3 * i));
      CopyInPlace(screen, toBoard_, Columns(4 * i, 4 * i + 4));
      CopyInPlace(screen, toBoard_, Columns(320 - 4 * i, 324 - 4 * i));
      break;
    case ttOpeningRectangle:
      CopyInPlace(screen, toBoard_, TRect::FromSize(160 - 4 * i, 120 - 3 * i, 8 * i, 6 * i));
      break;
  }
}

void TLcfScene::PaintWhole(bool showing, uint8_t type, int i) {
  TVesperBoard& screen = context_.draw.Screen();
  const TVesperBoard& from = fromBoard_;
  const TVesperBoard& to = toBoard_;
  const TRect all = FullScreen();
  const TRect upper = Rows(0, 120), lower = Rows(120, 240);
  const TRect leftHalf = Columns(0, 160), rightHalf = Columns(160, 320);
  switch (type) {
    case ttScrollUp:
      // Scrolls move 6 rows or 8 columns a step, so at step 40 the new picture fills the screen.
      screen.CopyFrom(0, -6 * i, all, from);
      screen.CopyFrom(0, 240 - 6 * i, all, to);
      break;
    case ttScrollDown:
      screen.CopyFrom(0, 6 * i - 240, all, to);
      screen.CopyFrom(0, 6 * i, all, from);
      break;
    case ttScrollLeft:
      screen.CopyFrom(-8 * i, 0, all, from);
      screen.CopyFrom(320 - 8 * i, 0, all, to);
      break;
    case ttScrollRight:
      screen.CopyFrom(8 * i - 320, 0, all, to);
      screen.CopyFrom(8 * i, 0, all, from);
      break;
    case ttVerticalSplit:
      if (showing) {
        // Showing slides the new picture's halves in from the edges over the old middle band;
        // hiding slides the old halves out, uncovering the new picture from the middle.
        screen.CopyFrom(0, 3 * i - 120, upper, to);
        screen.CopyFrom(0, 240 - 3 * i, lower, to);
        screen.CopyFrom(0, 3 * i, Rows(3 * i, 240 - 3 * i), from);
      } else {
        screen.CopyFrom(0, -3 * i, upper, from);
        screen.CopyFrom(0, 120 + 3 * i, lower, from);
        screen.CopyFrom(0, 120 - 3 * i, Rows(120 - 3 * i, 120 + 3 * i), to);
      }
      break;
    case ttHorizontalSplit:
      if (showing) {
        screen.CopyFrom(4 * i - 160, 0, leftHalf, to);
        screen.CopyFrom(320 - 4 * i, 0, rightHalf, to);
        screen.CopyFrom(4 * i, 0, Columns(4 * i, 320 - 4 * i), from);
      } else {
        screen.CopyFrom(-4 * i, 0, leftHalf, from);
        screen.CopyFrom(160 + 4 * i, 0, rightHalf, from);
        screen.CopyFrom(160 - 4 * i, 0, Columns(160 - 4 * i, 160 + 4 * i), to);
      }
      break;
    case ttFourWaySplit: {
      const TRect quarters[4] = {{0, 0, 160, 120}, {160, 0, 320, 120}, {0, 120, 160, 240}, {160, 120, 320, 240}};
      if (showing) {
        screen.CopyFrom(0, 0, all, from);
        const TPoint at[4] = {{4 * i - 160, 3 * i - 120}, {320 - 4 * i, 3 * i - 120}, {4 * i - 160, 240 - 3 * i},
                              {320 - 4 * i, 240 - 3 * i}};
        for (int q = 0; q < 4; ++q) screen.CopyFrom(at[q].x, at[q].y, quarters[q], to);
      } else {
        screen.CopyFrom(0, 0, all, to);
        const TPoint at[4] = {{-4 * i, -3 * i}, {160 + 4 * i, -3 * i}, {-4 * i, 120 + 3 * i}, {160 + 4 * i, 120 + 3 * i}};
        for (int q = 0; q < 4; ++q) screen.CopyFrom(at[q].x, at[q].y, quarters[q], from);
      }
      break;
    }
    case ttZoom:
      Zoom(screen, showing ? to : from, showing, i, TransitionFocus());
      break;
    case ttMosaic:
      // The block size shrinks from 41 to 1 when showing and grows from 1 to 41 when hiding.
      if (showing) Mosaic(screen, to, 41 - i, context_.random);
      else Mosaic(screen, from, i + 1, context_.random);
      break;
    case ttWave:
      Wave(screen, showing ? to : from, showing ? 41 - i : i + 1);
      break;
  }
}

void TLcfScene::CrossFade() {
  TVesperDraw& draw = context_.draw;
  TVesperBoard& screen = draw.Screen();
  for (int i = 0; i < kTransitionFrames; ++i) {
    if (NotLate()) {
      // w runs from 0 to 256 (6.4 × 40). The old picture weighs h and the new one 257 − h, so a
      // full red of 31 in both gives 31 × 257 / 256 = 31, still in range.
      int w = Trunc(6.4 * i);
      int h = 256 - w;
      for (int y = 0; y < kHeight; ++y) {
        const uint16_t* a = fromBoard_.Row(y);
        const uint16_t* b = toBoard_.Row(y);
        uint16_t* out = screen.Row(y);
        for (int x = 0; x < kWidth; ++x) {
          int r = (((a[x] >> 11) & 31) * h + ((b[x] >> 11) & 31) * (257 - h)) / 256;
          int g = (((a[x] >> 5) & 63) * h + ((b[x] >> 5) & 63) * (257 - h)) / 256;
          int bl = ((a[x] & 31) * h + (b[x] & 31) * (257 - h)) / 256;
          out[x] = Rgb565(r, g, bl);
        }
      }
      draw.Present();
    }
    draw.WaitFrame();
  }
  FlushInput();
}
