#pragma once
// The one message window of the game: up to four lines typed character by character
// under the backslash codes of the text (colour, speed, pauses, the gold window), a
// face picture, and an ending: a key wait, a list of choices or a number input. Also
// the pool of lines other parts of the game leave for the interpreter to show.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "input/MultiInput.h"
#include "windows/GoldWindow.h"

// The message options of the runtime system state.
struct TMessageOptions {
  bool transparent = false;
  int32_t position = 2;  // 0 top, 1 middle, 2 bottom
  bool avoidsHero = false;
};

// What the window reads from the game and where it writes its results. Each hook starts
// out answering 0, false or an empty name, so the window calls them plainly.
struct TMessageHooks {
  std::function<bool()> inField = [] { return false; };
  std::function<TMessageOptions()> options = [] { return TMessageOptions{}; };
  // The party walker's screen y.
  std::function<int32_t()> heroScreenY = [] { return 0; };
  std::function<int32_t(int32_t id)> getVariable = [](int32_t) { return 0; };
  std::function<void(int32_t id, int32_t value)> setVariable = [](int32_t, int32_t) {};
  // Hero n's name; 0 the first party member.
  std::function<std::string(int32_t n)> heroName = [](int32_t) { return std::string(); };
  std::function<int32_t()> gold = [] { return 0; };
  std::function<std::string()> currency = [] { return std::string(); };
  std::function<bool()> testPlay = [] { return false; };
  // The face picture (48 x 48), null when no face is shown.
  std::function<TVesperSheet*()> face = [] { return static_cast<TVesperSheet*>(nullptr); };
  std::function<bool()> faceRight = [] { return false; };
};

// The decimal number in brackets at text[pos] ("[12]"): the value of the longest
// prefix of the bracket's text that converts, -1 when none does or no bracket follows.
// pos moves past the closing bracket.
int32_t ReadBracketNumber(std::string_view text, size_t& pos);

class TLcfMessageWindow : public TLcfWindow {
 public:
  static constexpr int32_t kMaxLines = 4;
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 80;

  // The hooks must outlive the window.
  TLcfMessageWindow(const TWindowContext& context, TMessageHooks& hooks);

  void Open();
  void OpenBattleLine();
  // Expands the codes read when a line is added; a fifth line is ignored.
  void AddLine(std::string_view text);
  void AddChoice(std::string_view text);
  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  void ShowGold();

  // Set after Open: cancel 0 refuses Cancel, otherwise Cancel answers cancel - 1.
  void SetChoiceCancel(uint8_t cancel) { cancelValue_ = cancel; }
  void SetChoiceTarget(std::function<void(int32_t)> target) { choiceTarget_ = std::move(target); }
  void SetNumberInput(int32_t digits, int32_t variableId);
  void SetInnCheck(int32_t price);

  void Close() override;
  void StartClose() override;
  void Update() override;
  void Draw() override;
  // The typed text lives in the image: a refresh keeps it.
  void Refresh() override {}

  // The mark that the window was open since its last close, so that it reopens still.
  bool ShownBefore() const { return shownBefore_; }
  void ClearShownBefore() { shownBefore_ = false; }
  void SetBattleScene(bool inBattle) { inBattle_ = inBattle; }

  const std::vector<std::string>& Lines() const { return lines_; }
  int32_t Position() const { return position_; }
  int32_t Color() const { return color_; }
  int32_t Speed() const { return speed_; }
  int32_t Wait() const { return wait_; }
  bool KeyWait() const { return keyWait_; }
  bool AllTyped() const { return line_ >= LineCount(); }
  int32_t NumberValue() const { return numberValue_; }
  bool NumberActive() const { return numberActive_; }
  TLcfGoldWindow& Gold() { return gold_; }

 private:
  bool Triggered(TGameButton button) const;
  bool DecisionOrCancel() const;
  bool Fast() const;
  bool FaceOnLeft() const;
  int32_t PlacedPosition() const;
  // The fields of an empty message, after the set-up.
  void Empty();
  std::string ExpandVariables(std::string_view text) const;
  std::string ExpandNames(std::string_view text) const;
  // A backslash code at the position; false when the frame's typing stops after it.
  enum class TCodeResult { Next, Print, Stop };
  TCodeResult HandleCode(bool& fast);
  size_t UnitLength(const std::string& line) const;
  size_t PrintUnit();
  void Type();
  void EndTyping();
  void AfterTyping();
  void ChooseOnKeys();
  void InputNumberOnKeys();
  void StartNumberInput();
  std::string Digits() const;

  TMessageHooks& hooks_;
  TLcfGoldWindow gold_;
  std::vector<std::string> lines_;
  int32_t line_ = 0;
  size_t pos_ = 0;
  int32_t lineX_ = 0;
  int32_t position_ = 2;
  int32_t color_ = 0;
  int32_t speed_ = 1;
  int32_t wait_ = 0;
  bool keyWait_ = false;
  bool noFinalWait_ = false;
  uint8_t cancelValue_ = 0;
  std::function<void(int32_t)> choiceTarget_;
  int32_t numberValue_ = 0;
  int32_t digits_ = 0;
  int32_t numberVariable_ = 0;
  bool numberActive_ = false;
  bool innCheck_ = false;
  int32_t innPrice_ = 0;
  bool shownBefore_ = false;
  bool inBattle_ = false;
};

// Lines waiting to be shown when the interpreter is idle; an empty line ends a page.
class TLcfMessagePool {
 public:
  int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
  void Clear() { lines_.clear(); }
  void Add(std::string text) { lines_.push_back(std::move(text)); }
  std::string Take();
  // Moves lines into the opened window while it holds at most 3 (at most `limit` lines);
  // answers whether any line went in.
  bool FillWindow(TLcfMessageWindow& window, int32_t limit = TLcfMessageWindow::kMaxLines);

 private:
  std::deque<std::string> lines_;
};
