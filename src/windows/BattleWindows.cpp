/*
 * Lays out, draws and drives the battle windows: the hero status rows, the party command, the hero
 * command list, the monster target list with its condition strip, and the message lines. All of
 * them read the battle through a TBattleWindowModel and change with its look: the traditional,
 * alternative and gauge layouts, in large or small windows. TBattleWindows owns the windows and
 * opens, moves and closes them as the battle goes from the party command to a hero's command to a
 * target choice. Its Draw paints them each frame in a fixed order, so later windows cover earlier
 * ones. The slide tables give nine x positions for three windows when they slide out or in.
 */
#include "windows/BattleWindows.h"

#include <algorithm>
#include <cstdio>

#include "files/LD_DataBase.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Error.h"

namespace {

// Window top 160, height 80, first text row at 8 and 16 pixels a row; the small set is top 172,
// height 68, first row 2 and 15 a row.
constexpr TBattleRowMetrics kLargeRows{160, 80, 8, 16};
constexpr TBattleRowMetrics kSmallRows{172, 68, 2, 15};

constexpr int32_t kGaugeFillMax = 25;
// A gauge divided by this unit gives the fill of 0 to kGaugeFillMax cells that the gauge graphics
// draw.
constexpr int32_t kGaugeUnit = TLcfgUnitItem::kMaxGauge / kGaugeFillMax;
// The battle command type that is greyed when the model forbids escaping as an action.
constexpr int32_t kEscapeCommandType = 5;
// The text colour index used for greyed entries.
constexpr int32_t kGreyed = 3;

// Status window widths and the x of the gauge-layout members.
constexpr int32_t kTraditionalStatusX = 104, kTraditionalStatusWidth = 216;
constexpr int32_t kAlternativeStatusX = 76, kAlternativeStatusWidth = 244;
constexpr int32_t kGaugeMemberWidth = 80;

// Where the hero command window opens, by layout.
constexpr int32_t kCommandXByLayout[] = {28, 244, 0};
constexpr int32_t kCommandYByLayout[] = {160, 160, 80};

// The white flash of the hero under the status cursor.
constexpr int32_t kHighlightLevel = 24, kHighlightFrames = 16;

// 24 bytes hold any 32-bit value in the short formats used here; snprintf cuts longer text instead
// of writing past the buffer.
std::string Formatted(const char* format, int32_t value) {
  char text[24];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool Pressed(const TMultiInput& input, TGameButton button) { return input.IsTriggered(button); }
bool Repeated(const TMultiInput& input, TGameButton button) { return input.IsRepeated(button); }

// A share of 25 in 64 bits: HP and SP of a hostile save reach far past what 32 bits multiply.
int32_t GaugeFill(int64_t value, int64_t maximum) {
  // A maximum of 0 or less draws an empty gauge instead of dividing by zero.
  if (maximum <= 0) return 0;
  // Example: value 300 of maximum 1000 gives 300 * 25 / 1000 = 7 cells; a value above the maximum
  // clamps to 25, a negative one to 0.
  return static_cast<int32_t>(std::clamp<int64_t>(value * kGaugeFillMax / maximum, 0, kGaugeFillMax));
}

// The left edge of a number of 1 to 4 digits that ends at x + 72.
int32_t DigitsX(int32_t x, int32_t value) {
  // Example: value 250 has 3 digits, so it starts at x + 72 - 24 = x + 48, 8 pixels a digit.
  // Values above 9999 still count as 4 digits, and negative ones as 1.
  const int32_t digits = value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
  return x + 72 - 8 * digits;
}

}  // namespace

const TBattleRowMetrics& BattleRowMetrics(bool smallWindows) { return smallWindows ? kSmallRows : kLargeRows; }

// ---- status window ---------------------------------------------------------------------

TLcfBattleStatusWindow::TLcfBattleStatusWindow(const TWindowContext& context, TBattleWindowModel& model,
                                               bool mainWindow)
    : TLcfWindow(context), model_(model) {
  // Only the main status window takes the custom cursor; the hero-target window is built with
  // false.
  customCursor = mainWindow;
}

void TLcfBattleStatusWindow::Place(int32_t x) {
  const TBattleLook look = model_.Look();
  const TBattleRowMetrics& rows = BattleRowMetrics(look.smallWindows);
  // The traditional status window starts at x 104 and is 216 wide; the other layouts start at 76
  // and are 244 wide, so both end at 320.
  const int32_t width = look.layout == blTraditional ? kTraditionalStatusWidth : kAlternativeStatusWidth;
  Setup(x, rows.top, width, rows.height, false);
  textLineTop = rows.firstRow;
  textLineHeight = rows.rowHeight;
  // The four rows of a full party fit in the small window too (2, 17, 32, 47 of 68):
  // all of them show, none scrolls away.
  visibleRows = std::max(visibleRows, (rows.height - rows.firstRow) / rows.rowHeight);
  itemCount = model_.PartySize();
  // Forgets the last highlighted slot, so the next Highlight flashes the hero under the cursor at
  // once.
  highlightSlot_ = -1;
  Refresh();
}

int32_t TLcfBattleStatusWindow::CursorSlot() const {
  // -1 when the cursor is outside the party or on an empty slot, so callers need no bounds checks
  // of their own.
  return cursor_ >= 0 && cursor_ < model_.PartySize() && model_.Member(cursor_) ? cursor_ : -1;
}

TLcfgPlayerItem* TLcfBattleStatusWindow::CursorHero() const {
  const int32_t slot = CursorSlot();
  return slot < 0 ? nullptr : model_.Member(slot);
}

void TLcfBattleStatusWindow::Refresh() {
  TLcfWindow::Refresh();
  // The gauge layout paints its members straight onto the screen in Draw each frame, so nothing is
  // drawn into the window image for it.
  if (!Exists() || model_.Look().layout == blGauge) return;
  for (int32_t slot = 0; slot < model_.PartySize(); ++slot) {
    if (const TLcfgPlayerItem* hero = model_.Member(slot)) DrawRow(slot, *hero);
  }
  // The cursor item is composed after the rows so that it lies over them.
  if (cursorVisible_) ComposeItem(cursor_, true);
}

void TLcfBattleStatusWindow::DrawRow(int32_t slot, const TLcfgPlayerItem& hero) {
  // Example: small windows, slot 2 gives y = 2 + 2 * 15 = 32.
  const int32_t y = textLineTop + slot * textLineHeight;
  const TLctDataBase& db = model_.DataBase();
  DrawText(8, y, true, 0, hero.GetName());
  DrawText(84, y, true, hero.ConditionColour(), hero.ConditionName());
  // Traditional rows show the name, the condition and the HP only; their time gauge is drawn at x
  // + 176 by DrawGauges.
  if (model_.Look().layout == blTraditional) {
    DrawText(140, y, true, hero.HpColour(), Formatted("%4d", hero.Hp));
    return;
  }
  // The alternative layout adds the short HP and SP terms, the SP value and "/max HP" after the
  // current HP.
  DrawText(140, y, true, 1, db.Terms.Term(tmHpShort));
  DrawText(206, y, true, 1, db.Terms.Term(tmSpShort));
  DrawText(152, y, true, hero.HpColour(), Formatted("%4d", hero.Hp));
  DrawText(218, y, true, hero.SpColour(), Formatted("%3d", hero.Sp));
  DrawText(176, y, true, 0, Formatted("/%4d", hero.MaxHp()));
}

void TLcfBattleStatusWindow::Update() {
  TLcfWindow::Update();
  if (!Exists()) return;
  // Redraws the rows every 8 frames with the current party size, so changes of HP, SP or
  // conditions show within 8 frames without redrawing every frame. The gauge layout is left out
  // because it paints each frame anyway.
  if (model_.Look().layout != blGauge && frameCounter_ % 8 == 0) {
    itemCount = model_.PartySize();
    Refresh();
  }
  Highlight();
}

// The hero under the cursor flashes white when the cursor reaches it, then every 30
// frames while the cursor stays.
void TLcfBattleStatusWindow::Highlight() {
  // No highlight in the traditional layout, nor unless the window is open and its cursor both
  // visible and active.
  const bool shown = model_.Look().layout != blTraditional && IsOpen() && cursorVisible_ && cursorActive_;
  TLcfgPlayerItem* hero = shown ? CursorHero() : nullptr;
  if (!hero) {
    highlightSlot_ = -1;
    return;
  }
  // A new slot flashes at once. On the same slot the counter must first reach kHighlightPeriod;
  // either way the counter starts again from 0.
  if (cursor_ != highlightSlot_ || ++highlightFrames_ >= kHighlightPeriod) {
    highlightSlot_ = cursor_;
    highlightFrames_ = 0;
    hero->StartColourFlash(31, 31, 31, kHighlightLevel, kHighlightFrames);
  }
}

bool TLcfBattleStatusWindow::FullGauge(int32_t slot) const {
  const TLcfgPlayerItem* hero = model_.Member(slot);
  // A full gauge means the hero is ready to act; an empty slot is never ready.
  return hero && hero->Gauge >= TLcfgUnitItem::kMaxGauge;
}

// Only heroes ready to act can be chosen: the cursor skips the others, cyclically.
void TLcfBattleStatusWindow::CustomCursor() {
  const int32_t count = model_.PartySize();
  if (count <= 0) return;
  int32_t step = 0;
  if (Repeated(Input(), TGameButton::Down)) step = 1;
  else if (Repeated(Input(), TGameButton::Up)) step = -1;
  if (step == 0) return;
  for (int32_t k = 1; k <= count; ++k) {
    // The double modulo keeps the slot in range when stepping backwards. Example with 4 heroes:
    // cursor 0, step -1, k 1 gives (-1 % 4 + 4) % 4 = 3; cursor 3, step 1 gives 0. At k = count
    // the slot is the cursor itself and is skipped, so the cursor stays put when no other hero is
    // ready.
    const int32_t slot = ((cursor_ + step * k) % count + count) % count;
    if (slot != cursor_ && FullGauge(slot)) {
      cursor_ = slot;
      return;
    }
  }
}

bool TLcfBattleStatusWindow::TakesItself(int32_t slot) const {
  const TLcfgPlayerItem* hero = model_.Member(slot);
  // A living hero that attacks at random, attacks allies at random, or whose slot is on auto
  // chooses its action without the player.
  return hero && hero->Alive() &&
         (hero->AttacksAtRandom() || hero->AttacksAlliesAtRandom() || model_.OnAuto(slot));
}

THeroSelection TLcfBattleStatusWindow::SelectHero(bool commandWindowActive) {
  THeroSelection result;
  const std::vector<int32_t> waiting = model_.WaitingHeroes();
  // The traditional layout has no cursor choice: an active command window means command input, and
  // otherwise the first waiting hero is taken.
  if (model_.Look().layout == blTraditional) {
    if (commandWindowActive) result.commandInput = true;
    else if (!waiting.empty()) result.takenSlot = waiting.front();
    return result;
  }
  // In input state 1, Cancel hides the cursor and sends the battle back to the party command.
  if (model_.InputState() == 1 && Pressed(Input(), TGameButton::Cancel)) {
    SetCursorVisible(false);
    result.returnToPartyCommand = true;
    return result;
  }
  // While the hero command window takes input, the status window does not choose.
  if (commandWindowActive) return result;
  int32_t taken = -1;
  if (cursorActive_) {
    // A waiting hero that acts by itself is taken before any press of the player; only without one
    // does Decision take a ready hero under the cursor.
    const auto self = std::find_if(waiting.begin(), waiting.end(), [this](int32_t s) { return TakesItself(s); });
    if (self != waiting.end()) {
      taken = *self;
    } else if (Pressed(Input(), TGameButton::Decision) && CursorSlot() >= 0 && FullGauge(cursor_)) {
      PlaySound(TSystemSound::Decision);
      taken = cursor_;
    }
  }
  if (taken >= 0) {
    SetCursor(taken);
    SetCursorVisible(false);
    result.takenSlot = taken;
    return result;
  }
  // Nothing waiting: the cursor is hidden and nothing is reported.
  if (waiting.empty()) {
    SetCursorVisible(false);
    return result;
  }
  // When heroes start waiting, the cursor jumps to the first of them and the caller is asked to
  // preview its command window.
  if (!cursorActive_) {
    SetCursor(waiting.front());
    SetCursorActive(true);
    result.previewCommand = true;
  }
  // Moving the cursor (CustomCursor does the move) asks for a new command preview for the hero now
  // under it.
  if ((Repeated(Input(), TGameButton::Down) || Repeated(Input(), TGameButton::Up)) && CursorSlot() >= 0)
    result.previewCommand = true;
  return result;
}

void TLcfBattleStatusWindow::Draw() {
  if (!Exists()) return;
  const TBattleLook look = model_.Look();
  const TRect shown = ShownRect();
  if (look.layout != blGauge && shown.Height() > 0) {
    // The translucent background is stretched over the shown part unless messageTransparency is
    // set.
    if (!messageTransparency) Screen().StretchBlit(shown, translucent_, translucent_.Bounds());
    // In the transparent alternative look the gauges go under the text image, so the names and
    // numbers stay readable over them.
    if (look.layout == blAlternative && look.transparent && IsOpen()) {
      for (int32_t slot = 0; slot < model_.PartySize(); ++slot) {
        if (const TLcfgPlayerItem* hero = model_.Member(slot))
          SystemGraphic().DrawGauge(Screen(), x_ + 212, y_ + textLineTop + slot * textLineHeight, 2,
                                    hero->Gauge / kGaugeUnit);
      }
    }
    Screen().StretchBlit(shown, image_, image_.Bounds());
  }
  // The other looks draw their gauges over the text image, and only while the window is open.
  if (IsOpen()) DrawGauges();
  // The scroll arrows blink: 20 frames shown, 20 hidden.
  if (frameCounter_ / 20 % 2 == 0) {
    const int32_t arrowX = x_ + width_ / 2 - 8;
    if (topRow_ > 0) SystemGraphic().DrawUpArrow(Screen(), arrowX, y_);
    // The down arrow shows while rows lie below the last visible one.
    if (topRow_ + VisibleRows() < itemCount) SystemGraphic().DrawDownArrow(Screen(), arrowX, y_ + height_ - 8);
  }
  DrawMarker();
}

void TLcfBattleStatusWindow::DrawGauges() {
  const TBattleLook look = model_.Look();
  for (int32_t slot = 0; slot < model_.PartySize(); ++slot) {
    const TLcfgPlayerItem* hero = model_.Member(slot);
    if (!hero) continue;
    const int32_t y = y_ + textLineTop + slot * textLineHeight;
    // Gauge style 2 is the time gauge in every layout; the gauge layout draws its own rows in
    // DrawGaugeLayoutMember.
    const int32_t fill = hero->Gauge / kGaugeUnit;
    if (look.layout == blTraditional) SystemGraphic().DrawGauge(Screen(), x_ + 176, y, 2, fill);
    else if (look.layout == blAlternative && !look.transparent) SystemGraphic().DrawTranslucentGauge(Screen(), x_ + 212, y, fill);
    else if (look.layout == blGauge) DrawGaugeLayoutMember(slot, *hero);
  }
}

// Face, HP and SP with their digits and the time gauge, side by side per party slot.
void TLcfBattleStatusWindow::DrawGaugeLayoutMember(int32_t slot, const TLcfgPlayerItem& hero) {
  // Members stand 80 pixels apart: slot 3 starts at x_ + 240. The first line starts one row below
  // textLineTop.
  const int32_t x = x_ + kGaugeMemberWidth * slot;
  const int32_t y = y_ + textLineTop + textLineHeight;
  TLcfSystemGraphic& graphic = SystemGraphic();
  model_.DrawFace(slot, Screen(), x, y);
  // HP uses gauge style 0 and SP style 1, each filled in proportion to its maximum; the time gauge
  // below them uses style 2.
  graphic.DrawGauge(Screen(), x + 48, y, 0, GaugeFill(hero.Hp, hero.MaxHp()));
  graphic.DrawBattleNumber(Screen(), DigitsX(x, hero.Hp), y, hero.Hp);
  graphic.DrawGauge(Screen(), x + 48, y + textLineHeight, 1, GaugeFill(hero.Sp, hero.MaxSp()));
  // SP of four digits starts where three do.
  graphic.DrawBattleNumber(Screen(), std::max(DigitsX(x, hero.Sp), x + 48), y + textLineHeight, hero.Sp);
  graphic.DrawGauge(Screen(), x + 48, y + 2 * textLineHeight, 2, hero.Gauge / kGaugeUnit);
}

// A marker over the chosen hero on the battlefield.
void TLcfBattleStatusWindow::DrawMarker() {
  if (!cursorVisible_ || !cursorActive_) return;
  // The marker is drawn 40 pixels above the hero's battle position, animated by the window's frame
  // counter.
  if (const TLcfgPlayerItem* hero = CursorHero())
    SystemGraphic().DrawBattleCursor2(Screen(), hero->X, hero->Y - 40, frameCounter_);
}

// ---- party command ---------------------------------------------------------------------

void TLcfPartyCommandWindow::Place(int32_t x) {
  const TBattleRowMetrics& rows = BattleRowMetrics(model_.Look().smallWindows);
  Setup(x, rows.top, TBattleWindows::kCommandWidth, rows.height, false);
  textLineTop = rows.firstRow;
  textLineHeight = rows.rowHeight;
  // Always three entries: fight, auto battle and escape.
  itemCount = 3;
  Refresh();
}

void TLcfPartyCommandWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  static constexpr TTerm kTerms[] = {tmCommandFight, tmCommandAutoBattle, tmCommandEscape};
  if (index < 0 || index >= 3) return;
  // Escape is still drawn but greyed when the model forbids escaping from the party command.
  const bool greyed = index == 2 && !model_.CanEscapeFromPartyCommand();
  DrawText(x, y + textLineTop - itemTop, false, greyed ? kGreyed : 0, model_.DataBase().Terms.Term(kTerms[index]));
}

// ---- hero command ----------------------------------------------------------------------

int32_t TLcfCommandWindow2::CommandCount(const TLcfgPlayerItem& hero) {
  int32_t count = 0;
  while (count < kMaxCommands && hero.BattleCommand(count) > 0) ++count;
  return count;
}

void TLcfCommandWindow2::Open(int32_t heroId, int32_t x, int32_t y) {
  Close();
  heroId_ = heroId;
  const bool small = model_.Look().smallWindows;
  // Small windows open the command list 12 pixels lower and 68 pixels high.
  Setup(x, small ? y + 12 : y, TBattleWindows::kCommandWidth, small ? 68 : TBattleWindows::kCommandHeight, false);
  const TLcfgPlayerItem* hero = Hero();
  // One more entry than the hero's commands: CommandAt gives 0 for that last entry, and DrawItem
  // draws the row term where IsRowEntry says so.
  itemCount = (hero ? CommandCount(*hero) : 0) + 1;
  Refresh();
}

TLcfgPlayerItem* TLcfCommandWindow2::Hero() const {
  for (int32_t slot = 0; slot < model_.PartySize(); ++slot) {
    TLcfgPlayerItem* hero = model_.Member(slot);
    // The hero is found by its Index among the current members; null when no member has it.
    if (hero && hero->Index == heroId_) return hero;
  }
  return nullptr;
}

int32_t TLcfCommandWindow2::CommandAt(int32_t index) const {
  const TLcfgPlayerItem* hero = Hero();
  // 0 for a missing hero, an index out of range and the extra last entry.
  if (!hero || index < 0 || index >= itemCount - 1) return 0;
  return hero->BattleCommand(index);
}

void TLcfCommandWindow2::DrawItem(int32_t x, int32_t y, int32_t index) {
  const TLctDataBase& db = model_.DataBase();
  if (IsRowEntry(index)) {
    DrawText(x, y, false, 0, db.Terms.Term(tmCommandRow));
    return;
  }
  // A command the database lacks shows nothing rather than stopping the battle.
  const TLcfBattleCMDItem* command = db.BattleSystem.Commands.Find(CommandAt(index));
  if (!command) return;
  // A command of the escape type is greyed when the model forbids escaping as an action.
  const bool greyed = command->Type == kEscapeCommandType && !model_.CanEscapeAsAction();
  DrawText(x, y, false, greyed ? kGreyed : 0, command->Name);
}

// ---- monster window --------------------------------------------------------------------

void TLcfBattleMonsterWindow::Place() {
  const TBattleLook look = model_.Look();
  const TBattleRowMetrics& rows = BattleRowMetrics(look.smallWindows);
  // Traditional: the list sits left of the status window, as wide as the status window's x of 104.
  // Other layouts: Setup(0, 256, 32, 80).
  if (look.layout == blTraditional) Setup(0, rows.top, kTraditionalStatusX, rows.height, false);
  else Setup(0, 256, 32, 80, false);
  // Clearing the entries makes RefreshList rebuild the list from the living monsters.
  entries_.clear();
  RefreshList();
  Refresh();
}

std::vector<int32_t> TLcfBattleMonsterWindow::LivingMonsters() const {
  std::vector<int32_t> living;
  const TLcfgMonster& troop = model_.Troop();
  for (int32_t position = 0; position < troop.Count(); ++position) {
    // entries_ maps a list index to a troop position, so fallen monsters leave no gaps in the
    // list.
    if (troop.ItemAt(position)->Alive()) living.push_back(position);
  }
  return living;
}

void TLcfBattleMonsterWindow::RefreshList() {
  std::vector<int32_t> living = LivingMonsters();
  // Unchanged lists return early, so Update does not redraw the window every frame.
  if (living == entries_ && itemCount == static_cast<int32_t>(entries_.size())) return;
  entries_ = std::move(living);
  itemCount = static_cast<int32_t>(entries_.size());
  // When the list shrinks the cursor moves to the last entry; an empty list puts it at 0.
  if (cursor_ >= itemCount) cursor_ = std::max(itemCount - 1, 0);
  Refresh();
}

int32_t TLcfBattleMonsterWindow::SelectedMonster() const {
  return cursor_ >= 0 && cursor_ < static_cast<int32_t>(entries_.size()) ? entries_[static_cast<size_t>(cursor_)] : -1;
}

TLcfgMonsterItem* TLcfBattleMonsterWindow::Selected() const {
  const int32_t position = SelectedMonster();
  return position < 0 ? nullptr : model_.Troop().ItemAt(position);
}

bool TLcfBattleMonsterWindow::SelectedHasConditions() const {
  TLcfgMonsterItem* monster = Selected();
  if (!monster) return false;
  const auto& top = monster->RefreshTopConditions();
  // Any positive condition id among the top conditions counts.
  return std::any_of(top.begin(), top.end(), [](int32_t id) { return id > 0; });
}

// Called every frame of a target choice: the strip is rewritten only when the monster or
// its conditions change.
bool TLcfBattleMonsterWindow::ShowConditionStrip() {
  TLcfgMonsterItem* monster = Selected();
  // Without a selected monster the conditions are all zero, so nothing is written.
  const std::array<int32_t, 5> top = monster ? monster->RefreshTopConditions() : std::array<int32_t, 5>{};
  const TStripContents contents{SelectedMonster(), top};
  // A closed strip is rebuilt even when its contents match the last ones.
  if (strip_.Exists() && contents == stripContents_) return stripWritten_;
  stripContents_ = contents;
  // The result says whether any condition was written; Draw only shows the strip when one was.
  stripWritten_ = WriteStrip(top);
  return stripWritten_;
}

bool TLcfBattleMonsterWindow::WriteStrip(const std::array<int32_t, 5>& top) {
  // A 32-pixel strip across the whole screen top; condition i starts at x 8 + 54 * i, the fifth at
  // 224.
  strip_.SetupAndRefresh(0, 0, TVesperDraw::kScreenWidth, 32, false);
  bool written = false;
  for (int32_t i = 0; i < kStripConditions; ++i) {
    // Ids the database does not find are skipped.
    const TLcfStatusItem* condition = model_.DataBase().Conditions.Find(top[static_cast<size_t>(i)]);
    if (!condition) continue;
    strip_.DrawText(8 + 54 * i, 8, true, condition->Colour, condition->Name);
    written = true;
  }
  return written;
}

void TLcfBattleMonsterWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(entries_.size())) return;
  DrawText(x, y, false, 0, model_.Troop().ItemAt(entries_[static_cast<size_t>(index)])->GetName());
}

// While the player is not choosing, the list follows the monsters that fall or appear.
void TLcfBattleMonsterWindow::Update() {
  // The list refreshes before the base update. While the cursor is active it is left alone, so the
  // chosen index keeps pointing at the same monster.
  if (Exists() && !cursorActive_) RefreshList();
  TLcfWindow::Update();
}

void TLcfBattleMonsterWindow::Close() {
  // The strip closes together with the list.
  strip_.Close();
  TLcfWindow::Close();
}

// ---- battle message --------------------------------------------------------------------

void TLcfBattleMessageWindow::ClearMessages() {
  for (std::string& line : lines_) line.clear();
  // Clears every line and sets the window up again full width at the top of the screen.
  SetupAndRefresh(0, 0, TVesperDraw::kScreenWidth, 32, false);
}

// Lines are chosen by the battle's own code, never by a game: a wrong one is our fault,
// reported as such rather than drawn somewhere.
void TLcfBattleMessageWindow::SetMessageLine(int32_t line, const std::string& text) {
  if (line < 0 || line >= kLines)
    throw EGameError("Internal error in LS_Battle: battle message line " + std::to_string(line) + " is not 0 to 3.");
  // Each set line redraws all lines through Refresh.
  lines_[static_cast<size_t>(line)] = text;
  Refresh();
}

const std::string& TLcfBattleMessageWindow::Line(int32_t line) const {
  static const std::string kNone;
  // A line out of range reads as a shared empty string.
  return line >= 0 && line < kLines ? lines_[static_cast<size_t>(line)] : kNone;
}

void TLcfBattleMessageWindow::Refresh() {
  TLcfWindow::Refresh();
  if (!Exists()) return;
  for (int32_t line = 0; line < kLines; ++line) DrawText(8, 8 + 16 * line, true, 0, lines_[static_cast<size_t>(line)]);
}

// ---- slides ----------------------------------------------------------------------------

namespace {

template <class F>
std::array<TSlideStep, 9> MakeSteps(F&& step) {
  // Builds a nine-step table by calling step for k = 0 to 8.
  std::array<TSlideStep, 9> steps{};
  for (int32_t k = 0; k < 9; ++k) steps[static_cast<size_t>(k)] = step(k);
  return steps;
}

}  // namespace

const std::array<TSlideStep, 9>& SlideOutSteps() {
  static const auto steps = MakeSteps([](int32_t k) {
    // With i = k + 1 the three x values run from -12, 64, 308 at the first step to -76, 0, 244 at
    // the ninth, 8 pixels a step.
    const int32_t i = k + 1;
    return TSlideStep{-8 * i - 4, 72 - 8 * i, 316 - 8 * i};
  });
  return steps;
}

const std::array<TSlideStep, 9>& SlideInSteps() {
  static const auto steps = MakeSteps([](int32_t k) {
    // With n = 8 - k the values run from -64, 12, 256 at the first step to 0, 76, 320 at the
    // ninth, 8 pixels a step.
    const int32_t n = 8 - k;
    return TSlideStep{-8 * n, 76 - 8 * n, 320 - 8 * n};
  });
  return steps;
}

void TBattleDrawState::ShowTimersOf(const TLcfgPartyInfo& party) {
  timerFrames = {party.Timer1Frames, party.Timer2Frames};
  // A timer shows in battle only when both its visible flag and its in-battle flag are set.
  timerShown = {party.Timer1Visible != 0 && party.Timer1InBattle != 0,
                party.Timer2Visible != 0 && party.Timer2InBattle != 0};
}

// ---- the windows together --------------------------------------------------------------

TBattleWindows::TBattleWindows(const TWindowContext& context, const TCommonWindowData& data,
                               TBattleWindowModel& model)
    : status(context, model, true),
      partyCommand(context, model),
      heroCommand(context, model),
      skills(context, data),
      items(context, data),
      heroTarget(context, model, false),
      monsters(context, model),
      messages(context),
      context_(context),
      model_(model) {}

void TBattleWindows::CloseAll() {
  for (TLcfWindow* window : std::initializer_list<TLcfWindow*>{&status, &partyCommand, &heroCommand, &skills, &items,
                                                              &heroTarget, &monsters, &messages})
    window->Close();
}

void TBattleWindows::PlaceStatus(int32_t x) {
  // A negative x puts the status window at the layout's default: 104 in the traditional layout, 76
  // otherwise.
  if (x < 0) x = Layout() == blTraditional ? kTraditionalStatusX : kAlternativeStatusX;
  status.Place(x);
}

void TBattleWindows::OpenPartyCommand() {
  messages.Close();
  heroCommand.SetCursorVisible(false);
  PlaceStatus();
  // Traditional: the status window with the monster list beside it, its cursor hidden. Other
  // layouts: the party command at x 0 with its cursor active.
  if (Layout() == blTraditional) {
    monsters.Place();
    monsters.SetCursorVisible(false);
    return;
  }
  partyCommand.Place(0);
  partyCommand.SetCursorActive(true);
}

void TBattleWindows::OpenCommandWindow(int32_t heroId, int32_t x, int32_t y) { heroCommand.Open(heroId, x, y); }

// The layout is clamped to 0 to 2 before indexing; any other value uses the nearest entry.
int32_t TBattleWindows::CommandX() const { return kCommandXByLayout[std::clamp(Layout(), 0, 2)]; }
int32_t TBattleWindows::CommandY() const { return kCommandYByLayout[std::clamp(Layout(), 0, 2)]; }

void TBattleWindows::PreviewCommand() {
  // With no hero under the cursor the preview uses slot 0, and hero index 0 when that slot is
  // empty.
  const int32_t slot = std::max(status.CursorSlot(), 0);
  const TLcfgPlayerItem* hero = model_.Member(slot);
  OpenCommandWindow(hero ? hero->Index : 0, CommandX(), CommandY());
}

void TBattleWindows::GiveCommand(int32_t slot) {
  // Does nothing while the hero command window already takes input.
  if (heroCommand.CursorActive()) return;
  partyCommand.SetCursorActive(false);
  status.SetCursorActive(false);
  if (Layout() == blTraditional) {
    // The traditional layout marks the hero receiving the command with the status cursor.
    status.SetCursor(slot);
    status.SetCursorVisible(true);
  }
  const TLcfgPlayerItem* hero = model_.Member(slot);
  OpenCommandWindow(hero ? hero->Index : 0, CommandX(), CommandY());
  heroCommand.SetCursorActive(true);
}

void TBattleWindows::CloseCommand() {
  partyCommand.SetCursorActive(false);
  status.SetCursorVisible(false);
  const std::vector<int32_t> waiting = model_.WaitingHeroes();
  // The cursor is parked on the first waiting hero, ready for the next choice.
  if (!waiting.empty()) status.SetCursor(waiting.front());
  if (Layout() == blAlternative) {
    const TLcfgPlayerItem* hero = model_.Member(waiting.empty() ? 0 : waiting.front());
    // The alternative layout keeps that hero's command window open at 244, 160 as an inactive
    // preview.
    OpenCommandWindow(hero ? hero->Index : 0, 244, 160);
    heroCommand.SetCursorVisible(false);
  }
}

void TBattleWindows::AfterCommand() {
  if (Layout() == blTraditional) {
    PlaceStatus();
    monsters.Place();
    monsters.SetCursorVisible(false);
    return;
  }
  // The alternative layout closes the status window before placing it at x 0; the gauge layout
  // only moves it.
  if (Layout() == blAlternative) status.Close();
  PlaceStatus(0);
}

void TBattleWindows::CancelCommand() {
  if (Layout() == blTraditional) return;
  context_.services.PlaySound(TSystemSound::Cancel);
  // The gauge layout closes the command window; the alternative one keeps it shown and hides its
  // cursor.
  if (Layout() == blGauge) heroCommand.Close();
  else heroCommand.SetCursorVisible(false);
}

void TBattleWindows::ApplySlide(const TSlideStep& step) {
  partyCommand.MoveTo(step.partyCommandX, partyCommand.Y());
  status.MoveTo(step.statusX, status.Y());
  heroCommand.MoveTo(step.commandX, heroCommand.Y());
}

void TBattleWindows::BeginMonsterTarget() {
  monsters.Place();
  // The alternative layout moves the status window to x 0 and previews the hero's command window
  // beside the list.
  if (Layout() == blAlternative) {
    PlaceStatus(0);
    PreviewCommand();
  }
  monsters.SetCursorActive(true);
}

int32_t TBattleWindows::FinishMonsterTarget() {
  const int32_t chosen = monsters.SelectedMonster();
  // The list closes whatever was chosen; the result is -1 when the list was empty.
  monsters.Close();
  return chosen;
}

void TBattleWindows::CancelMonsterTarget() {
  status.Close();
  monsters.SetCursorVisible(false);
  monsters.Close();
}

void TBattleWindows::BeginHeroTarget() {
  // The traditional hero target sits where the status window does; the others start at x 0.
  const int32_t x = Layout() == blTraditional ? kTraditionalStatusX : 0;
  heroTarget.Place(x);
  if (Layout() == blAlternative) PreviewCommand();
  heroTarget.SetCursorActive(true);
}

int32_t TBattleWindows::FinishHeroTarget() {
  const int32_t chosen = heroTarget.CursorIndex();
  heroTarget.Close();
  return chosen;
}

void TBattleWindows::CancelHeroTarget() { heroTarget.Close(); }

bool TBattleWindows::CommandHidden() const {
  // Only the gauge layout hides the command window, and only while the hero under the status
  // cursor is on auto.
  if (Layout() != blGauge) return false;
  const int32_t slot = status.CursorSlot();
  return slot >= 0 && model_.OnAuto(slot);
}

void TBattleWindows::Draw(const TBattleDrawState& state) {
  for (TLcfWindow* window : std::initializer_list<TLcfWindow*>{&status, &partyCommand, &skills, &items, &heroTarget,
                                                              &monsters})
    window->Draw();
  // The hero command is drawn after the other windows, so it lies over the status rows.
  if (!CommandHidden()) heroCommand.Draw();
  const bool targetingMonster = state.targetSelecting && monsters.CursorActive();
  // The message window and the condition strip share the top 32 pixels, so the messages are left
  // out while the strip shows.
  if (!(targetingMonster && monsters.SelectedHasConditions())) messages.Draw();
  if (state.messageWindow) state.messageWindow->Draw();
  if (state.targetSelecting) DrawTargetCursor();
  TLcfSystemGraphic& graphic = context_.systemGraphic;
  // Timer 1 is drawn at x 4 and timer 2 at x 276, both at y 140.
  static constexpr int32_t kTimerX[] = {4, 276};
  for (size_t timer = 0; timer < 2; ++timer) {
    if (state.timerShown[timer]) graphic.DrawTimer(context_.screen, kTimerX[timer], 140, state.timerFrames[timer]);
  }
  if (state.frameOverlay) graphic.DrawFrameOverlay(context_.screen);
}

// The strip of the targeted monster's conditions, and the cursor on the target.
void TBattleWindows::DrawTargetCursor() {
  TLcfSystemGraphic& graphic = context_.systemGraphic;
  // Monster targeting takes precedence; the hero cursor is drawn only when no monster list is
  // choosing.
  if (monsters.CursorActive()) {
    if (monsters.ShowConditionStrip()) monsters.Strip().Draw();
    if (const TLcfgMonsterItem* monster = monsters.Selected())
      graphic.DrawBattleCursor(context_.screen, monster->X + monster->Picture.Width() / 2, monster->Y,
                               monsters.FrameCounter());
    return;
  }
  if (heroTarget.CursorActive()) {
    if (const TLcfgPlayerItem* hero = heroTarget.CursorHero())
      graphic.DrawBattleCursor(context_.screen, hero->X - 24, hero->Y, heroTarget.FrameCounter());
  }
}
