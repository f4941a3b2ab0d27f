/*
 * Draws an indexed test card and runs a scene over it that plays the screen transitions one after
 * another on Decision.
 */
#include "scenes/PlaceholderScenes.h"

#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/InputState.h"
#include "state/LcfgSystem.h"

void DrawTestCard(TVesperSheet& sheet) {
  sheet.SetSize(320, 240);
  // Indexes 1..96: three ramps (red to yellow, green to cyan, blue to magenta); 97 white,
  // 98 grey, 99 black.
  for (int i = 0; i < 32; ++i) {
    // v spans 0 to 255 over the 32 entries of each ramp; for example, i = 16 gives 16 * 255 / 31 =
    // 131.
    int v = i * 255 / 31;
    sheet.SetPaletteEntry(1 + i, 255, static_cast<uint8_t>(v), 40);
    sheet.SetPaletteEntry(33 + i, 40, 255, static_cast<uint8_t>(v));
    sheet.SetPaletteEntry(65 + i, static_cast<uint8_t>(v), 40, 255);
  }
  sheet.SetPaletteEntry(97, 255, 255, 255);
  sheet.SetPaletteEntry(98, 128, 128, 128);
  sheet.SetPaletteEntry(99, 0, 0, 0);
  for (int y = 0; y < 240; ++y) {
    uint8_t* row = sheet.Row(y);
    for (int x = 0; x < 320; ++x) {
      // Bands run diagonally, 40 pixels wide, and cycle through the three ramps; within a band the
      // ramp entry follows x, from 0 at the left edge to 31 at x = 319. For x = 100, y = 50 the
      // band is 150 / 40 % 3 = 0 and the index is 1 + 100 * 31 / 319 = 10.
      int band = (x + y) / 40 % 3;
      uint8_t index = static_cast<uint8_t>(1 + band * 32 + (x * 31 / 319));
      // Later tests win over earlier ones: the grid lines, then the 4-pixel frame, then the black
      // disc of radius 30 at the centre.
      if (x % 40 == 0 || y % 40 == 0) index = 98;
      if (x < 4 || y < 4 || x >= 316 || y >= 236) index = 97;
      if ((x - 160) * (x - 160) + (y - 120) * (y - 120) < 30 * 30) index = 99;
      row[x] = index;
    }
  }
  sheet.UpdateColors();
}

TPlaceholderTitleScene::TPlaceholderTitleScene(TGameContext& context) : TLcfScene(context) { DrawTestCard(card_); }

void TPlaceholderTitleScene::Reset() {
  TLcfScene::Reset();
  entered_ = false;
  nextTransition_ = 1;
}

void TPlaceholderTitleScene::Update() {
  if (!entered_) {
    entered_ = true;
    ShowScreen(ttFade);
    return;
  }
  TMultiInput& input = context_.input;
  if (input.IsTriggered(TGameButton::Decision)) {
    auto type = static_cast<uint8_t>(nextTransition_);
    EraseScreen(type);
    ShowScreen(type);
    // The count goes from 1 to 19 and wraps to 0, so type 0 runs last in each cycle.
    nextTransition_ = (nextTransition_ + 1) % 20;
  } else if (input.IsTriggered(TGameButton::Shift)) {
    Flash();
  } else if (input.IsTriggered(TGameButton::Cancel)) {
    FadeOut(4);
    context_.draw.PostClose();
  }
}

void TPlaceholderTitleScene::Draw() {
  TVesperBoard& screen = context_.draw.Screen();
  screen.Blit(0, 0, card_.Bounds(), card_);
}
