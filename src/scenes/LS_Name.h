#pragma once
// Scene 4, a hero's name typed from a grid of characters: two pages (three in games whose
// one-byte code page has letters beyond ASCII) of nine rows of ten
// cells, a view of the name so far and the hero's face. The script command that opens it
// chooses the hero, the first page and whether the current name is there to edit.

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/VesperSheet.h"
#include "scenes/SceneWindows.h"
#include "state/LcfScene.h"
#include "windows/GameWindows.h"

class TAssetFinder;
class TLctDataBase;

// The grid's cells: a character (one byte, or a two-byte "$" glyph code), a blank, one of
// the three command cells, or no cell at all. A game in a one-byte code page with
// letters beyond ASCII (accented Latin, Greek, Cyrillic) has a third page of them.
struct TNameGrid {
  static constexpr int32_t kPages = 2, kRows = 9, kColumns = 10;
  static constexpr int32_t kCommandRow = 8, kPageSwitchColumn = 6, kDoneColumn = 8;
  // Pages in the game's code page: kPages, or one more for its own letters.
  static int32_t PageCount();
  // The cell's text; null where there is no cell.
  static const char* Cell(int32_t page, int32_t row, int32_t column);
  static bool IsCommand(const char* cell) { return cell && cell[0] == '<'; }
};

class TLcfNameViewWindow : public TLcfWindow {
 public:
  static constexpr size_t kMaxBytes = 12;
  explicit TLcfNameViewWindow(const TWindowContext& context) : TLcfWindow(context) {}
  void Refresh() override;
  void CustomCursor() override {}

  // In the game's code page; at most 12 bytes.
  std::string Name;
};

class TLcfNameInputWindow : public TLcfWindow {
 public:
  explicit TLcfNameInputWindow(const TWindowContext& context) : TLcfWindow(context) {}
  TRect ItemRect(int32_t index) const override;
  TRect ContentRect(int32_t index) const override { return ItemRect(index); }
  void Refresh() override;
  void CustomCursor() override;

  void ShowPage(int32_t page);
  void MoveTo(int32_t row, int32_t column);
  int32_t Page() const { return page_; }
  int32_t Row() const { return CursorIndex() / TNameGrid::kColumns; }
  int32_t Column() const { return CursorIndex() % TNameGrid::kColumns; }
  const char* CurrentCell() const { return TNameGrid::Cell(page_, Row(), Column()); }

 private:
  int32_t page_ = 0;
};

// What the scene reads of the hero and how the new name reaches the hero's state.
struct TNameHero {
  std::string name;
  std::string faceFile;
  int32_t faceIndex = 0;
};
struct TNameLinks {
  TLctDataBase& dataBase;
  TAssetFinder& assets;
  std::function<TNameHero(int32_t heroId)> hero;
  std::function<void(int32_t heroId, const std::string& name)> rename;
  bool loadPictures = true;
};

class TLcfNameScene : public TLcfScene {
 public:
  TLcfNameScene(TGameContext& context, const TNameLinks& links);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // Set by the command that opens the scene.
  int32_t HeroId = 0;
  int32_t Page = 0;
  bool ShowCurrentName = false;
  bool Entered = false;

  TLcfNameViewWindow& NameView() { return nameView_; }
  TLcfNameInputWindow& Grid() { return grid_; }

 private:
  void Enter();
  void LoadFace(const TNameHero& hero);
  void Decide();
  void TakeBackLastCharacter();
  void Leave();

  TNameLinks links_;
  TSystemWindowServices windowServices_;
  TLcfWindow faceWindow_;
  TLcfNameViewWindow nameView_;
  TLcfNameInputWindow grid_;
  TVesperSheet face_;
};
