#pragma once
// Scene 8, test play's switch and variable editor: F9 on the field (or in a battle) opens
// it over the whole screen, with no fades. A list of ranges of ten ids on the left, the
// ten entries of the chosen range on the right, and for a variable an editor of its sign
// and seven digits. It reopens where it was left, for the whole run of the program.

#include <cstdint>
#include <functional>
#include <string>

#include "scenes/SceneWindows.h"
#include "state/LcfScene.h"
#include "windows/GameWindows.h"

class TLctDataBase;
class TLcfgSystem;

enum TDebugMode : uint8_t { dmSwitches = 0, dmVariables = 1 };

// What the lists show and change: the database's names and the game's values.
struct TDebugEntries {
  TLcfgSystem& system;
  const TLctDataBase& dataBase;
  int32_t Count(TDebugMode mode) const;
  std::string Name(TDebugMode mode, int32_t id) const;
};

// Where the scene was left; outlives the scene's resets and every return to the title.
struct TDebugPositions {
  TDebugMode mode = dmSwitches;
  int32_t switchPosition = 0;    // page x 10 + row; a page holds 100 ids in ten rows of ten
  int32_t variablePosition = 0;
  int32_t entryCursor = 0;
  int32_t& Of(TDebugMode m) { return m == dmSwitches ? switchPosition : variablePosition; }
  int32_t Current() const { return mode == dmSwitches ? switchPosition : variablePosition; }
};

class TLcfDebugLeftWindow : public TLcfWindow {
 public:
  TLcfDebugLeftWindow(const TWindowContext& context, const TDebugPositions& positions)
      : TLcfWindow(context), positions_(positions) {}
  void Refresh() override;

 private:
  const TDebugPositions& positions_;
};

class TLcfDebugRightWindow : public TLcfWindow {
 public:
  TLcfDebugRightWindow(const TWindowContext& context, const TDebugPositions& positions, const TDebugEntries& entries)
      : TLcfWindow(context), positions_(positions), entries_(entries) {}
  void Refresh() override;

 private:
  const TDebugPositions& positions_;
  const TDebugEntries& entries_;
};

class TLcfDebugValueWindow : public TLcfWindow {
 public:
  static constexpr int32_t kCharacters = 8;  // the sign and seven digits

  explicit TLcfDebugValueWindow(const TWindowContext& context) : TLcfWindow(context) {}
  void Open();
  void Update() override;
  void Draw() override;
  // "+0000005": the sign, then the absolute value in at least seven digits.
  std::string Text() const;

  int32_t Value = 0;

 private:
  void ChangeDigit(int32_t position, int32_t step);
};

// Where the scene goes back to, and the refreshing of pages after switches changed; unset,
// the scene goes back to the field and refreshes nothing.
struct TDebugLinks {
  TLctDataBase& dataBase;
  std::function<bool()> inBattle = [] { return false; };  // a battle's monster party has a member
  std::function<void()> refreshPages = [] {};           // the map's events choose their pages again
};

class TLcfDebugScene : public TLcfScene {
 public:
  TLcfDebugScene(TGameContext& context, const TDebugLinks& links);

  void Reset() override;
  void Update() override;
  void Draw() override;

  const TDebugPositions& Positions() const { return positions_; }
  TLcfDebugLeftWindow& RangeList() { return rangeList_; }
  TLcfDebugRightWindow& EntryList() { return entryList_; }
  TLcfDebugValueWindow& ValueEditor() { return valueEditor_; }
  bool Entered = false;

 private:
  void Enter();
  void UpdateRangeList();
  void UpdateEntryList();
  void UpdateValueEditor();
  void TurnPage(bool forward);
  void RefreshLists();
  void Leave();
  TMultiInput& Input();

  TDebugLinks links_;
  TDebugEntries entries_;
  TDebugPositions positions_;
  TSystemWindowServices windowServices_;
  TLcfDebugLeftWindow rangeList_;
  TLcfDebugRightWindow entryList_;
  TLcfDebugValueWindow valueEditor_;
};
