/*
 * Runs the message window. Added lines get variables and hero names expanded, then are typed out a
 * unit at a time. Backslash codes set the colour, speed, pauses, key waits and the gold window.
 * After typing, the window waits for a key, lets the player pick a choice, or edits a number digit
 * by digit. Update drives all of this once per frame and does nothing until the window is fully
 * open; wait_ counts down frames, and keyWait_ holds typing until Decision or Cancel. Open or
 * OpenBattleLine must come before lines are added, since both clear the lines through Empty. The
 * pool hands queued lines to the window a page at a time.
 */
#include "windows/MessageWindow.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "files/TextToInteger.h"
#include "gamegfx/GR_Face.h"
#include "gamegfx/GR_System.h"
#include "platform/Error.h"
#include "input/MultiInput.h"
#include "platform/Glyphs.h"

namespace {

constexpr int32_t kLineHeight = 16;
constexpr int32_t kTextLeft = 8;
constexpr int32_t kFaceTextLeft = 80;
constexpr int32_t kLastX = 298;      // text beyond is not drawn, but still takes time
constexpr int32_t kLastFaceX = 226;
constexpr int32_t kShortPause = 15;  // "\."
constexpr int32_t kLongPause = 60;   // "\|"
constexpr int32_t kArrowBlink = 20;
constexpr char kHalfSpace = 1;
constexpr char kAssertion[] = "Assertion failure (GameWindows)";

bool IsLead(char c) { return platform::IsLeadByte(static_cast<uint8_t>(c)); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Walks a text copying it, giving each backslash code to `code`, which answers whether
// it replaced the code (and moved the position past it).
template <class TCode>
std::string Rewrite(std::string_view text, TCode&& code) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    // A lone backslash at the end of the text is copied as it is.
    if (c == '\\' && pos + 1 < text.size()) {
      // A doubled backslash stays doubled so that the later pass and HandleCode still see an
      // escaped backslash rather than a code.
      if (text[pos + 1] == '\\') {
        out += "\\\\";
        pos += 2;
        continue;
      }
      // A code the callback does not take is copied as text, so a later pass can handle it.
      if (code(text, pos, out)) continue;
    }
    // A Shift-JIS lead byte is copied together with its trail byte, so a trail byte equal to a
    // backslash is never read as a code.
    const size_t unit = IsLead(c) && pos + 1 < text.size() ? 2 : 1;
    out.append(text.substr(pos, unit));
    pos += unit;
  }
  return out;
}

}  // namespace

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The value of the longest prefix of `text` that converts to an integer, or -1. Only a
// handful of prefixes can convert (blanks, a sign, a hexadecimal mark, then at most ten
// digits that are not leading zeros), so only those are tried: the time is linear in
// the text whatever it holds.
int32_t LongestIntegerPrefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool zeroX = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    zeroX = true;
    i += 2;
  }
  const size_t digits = i;
  while (i < text.size() && text[i] == '0') ++i;
  size_t end = i;
  while (end < text.size() && IsHexDigit(text[end])) ++end;
  constexpr size_t kMostSignificantDigits = 10;
  end = std::min(end, i + kMostSignificantDigits);
  // Longer prefixes are tried first, and the first that converts wins. The loop stops before the
  // blanks, sign and mark alone, so those are never converted without a digit.
  for (size_t length = end; length > digits; --length) {
    if (const auto value = TextToInteger(text.substr(0, length))) return *value;
  }
  // "0x" followed by no hexadecimal digit still reads as the decimal 0.
  if (zeroX) {
    if (const auto value = TextToInteger(text.substr(0, digits - 1))) return *value;
  }
  return -1;
}

}  // namespace

// Reads "[...]" at pos and leaves pos after the closing bracket, or at the end of the text if
// there is none. It returns -1 when pos is not at '[' or when the contents have no converting
// prefix. For example, "[12]x" at 0 gives 12 with pos 4.
int32_t ReadBracketNumber(std::string_view text, size_t& pos) {
  if (pos >= text.size() || text[pos] != '[') return -1;
  const size_t start = ++pos;
  while (pos < text.size() && text[pos] != ']') ++pos;
  const std::string_view inside = text.substr(start, pos - start);
  if (pos < text.size()) ++pos;
  return LongestIntegerPrefix(inside);
}

// The gold window reads the amount and the word through the hooks on every refresh, so it follows
// changes without being told.
TLcfMessageWindow::TLcfMessageWindow(const TWindowContext& context, TMessageHooks& hooks)
    : TLcfWindow(context),
      hooks_(hooks),
      gold_(context, [this] { return hooks_.gold(); },
            [this] { return hooks_.currency(); }) {}

// ---- opening ----

int32_t TLcfMessageWindow::PlacedPosition() const {
  const TMessageOptions options = hooks_.options();
  // Out-of-range positions are clamped to 0..2.
  int32_t position = std::clamp(options.position, 0, 2);
  if (!options.avoidsHero) return position;
  const int32_t heroY = hooks_.heroScreenY();
  // A middle window moves to 0 when the hero's screen y is at least 120, and to 2 otherwise. For
  // example, y 130 gives 0.
  if (position == 1) return heroY >= 120 ? 0 : 2;
  // Any other position moves to 2 when the hero's y is at most 112 and to 0 when it is above 151.
  // Between those values it stays put.
  if (heroY <= 112) return 2;
  if (heroY > 151) return 0;
  return position;
}

void TLcfMessageWindow::Open() {
  if (hooks_.inField()) {
    position_ = PlacedPosition();
    // Only the first open in the field since the last Close animates; later pages appear at once.
    Setup(0, kHeight * position_, kWidth, kHeight, !shownBefore_);
    shownBefore_ = true;
  } else {
    position_ = 0;
    Setup(0, 0, kWidth, kHeight, false);
  }
  // The frame is cleared as well because refreshes start from it; otherwise they would bring the
  // frame back.
  if (hooks_.options().transparent) {
    image_.FillRect(image_.Bounds(), 0);
    frame_.FillRect(frame_.Bounds(), 0);
    image_.transparent = true;
    messageTransparency = true;
  }
  Empty();
}

void TLcfMessageWindow::Empty() {
  lines_.clear();
  columns = 1;
  itemCount = 0;
  // Choices are inset 14 pixels from each side.
  itemLeft = 14;
  itemWidth = width_ - 28;
  line_ = 0;
  pos_ = 0;
  lineX_ = 0;
  color_ = 0;
  speed_ = 1;
  wait_ = 0;
  keyWait_ = noFinalWait_ = false;
  cancelValue_ = 0;
  choiceTarget_ = nullptr;
  numberValue_ = digits_ = numberVariable_ = 0;
  numberActive_ = false;
  innCheck_ = false;
  innPrice_ = 0;
}

void TLcfMessageWindow::OpenBattleLine() {
  position_ = 0;
  Setup(0, 0, kWidth, 32, false);
  Empty();
}

void TLcfMessageWindow::SetNumberInput(int32_t digits, int32_t variableId) {
  // At most 7 digits are allowed, and 0 means there is no number input (AfterTyping checks digits_
  // > 0).
  digits_ = std::clamp(digits, 0, 7);
  numberVariable_ = variableId;
  numberValue_ = 0;
}

void TLcfMessageWindow::SetInnCheck(int32_t price) {
  innCheck_ = true;
  innPrice_ = price;
}

// ---- lines ----

std::string TLcfMessageWindow::ExpandVariables(std::string_view text) const {
  return Rewrite(text, [this](std::string_view t, size_t& pos, std::string& out) {
    // "\_" becomes one half-space byte, and "\v[n]" becomes variable n's value. For example,
    // "\v[3]" with variable 3 at 42 gives "42".
    const char letter = Lower(t[pos + 1]);
    if (letter == '_') {
      out += kHalfSpace;
      pos += 2;
      return true;
    }
    if (letter != 'v') return false;
    pos += 2;
    const int32_t id = ReadBracketNumber(t, pos);
    out += std::to_string(hooks_.getVariable(id));
    return true;
  });
}

std::string TLcfMessageWindow::ExpandNames(std::string_view text) const {
  return Rewrite(text, [this](std::string_view t, size_t& pos, std::string& out) {
    // "\n[k]" becomes hero k's name.
    if (Lower(t[pos + 1]) != 'n') return false;
    pos += 2;
    const int32_t hero = ReadBracketNumber(t, pos);
    out += hooks_.heroName(hero);
    return true;
  });
}

void TLcfMessageWindow::AddLine(std::string_view text) {
  // Lines beyond kMaxLines are dropped.
  if (LineCount() >= kMaxLines) return;
  // A "\$" at the very start of the first line opens the gold window before typing reaches it.
  if (lines_.empty() && text.size() >= 2 && text[0] == '\\' && text[1] == '$') ShowGold();
  // Variables are expanded first, so "\n[\v[2]]" takes the hero number from variable 2.
  lines_.push_back(ExpandNames(ExpandVariables(text)));
}

void TLcfMessageWindow::AddChoice(std::string_view text) {
  // The first choice sets the cursor's top to the line it will sit on. For example, after 2 lines
  // it is 16 * 2 + 8 = 40.
  if (itemCount == 0) itemTop = kLineHeight * LineCount() + 8;
  std::string indented = "  ";  // 12 pixels
  indented.append(text);
  AddLine(indented);
  ++itemCount;
}

void TLcfMessageWindow::ShowGold() {
  if (!hooks_.inField()) return;
  // A gold window that exists and is not closing is left alone.
  if (gold_.Exists() && gold_.ClosingState() == 0) return;
  // If the gold window is in its first closing step, it is closed at once and set up again without
  // the opening animation.
  const bool closingAtOnce = gold_.ClosingState() == 1;
  if (closingAtOnce) gold_.Close();
  // The gold window sits at the right edge, at y 208 when the message is at position 0 and at the
  // top otherwise.
  gold_.SetupAndRefresh(232, position_ == 0 ? 208 : 0, 88, 32, !closingAtOnce);
}

// ---- closing ----

void TLcfMessageWindow::Close() {
  lines_.clear();
  gold_.Close();
  // This makes the next Open in the field animate again.
  shownBefore_ = false;
  TLcfWindow::Close();
}

void TLcfMessageWindow::StartClose() {
  gold_.StartClose();
  TLcfWindow::StartClose();
  // In battle the window closes at once, without the closing animation.
  if (inBattle_) Close();
}

// ---- typing ----

bool TLcfMessageWindow::Triggered(TGameButton button) const { return context_.input.IsTriggered(button); }

bool TLcfMessageWindow::DecisionOrCancel() const {
  return Triggered(TGameButton::Decision) || Triggered(TGameButton::Cancel);
}

bool TLcfMessageWindow::Fast() const {
  // Holding Shift skips pauses only in test play.
  return hooks_.testPlay() && context_.input.IsHeld(TGameButton::Shift);
}

bool TLcfMessageWindow::FaceOnLeft() const {
  return hooks_.face() && !hooks_.faceRight();
}

void TLcfMessageWindow::Update() {
  if (!Exists()) return;
  TLcfWindow::Update();
  gold_.Update();
  // Nothing types while the window opens or closes.
  if (openingState_ != kOpenState) return;
  if (wait_ > 0) {
    --wait_;
    return;
  }
  if (keyWait_) {
    if (!DecisionOrCancel()) return;
    keyWait_ = false;
  }
  if (AllTyped()) {
    AfterTyping();
  } else {
    Type();
  }
}

TLcfMessageWindow::TCodeResult TLcfMessageWindow::HandleCode(bool& fast) {
  const std::string& line = lines_[static_cast<size_t>(line_)];
  if (pos_ + 1 >= line.size()) return TCodeResult::Print;  // a lone backslash at the end
  const char letter = Lower(line[pos_ + 1]);
  if (letter == '\\') {
    ++pos_;
    return TCodeResult::Print;
  }
  if (letter == 'c' || letter == 's') {
    pos_ += 2;
    const int32_t n = ReadBracketNumber(line, pos_);
    if (letter == 's') speed_ = std::clamp(n, 1, 20);
    else if (n >= 0 && n < TLcfSystemGraphic::kTextColorCount) color_ = n;
    return TCodeResult::Next;
  }
  switch (letter) {
    case '!': keyWait_ = true; break;
    case '$': ShowGold(); break;
    case '.': if (!fast) wait_ = kShortPause; break;
    case '|': if (!fast) wait_ = kLongPause; break;
    case '<': fast = false; break;
    case '>': fast = true; break;
    case '^': noFinalWait_ = true; break;
    default: break;
  }
  // Resetting the counter starts the down arrow's blink in its shown phase.
  if (keyWait_) frameCounter_ = 0;
  pos_ += 2;
  // In fast mode a code does not stop typing. Otherwise it ends this frame's typing and costs at
  // least speed - 1 frames.
  if (fast) return TCodeResult::Next;
  wait_ = std::max(wait_, speed_ - 1);
  return TCodeResult::Stop;
}

// Shift-JIS pairs and "$" pairs whole; two plain characters at once only at speed 1.
size_t TLcfMessageWindow::UnitLength(const std::string& line) const {
  if (pos_ + 1 >= line.size()) return 1;
  const char c = line[pos_], next = line[pos_ + 1];
  if (IsLead(c) || c == '$') return 2;
  // A plain character followed by a lead byte, a backslash or "$" goes alone, so the code or pair
  // after it starts its own unit.
  if (IsLead(next) || next == '\\' || next == '$') return 1;
  return speed_ == 1 ? 2 : 1;
}

size_t TLcfMessageWindow::PrintUnit() {
  const std::string& line = lines_[static_cast<size_t>(line_)];
  const size_t length = UnitLength(line);
  const std::string unit = line.substr(pos_, length);
  const bool faceLeft = FaceOnLeft();
  const bool withFace = hooks_.face() != nullptr;
  if (lineX_ <= (withFace ? kLastFaceX : kLastX)) {
    // Lines are 16 pixels apart starting at 8. Text starts at 80 beside a left face and at 8
    // otherwise.
    DrawText(lineX_ + (faceLeft ? kFaceTextLeft : kTextLeft), kLineHeight * line_ + 8, true, color_, unit);
  }
  pos_ += length;
  // Each byte advances 6 pixels, "$$" is a single 6-pixel glyph, and each half-space byte takes 3
  // off. For example, "a" followed by a half-space advances 12 - 3 = 9.
  lineX_ += 6 * static_cast<int32_t>(length);
  if (unit == "$$") lineX_ -= 6;
  lineX_ -= 3 * static_cast<int32_t>(std::count(unit.begin(), unit.end(), kHalfSpace));
  return length;
}

void TLcfMessageWindow::Type() {
  // Each call types one unit and returns, unless fast mode lets it type everything in one frame. A
  // code that stops or sets a pause also ends the call.
  bool fast = Fast();
  while (!AllTyped()) {
    // The fast setting is read again at each line start, so "\>" and "\<" last only until the end
    // of the line.
    if (pos_ == 0) fast = Fast();
    const std::string& line = lines_[static_cast<size_t>(line_)];
    size_t printed = 0;
    bool print = pos_ < line.size();
    // Consecutive codes are handled in a row. A Print result leaves the loop to print the
    // backslash itself.
    while (pos_ < line.size() && line[pos_] == '\\') {
      const TCodeResult result = HandleCode(fast);
      if (result == TCodeResult::Stop) return;
      if (result == TCodeResult::Print) break;
      print = pos_ < line.size();
    }
    if (print) printed = PrintUnit();
    // At the end of a line the next line starts at x 0.
    if (pos_ >= line.size()) {
      pos_ = 0;
      lineX_ = 0;
      ++line_;
    }
    if (AllTyped()) break;
    if (fast) continue;
    // From speed 2 up, each printed byte waits speed / 2 frames. For example, 2 bytes at speed 5
    // wait 5 frames.
    if (speed_ >= 2) wait_ = std::max(wait_, static_cast<int32_t>(printed) * speed_ / 2);
    return;
  }
  EndTyping();
}

void TLcfMessageWindow::EndTyping() {
  frameCounter_ = 0;
  if (itemCount > 0) {
    if (hooks_.face()) {
      // With a face, choices narrow by 100 pixels and move to the right of a left face.
      itemWidth = width_ - 100;
      itemLeft = FaceOnLeft() ? 86 : 14;
    }
    SetCursorActive(true);
  }
  // AfterTyping first runs two updates later; the next update only counts this wait down.
  wait_ = 1;
}

// ---- the ending ----

void TLcfMessageWindow::AfterTyping() {
  // A pending number input starts first. Otherwise, with no active cursor, the message closes on a
  // key or at once with "\^". An active cursor takes number or choice keys.
  if (!numberActive_ && digits_ > 0) {
    StartNumberInput();
  } else if (!CursorActive()) {
    if (noFinalWait_ || DecisionOrCancel()) StartClose();
  } else if (numberActive_) {
    InputNumberOnKeys();
  } else {
    ChooseOnKeys();
  }
}

void TLcfMessageWindow::ChooseOnKeys() {
  if (Triggered(TGameButton::Decision)) {
    // At an inn, choosing the first option without enough gold buzzes and leaves the window open.
    if (innCheck_ && cursor_ == 0 && hooks_.gold() < innPrice_) {
      PlaySound(TSystemSound::Buzzer);
      return;
    }
    if (!choiceTarget_) throw EGameError(kAssertion);
    PlaySound(TSystemSound::Decision);
    choiceTarget_(cursor_);
    StartClose();
  } else if (Triggered(TGameButton::Cancel) && cancelValue_ != 0) {
    if (!choiceTarget_) throw EGameError(kAssertion);
    PlaySound(TSystemSound::Cancel);
    choiceTarget_(cancelValue_ - 1);
    StartClose();
  }
}

void TLcfMessageWindow::StartNumberInput() {
  numberActive_ = true;
  // Each digit is its own column, 12 pixels apart, on the line below the text.
  columns = itemCount = digits_;
  itemLeft = FaceOnLeft() ? 92 : 20;
  itemTop = kLineHeight * LineCount() + 8;
  itemWidth = 6;
  columnWidth = 12;
  SetCursorActive(true);
}

std::string TLcfMessageWindow::Digits() const {
  std::string text = std::to_string(numberValue_);
  if (static_cast<int32_t>(text.size()) < digits_) text.insert(0, static_cast<size_t>(digits_) - text.size(), '0');
  return text;
}

void TLcfMessageWindow::InputNumberOnKeys() {
  const uint32_t repeated = context_.input.Repeated();
  const bool down = (repeated & ButtonBit(TGameButton::Down)) != 0, up = (repeated & ButtonBit(TGameButton::Up)) != 0;
  if (down || up) {
    std::string digits = Digits();
    // Up adds 1 and down adds 9 modulo 10, so 9 wraps to 0 and 0 to 9. For example, "045" with the
    // cursor at 1 and down gives "035", which is 35.
    const auto index = static_cast<size_t>(std::clamp(cursor_, 0, digits_ - 1));
    const int32_t digit = digits[index] - '0';
    digits[index] = static_cast<char>('0' + (digit + (up ? 1 : 9)) % 10);
    numberValue_ = std::stoi(digits);
    PlaySound(TSystemSound::Cursor);
  }
  if (Triggered(TGameButton::Decision)) {
    PlaySound(TSystemSound::Decision);
    hooks_.setVariable(numberVariable_, numberValue_);
    StartClose();
  }
}

// ---- drawing ----

void TLcfMessageWindow::Draw() {
  if (!Exists()) return;
  // The digits are cleared and redrawn every frame, so edits show without a Refresh.
  if (numberActive_ && CursorActive()) {
    ComposeItem(cursor_, true);
    const std::string digits = Digits();
    for (int32_t i = 0; i < digits_; ++i) {
      contents_.FillRect(ContentRect(i), 0);
      DrawText(12 * i + itemLeft, kLineHeight * line_ + 8, true, 0, digits.substr(static_cast<size_t>(i), 1));
    }
  }
  TLcfWindow::Draw();
  TVesperSheet* face = hooks_.face();
  if (IsOpen() && face && face->Width() > 0) {
    const bool right = hooks_.faceRight();
    // The face is blitted onto the screen over the window, at x 16 or 256 within it.
    Screen().StretchBlit(TRect::FromSize(x_ + (right ? 256 : 16), y_ + 16, kFaceSize, kFaceSize), *face, face->Bounds());
  }
  const bool typedOrWaiting = keyWait_ || AllTyped();
  // The down arrow blinks 20 frames on and 20 off while the window waits for a key with no cursor,
  // unless "\^" closes it without waiting.
  if (!CursorActive() && !numberActive_ && frameCounter_ / kArrowBlink % 2 == 0 && typedOrWaiting && !noFinalWait_ &&
      IsOpen()) {
    SystemGraphic().DrawDownArrow(Screen(), x_ + width_ / 2 - 8, y_ + height_ - 8);
  }
  // The gold window is drawn last so it lies over the message.
  gold_.Draw();
}

// ---- the pool ----

std::string TLcfMessagePool::Take() {
  if (lines_.empty()) return {};
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

bool TLcfMessagePool::FillWindow(TLcfMessageWindow& window, int32_t limit) {
  bool added = false;
  // Lines move across until the window holds the smaller of limit and kMaxLines. Leading empty
  // lines are dropped. An empty line after text is consumed and ends the page.
  while (!lines_.empty() && window.LineCount() < std::min(limit, TLcfMessageWindow::kMaxLines)) {
    std::string line = Take();
    if (!line.empty()) {
      window.AddLine(line);
      added = true;
    } else if (window.LineCount() > 0) {
      break;
    }
  }
  // Reports whether any line was added.
  return added;
}
