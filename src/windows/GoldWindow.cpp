/*
 * Shows the gold amount and the currency word flush with the window's right edge, redrawing when
 * the window becomes open or stops being open.
 */
#include "windows/GoldWindow.h"

#include <algorithm>
#include <cstdio>

void TLcfGoldWindow::Refresh() {
  TLcfWindow::Refresh();
  if (!IsOpen()) return;
  const std::string word = currency_ ? currency_() : std::string();
  // Six pixels per byte, at most 64 bytes.
  const auto wordWidth = static_cast<int32_t>(6 * std::min<size_t>(word.size(), 64));
  char digits[16];
  std::snprintf(digits, sizeof digits, "%6d", gold_ ? gold_() : 0);
  DrawText(width_ - wordWidth - 44, 8, true, 0, digits);
  DrawText(width_ - wordWidth - 8, 8, true, 1, word);
}

void TLcfGoldWindow::Update() {
  const bool wasOpen = IsOpen();
  TLcfWindow::Update();
  if (IsOpen() != wasOpen) Refresh();
}
