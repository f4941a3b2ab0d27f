/*
 * Lets a test player view and edit the game's switches and variables: a left list of ten-id
 * ranges, a right list of the ten entries in the chosen range, and for a variable an editor of its
 * sign and seven digits. TDebugPositions holds the mode and a position for each mode (page x 10 +
 * row), which both lists read by reference. The scene therefore only changes those positions and
 * refreshes. Update sends input to the range list or the entry list, whichever has its cursor
 * active, and otherwise to the value editor; Decision moves one step deeper and Cancel one step
 * back. Enter sets the windows up on the first Update after Reset, and Leave keeps the entry
 * cursor and sets SceneIndex back to the battle or the field.
 */
#include "scenes/LS_Debug.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "files/LD_DataBase.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "state/LcfgSystem.h"

namespace {

constexpr int32_t kRows = 10;
// A page shows kRows ranges of ten ids each, 100 ids in all.
constexpr int32_t kIdsPerPage = 100;
constexpr int32_t kListTop = 32, kListHeight = 176;
// The byte that draws as a narrow space.
constexpr char kHalfSpace = '\x01';

// Text longer than the 63 characters the buffer holds is cut short by snprintf.
std::string Formatted(const char* format, long long a, long long b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

TDebugMode Other(TDebugMode mode) { return mode == dmSwitches ? dmVariables : dmSwitches; }

// The last page of a list of `count` ids (0 for an empty list).
int32_t LastPage(int32_t count) { return (count - 1) / kIdsPerPage; }

// Needed when a negated or edited value leaves int32 range. For example, negating -2147483648
// gives 2147483648, which becomes 2147483647.
int32_t Clamped(long long value) {
  return static_cast<int32_t>(
      std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- entries ------------------------------------------------------------------------

int32_t TDebugEntries::Count(TDebugMode mode) const {
  return mode == dmSwitches ? dataBase.Switches.Count() : dataBase.Variables.Count();
}

std::string TDebugEntries::Name(TDebugMode mode, int32_t id) const {
  const TLcfNameItem* item = mode == dmSwitches ? dataBase.Switches.Find(id) : dataBase.Variables.Find(id);
  // An id the database doesn't have shows an empty name.
  return item ? item->Name : std::string();
}

// ---- windows ------------------------------------------------------------------------

void TLcfDebugLeftWindow::Refresh() {
  TLcfWindow::Refresh();
  const char letter = positions_.mode == dmSwitches ? 'S' : 'V';
  const int32_t page = positions_.Current() / kRows;
  for (int32_t row = 0; row < kRows; ++row) {
    // With position 23 (page 2, row 3), row 3 of the list starts at 231 and shows 0231-0240.
    const long long first = 100LL * page + 10LL * row + 1;
    const std::string text = std::string{letter, kHalfSpace, '[', kHalfSpace} +
                             Formatted("%.4lld-%.4lld", first, first + 9) + std::string{kHalfSpace, ']'};
    DrawText(8, 16 * row + 8, true, 0, text);
  }
}

void TLcfDebugRightWindow::Refresh() {
  TLcfWindow::Refresh();
  const TDebugMode mode = positions_.mode;
  const int32_t count = entries_.Count(mode);
  for (int32_t row = 0; row < kRows; ++row) {
    // The row's ids are 10 x position + 1 to + 10, so position 23 shows ids 231 to 240. Rows past
    // the database's count stay blank.
    const long long id = 10LL * positions_.Current() + row + 1;
    if (id > count) continue;
    const int32_t y = 16 * row + 8;
    DrawText(8, y, true, 0, Formatted("%.4lld:", id) + entries_.Name(mode, static_cast<int32_t>(id)));
    if (mode == dmSwitches) {
      const bool on = entries_.system.GetSwitch(static_cast<int32_t>(id));
      DrawText(180, y, true, 0, on ? std::string("[ ON ]") : std::string{'[', kHalfSpace, 'O', 'F', 'F', kHalfSpace, ']'});
    } else {
      // The variable is printed right-aligned in eight characters.
      DrawText(168, y, true, 0, Formatted("%8lld", entries_.system.GetVariable(static_cast<int32_t>(id))));
    }
  }
}

void TLcfDebugValueWindow::Open() {
  // One cell per character, with the cursor starting on the last digit.
  Setup(120, 104, 110, 32, false);
  columns = kCharacters;
  columnWidth = 12;
  itemWidth = 6;
  itemCount = kCharacters;
  SetCursor(kCharacters - 1);
  SetCursorActive(true);
  Refresh();
}

std::string TLcfDebugValueWindow::Text() const {
  const long long value = Value;
  // The value is negated as a long long, so -2147483648 doesn't overflow.
  return (value < 0 ? "-" : "+") + Formatted("%.7lld", value < 0 ? -value : value);
}

// The digit at `position` steps round 0 to 9 with no carry; the value is the text read again.
void TLcfDebugValueWindow::ChangeDigit(int32_t position, int32_t step) {
  std::string text = Text();
  char& digit = text.at(static_cast<size_t>(position));
  // Down passes step 9, which steps back one modulo 10: '5' becomes (5 + 9) % 10 = 4, and '0'
  // becomes 9. Up on '9' gives '0', and the digit to its left doesn't change.
  digit = static_cast<char>('0' + (digit - '0' + step) % 10);
  // std::stoll reads the leading sign. Editing "+2147483647" at position 1 gives 3147483647, which
  // Clamped brings back to 2147483647.
  Value = Clamped(std::stoll(text));
}

void TLcfDebugValueWindow::Update() {
  TLcfWindow::Update();
  if (!Exists()) return;
  const bool down = Input().IsRepeated(TGameButton::Down), up = Input().IsRepeated(TGameButton::Up);
  // Cursor 0 is the sign, and either Up or Down flips it; a value of 0 stays 0.
  if (cursor_ == 0) {
    if (down || up) {
      PlaySound(TSystemSound::Cursor);
      Value = Clamped(-static_cast<long long>(Value));
    }
    return;
  }
  if (down) {
    PlaySound(TSystemSound::Cursor);
    ChangeDigit(cursor_, 9);
  }
  if (up) {
    PlaySound(TSystemSound::Cursor);
    ChangeDigit(cursor_, 1);
  }
}

void TLcfDebugValueWindow::Draw() {
  if (!Exists()) return;
  ComposeItem(cursor_, true);
  // The cursor's cell is cleared before the characters are drawn over it.
  contents_.FillRect(ContentRect(cursor_), 0);
  const std::string text = Text();
  // A value past seven digits shows its first eight characters.
  for (int32_t k = 0; k < kCharacters; ++k) DrawText(8 + 12 * k, 8, true, 0, text.substr(static_cast<size_t>(k), 1));
  TLcfWindow::Draw();
}

// ---- scene --------------------------------------------------------------------------

TLcfDebugScene::TLcfDebugScene(TGameContext& context, const TDebugLinks& links)
    : TLcfScene(context),
      links_(links),
      entries_{context.system, links.dataBase},
      windowServices_(context.system, links.dataBase),
      rangeList_(WindowContextOf(context, windowServices_), positions_),
      entryList_(WindowContextOf(context, windowServices_), positions_, entries_),
      valueEditor_(WindowContextOf(context, windowServices_)) {}

TMultiInput& TLcfDebugScene::Input() { return context_.input; }

void TLcfDebugScene::Reset() {
  // Entered false makes the next Update run Enter again. The positions survive, so the scene
  // reopens where it was left.
  Entered = false;
  rangeList_.Close();
  entryList_.Close();
  valueEditor_.Close();
}

void TLcfDebugScene::Enter() {
  Entered = true;
  rangeList_.Setup(0, kListTop, 96, kListHeight, false);
  // The range cursor's row is the position's last decimal digit.
  rangeList_.SetCursor(positions_.Current() % kRows);
  rangeList_.SetCursorActive(true);
  rangeList_.Refresh();
  entryList_.Setup(96, kListTop, 224, kListHeight, false);
  // The entry cursor is restored but left inactive until Decision in the range list.
  entryList_.SetCursor(positions_.entryCursor);
  entryList_.Refresh();
}

void TLcfDebugScene::Update() {
  if (!Entered) Enter();
  rangeList_.Update();
  entryList_.Update();
  valueEditor_.Update();
  // Exactly one of the three handlers runs per frame: the range list, else the entry list, else
  // the value editor.
  if (rangeList_.CursorActive()) UpdateRangeList();
  else if (entryList_.CursorActive()) UpdateEntryList();
  else UpdateValueEditor();
}

void TLcfDebugScene::RefreshLists() {
  rangeList_.Refresh();
  entryList_.Refresh();
  rangeList_.SetCursorActive(true);
}

// Right runs through every page of switches, then of variables, and round again; Left
// the same ring backwards. The row stays where it was.
void TLcfDebugScene::TurnPage(bool forward) {
  windowServices_.PlaySound(TSystemSound::Cursor);
  // A reference to the current mode's position, taken before the mode may switch at the end of the
  // page ring.
  int32_t& position = positions_.Of(positions_.mode);
  const int32_t row = rangeList_.CursorIndex();
  const int32_t page = position / kRows;
  // With 250 switches, LastPage is 249 / 100 = 2. Right on page 2 moves to page 0 of the
  // variables, keeping the row.
  if (forward && page < LastPage(entries_.Count(positions_.mode))) {
    position += kRows;
  } else if (!forward && page > 0) {
    position -= kRows;
  } else {
    positions_.mode = Other(positions_.mode);
    const int32_t newPage = forward ? 0 : LastPage(entries_.Count(positions_.mode));
    positions_.Of(positions_.mode) = newPage * kRows + row;
  }
  RefreshLists();
}

void TLcfDebugScene::UpdateRangeList() {
  int32_t& position = positions_.Of(positions_.mode);
  const int32_t row = rangeList_.CursorIndex();
  // The window's own Update may have moved the cursor. The position takes the new row and keeps
  // its page, e.g. 23 with row 7 becomes 27.
  if (row != position % kRows) {
    position = position / kRows * kRows + row;
    entryList_.Refresh();
  }
  if (Input().IsRepeated(TGameButton::Right)) {
    TurnPage(true);
  } else if (Input().IsRepeated(TGameButton::Left)) {
    TurnPage(false);
  } else if (Input().IsTriggered(TGameButton::Decision)) {
    windowServices_.PlaySound(TSystemSound::Decision);
    rangeList_.SetCursorActive(false);
    entryList_.SetCursorActive(true);
  } else if (Input().IsTriggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    Leave();
  }
}

void TLcfDebugScene::UpdateEntryList() {
  // This is the id under the entry cursor. An id past the count makes Decision do nothing.
  const long long id = 10LL * positions_.Current() + entryList_.CursorIndex() + 1;
  const bool exists = id <= entries_.Count(positions_.mode);
  if (Input().IsTriggered(TGameButton::Decision)) {
    if (!exists) return;
    windowServices_.PlaySound(TSystemSound::Decision);
    if (positions_.mode == dmSwitches) {
      // A switch toggles in place and the entry list stays active.
      context_.system.SetSwitch(static_cast<int32_t>(id), !context_.system.GetSwitch(static_cast<int32_t>(id)));
      entryList_.Refresh();
      entryList_.SetCursorActive(true);
    } else {
      entryList_.SetCursorActive(false);
      valueEditor_.Value = context_.system.GetVariable(static_cast<int32_t>(id));
      valueEditor_.Open();
    }
  } else if (Input().IsTriggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    rangeList_.SetCursorActive(true);
    // Going back hides the entry cursor and hands input to the range list.
    entryList_.SetCursorVisible(false);
  }
}

void TLcfDebugScene::UpdateValueEditor() {
  if (!valueEditor_.Exists()) return;
  if (Input().IsTriggered(TGameButton::Decision)) {
    windowServices_.PlaySound(TSystemSound::Decision);
    valueEditor_.Close();
    // The editor opens only in variables mode, so variablePosition gives the same id that was
    // opened.
    const long long id = 10LL * positions_.variablePosition + entryList_.CursorIndex() + 1;
    context_.system.SetVariable(static_cast<int32_t>(id), valueEditor_.Value);
    entryList_.Refresh();
    entryList_.SetCursorActive(true);
  } else if (Input().IsTriggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    valueEditor_.Close();
    entryList_.SetCursorActive(true);
  }
}

void TLcfDebugScene::Leave() {
  positions_.entryCursor = entryList_.CursorIndex();
  Reset();
  // inBattle decides whether the game returns to the battle scene or to the field.
  context_.system.SceneIndex = links_.inBattle() ? kSceneBattle : kSceneField;
  links_.refreshPages();
}

void TLcfDebugScene::Draw() {
  // Nothing is drawn until Enter has set the windows up.
  if (!Entered) return;
  FillBackground(context_);
  rangeList_.Draw();
  entryList_.Draw();
  valueEditor_.Draw();
}
