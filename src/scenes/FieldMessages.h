#pragma once
// The field's message window: the window and the pool, what they read from the
// runtime system state and the world, and the window as the interpreter's commands see
// it.

#include <cstdint>

#include "interpreter/LGD_Scripter.h"
#include "scenes/SceneWindows.h"
#include "windows/MessageWindow.h"

struct TGameContext;
class TLcfgPartyInfo;
class TLcfgPlayer;
class TWorld;

class TFieldMessages : public TScripterMessages {
 public:
  // Both must outlive the object.
  TFieldMessages(TGameContext& context, TWorld& world);

  // Plugs the window, the options and the face into the interpreters' hooks.
  void Connect(TScripterHooks& hooks);
  // Names in messages are the heroes' current ones, the gold the party's. Both must
  // outlive the object.
  void ConnectHeroes(const TLcfgPlayer& heroes, const TLcfgPartyInfo& party);

  // The steps of the field's frame: the reopened mark cleared while the window
  // closes, the window's update, its drawing.
  void ClearReopenedMark();
  // Answers whether the frame should be drawn even when late.
  bool Update();
  void Draw() { window_.Draw(); }
  // The pool's lines for an interpreter with nothing else to show, at most `lineLimit`
  // in one message; true when they kept it busy.
  bool ShowPool(TLcfgBaseScripter& scripter, int32_t lineLimit);

  TLcfMessageWindow& Window() { return window_; }
  TLcfMessagePool& Pool() { return pool_; }
  // Shift types instantly in test play.
  bool testPlay = false;
  // The last message came from a script (not from the pool).
  bool eventMessage = false;

  // --- TScripterMessages
  void Open(bool fromEvent) override;
  void MarkFromEvent() override { eventMessage = true; }
  void AddLine(std::string_view text) override { window_.AddLine(text); }
  void AddChoice(std::string_view text) override { window_.AddChoice(text); }
  int32_t LineCount() const override { return window_.LineCount(); }
  void SetChoiceCancel(uint8_t cancel) override { window_.SetChoiceCancel(cancel); }
  void SetChoiceTarget(std::function<void(int32_t)> target) override { window_.SetChoiceTarget(std::move(target)); }
  void SetNumberInput(int32_t digits, int32_t variableId) override { window_.SetNumberInput(digits, variableId); }
  void SetInnCheck(int32_t price) override { window_.SetInnCheck(price); }
  bool Shown() const override { return window_.Exists(); }
  int32_t Phase() const override { return window_.ClosingState(); }

 private:
  void ConnectWindow();

  TGameContext& context_;
  TWorld& world_;
  TSystemWindowServices services_;
  TMessageHooks hooks_;
  TLcfMessageWindow window_;
  TLcfMessagePool pool_;
};
