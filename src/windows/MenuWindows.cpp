/*
 * Draws the party members in 58-pixel blocks: name, level, condition, HP and SP, plus title and
 * experience when faces show. The faces are blitted onto the screen after the window itself. The
 * file also draws the entries of a text list. Open sets the layout and then refreshes. Refresh
 * rebuilds the image from the bare frame and redraws every member, so it has to run again after
 * any change to the party.
 */
#include "windows/MenuWindows.h"

#include <algorithm>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "windows/CommonWindows.h"

namespace {

constexpr int32_t kBackRow = 1;

}  // namespace

void TLcfMenuStatusWindow1::Open(int32_t x, int32_t y, int32_t width, int32_t height) {
  Setup(x, y, width, height, false);
  rowHeight = kRowPitch;
  itemTop = 0;
  itemHeight = 48;
  itemLeft = TextLeft() + 4;
  itemWidth = width - TextLeft() - 8;  // 160 in the party window
  visibleRows = TLcfgPartyInfo::kMaxMembers;
  itemCount = party_.MemberCount;
  coverAll_ = false;
  Refresh();
}

TRect TLcfMenuStatusWindow1::ItemRect(int32_t index) const {
  // When covering all members, one rectangle runs from the top to 10 pixels short of the last
  // block's end. For example, 4 members give a height of 58 * 4 - 10 = 222, and the height is
  // clamped to 0 when there are no members.
  if (coverAll_) return {TextLeft(), 0, TextLeft() + itemWidth, std::max(kRowPitch * itemCount - 10, 0)};
  const int32_t top = kRowPitch * index;
  return {TextLeft(), top, TextLeft() + itemWidth, top + itemHeight};
}

void TLcfMenuStatusWindow1::CoverAll(bool all) {
  coverAll_ = all;
  Refresh();
  SetCursorActive(CursorActive());
}

void TLcfMenuStatusWindow1::Refresh() {
  if (!Exists()) return;
  // The member count is read again so that a party change since Open takes effect.
  itemCount = party_.MemberCount;
  // The image restarts from the bare frame, which erases earlier text and the cursor, and the
  // contents sheet is cleared before every member is drawn again.
  image_.CopyFrom(0, 0, frame_.Bounds(), frame_);
  contents_.FillRect(contents_.Bounds(), 0);
  for (int32_t slot = 0; slot < party_.MemberCount; ++slot) {
    // A slot with no member is skipped, and its block stays blank.
    if (const TLcfgPlayerItem* hero = party_.MemberAt(slot)) DrawMember(slot, *hero);
  }
  // The cursor goes back over the current item because the image was just reset.
  if (cursorVisible_) ComposeItem(cursor_, true);
}

void TLcfMenuStatusWindow1::DrawMember(int32_t slot, const TLcfgPlayerItem& hero) {
  const TLcfVocabulary& terms = dataBase_.Terms;
  // y0 is the top of the member's block. The three text lines sit at 8, 24 and 40 below it.
  const int32_t y0 = kRowPitch * slot, left = TextLeft();
  auto text = [&](int32_t x, int32_t dy, int32_t colour, const std::string& s) {
    DrawText(left + x, y0 + dy, true, colour, s);
  };
  text(0, 8, 0, hero.GetName());
  if (ShowsFaces()) text(88, 8, 0, hero.GetTitle());
  text(0, 24, kLabelColour, terms.Term(tmLevelShort));
  text(12, 24, 0, FormatNumber("%2d", hero.Level));
  // Condition 0 means no condition. It shows the normal-condition term in colour 0; any other
  // condition shows its own name in its own colour.
  const bool normal = hero.StrongestCondition() == 0;
  text(42, 24, normal ? 0 : hero.ConditionColour(), normal ? terms.Term(tmNormalCondition) : hero.ConditionName());
  const int32_t hpLeft = ShowsFaces() ? 94 : 94;
  text(hpLeft, 24, kLabelColour, terms.Term(tmHpShort));
  text(hpLeft + 12, 24, hero.HpColour(), FormatNumber("%4d", hero.Hp));
  text(hpLeft + 36, 24, 0, FormatNumber("/%4d", hero.MaxHp()));
  text(hpLeft, 40, kLabelColour, terms.Term(tmSpShort));
  text(hpLeft + 12, 40, hero.SpColour(), FormatNumber("%4d", hero.Sp));
  text(hpLeft + 36, 40, 0, FormatNumber("/%4d", hero.MaxSp()));
  if (!ShowsFaces()) return;
  // At the top level there is no next level's experience, so dashes replace both numbers.
  const bool top = hero.Level >= hero.MaxLevel();
  text(0, 40, 0, top ? std::string("-------/-------")
                     : FormatNumber("%7d", hero.Experience) + FormatNumber("/%7d", hero.ExpForLevel(hero.Level + 1)));
}

void TLcfMenuStatusWindow1::Draw() {
  TLcfWindow::Draw();
  // Faces go straight onto the screen after the window, so they only show once the window is fully
  // open and are never part of its stored image.
  if (!ShowsFaces() || !IsOpen()) return;
  for (int32_t slot = 0; slot < party_.MemberCount; ++slot) {
    const TLcfgPlayerItem* hero = party_.MemberAt(slot);
    // A member in the back row has the face 8 pixels further right.
    const int32_t left = hero && hero->Row == kBackRow ? 12 : 4;
    party_.DrawFace(slot, Screen(), x_ + left, y_ + kRowPitch * slot + 8);
  }
}

void TLcfTextListWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  // An index past the entries draws nothing, so itemCount may exceed the number of entries.
  if (index < 0 || index >= static_cast<int32_t>(entries_.size())) return;
  const TEntry& entry = entries_[static_cast<size_t>(index)];
  DrawText(x, y, false, entry.colour, entry.text);
  // The right-hand text starts rightOffset pixels after the entry's x, in the same colour.
  if (!entry.right.empty()) DrawText(x + rightOffset, y, false, entry.colour, entry.right);
}
