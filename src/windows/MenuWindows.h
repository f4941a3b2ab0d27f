#pragma once
// The menu's windows: the members with their faces and figures (the party window) or
// without faces (the target list), and lines of text given by the menu (commands,
// slots, candidates, names).

#include <cstdint>
#include <string>
#include <vector>

#include "windows/GameWindows.h"

class TLctDataBase;
class TLcfgPartyInfo;
class TLcfgPlayerItem;

// The members, one block of lines each: the party window (faces and everything) and
// the narrower target list (no faces).
class TLcfMenuStatusWindow1 : public TLcfWindow {
 public:
  static constexpr int32_t kRowPitch = 58;

  TLcfMenuStatusWindow1(const TWindowContext& context, TLcfgPartyInfo& party, const TLctDataBase& dataBase)
      : TLcfWindow(context), party_(party), dataBase_(dataBase) {}
  // Set up at (x, y) and lay the members out; the cursor covers one member.
  void Open(int32_t x, int32_t y, int32_t width, int32_t height);
  void Refresh() override;
  void Draw() override;
  // The cursor over every member at once (a skill or medicine for the whole party).
  void CoverAll(bool all);
  bool CoversAll() const { return coverAll_; }
  TRect ItemRect(int32_t index) const override;
  TRect ContentRect(int32_t index) const override { return ItemRect(index); }

 protected:
  virtual int32_t TextLeft() const { return 64; }
  virtual bool ShowsFaces() const { return true; }
  void DrawMember(int32_t slot, const TLcfgPlayerItem& hero);

  TLcfgPartyInfo& party_;
  const TLctDataBase& dataBase_;
  bool coverAll_ = false;
};

class TLcfMenuStatusWindow2 : public TLcfMenuStatusWindow1 {
 public:
  using TLcfMenuStatusWindow1::TLcfMenuStatusWindow1;

 protected:
  int32_t TextLeft() const override { return 8; }
  bool ShowsFaces() const override { return false; }
};

// Lines of text given by a function: commands, slots, candidates, names.
class TLcfTextListWindow : public TLcfWindow {
 public:
  struct TEntry {
    std::string text;
    int32_t colour = 0;
    std::string right;  // drawn at the right of the entry
  };
  using TLcfWindow::TLcfWindow;
  void SetEntries(std::vector<TEntry> entries) { entries_ = std::move(entries); }
  const std::vector<TEntry>& Entries() const { return entries_; }
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  int32_t rightOffset = 120;

 private:
  std::vector<TEntry> entries_;
};
