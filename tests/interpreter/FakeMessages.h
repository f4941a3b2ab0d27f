#pragma once
// A message window for the interpreter tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/LGD_Scripter.h"

// The window as the commands see it, showing what they asked of it; the player's
// answer and the closing are played by the test.
class FakeMessages : public TScripterMessages {
 public:
  void Open(bool fromEvent) override {
    ++opened;
    eventMark = fromEvent;
    shown = true;
    phase = 0;
    lines.clear();
    choices.clear();
    cancel = 0;
    target = nullptr;
    digits = variable = 0;
    innPrice = -1;
  }
  void MarkFromEvent() override { eventMark = true; }
  void AddLine(std::string_view text) override {
    if (lines.size() < 4) lines.emplace_back(text);
  }
  void AddChoice(std::string_view text) override {
    choices.emplace_back(text);
    AddLine(text);
  }
  int32_t LineCount() const override { return static_cast<int32_t>(lines.size()); }
  void SetChoiceCancel(uint8_t value) override { cancel = value; }
  void SetChoiceTarget(std::function<void(int32_t)> value) override { target = std::move(value); }
  void SetNumberInput(int32_t d, int32_t v) override {
    digits = d;
    variable = v;
  }
  void SetInnCheck(int32_t price) override { innPrice = price; }
  bool Shown() const override { return shown; }
  int32_t Phase() const override { return phase; }

  // A window never opened.
  void Reset() {
    Open(false);
    opened = 0;
    shown = false;
  }
  void Answer(int32_t chosen) {
    ASSERT_TRUE(target);
    target(chosen);
    shown = false;
  }

  int opened = 0;
  bool eventMark = false;
  bool shown = false;
  int32_t phase = 0;
  std::vector<std::string> lines, choices;
  uint8_t cancel = 0;
  std::function<void(int32_t)> target;
  int32_t digits = 0, variable = 0;
  int32_t innPrice = -1;  // no inn check
};
