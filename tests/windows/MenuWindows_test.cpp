#include "windows/MenuWindows.h"

#include <gtest/gtest.h>

#include "support/WindowFixture.h"

namespace {

using MenuWindowsTest = windowtest::WindowFixture;

// The party window's cursor covers one member's lines, or the whole party for a skill
// or medicine for everyone; the target list's is the same, nearer the window's edge.
TEST_F(MenuWindowsTest, MemberCursorsCoverOneMemberOrTheWholeParty) {
  for (int32_t id = 1; id <= 3; ++id) party.AddMember(id);
  TLcfMenuStatusWindow1 partyWindow(context, party, dataBase);
  partyWindow.Open(88, 0, 232, 240);
  struct Case {
    int32_t member;
    TRect rect;
  };
  for (const Case c : {Case{0, {64, 0, 224, 48}}, Case{1, {64, 58, 224, 106}}, Case{2, {64, 116, 224, 164}}}) {
    EXPECT_EQ(partyWindow.ItemRect(c.member), c.rect) << c.member;
  }
  partyWindow.CoverAll(true);
  EXPECT_EQ(partyWindow.ItemRect(1), (TRect{64, 0, 224, 3 * 58 - 10}));
  TLcfMenuStatusWindow2 targets(context, party, dataBase);
  targets.Open(136, 0, 184, 240);
  EXPECT_EQ(targets.ItemRect(2), (TRect{8, 116, 176, 164}));
}

}  // namespace
