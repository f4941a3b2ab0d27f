#pragma once
// The save and load screen: the fifteen slots as a scrolling column of framed windows
// under a one-line prompt. Opened by the title's continue (loading), by the main menu
// and by the event command that opens the save screen (saving).

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "graphics/VesperSheet.h"
#include "state/LcfScene.h"
#include "scenes/SceneWindows.h"
#include "windows/CommonWindows.h"
#include "windows/GameWindows.h"

class TAssetFinder;
class TLctDataBase;
class TLcfgSaveData;

// One slot: its title, the leader's name, level and HP, and the party's four faces.
class TLcfSaveFileWindow : public TLcfWindow {
 public:
  static constexpr int32_t kFaceCount = 4;

  using TLcfWindow::TLcfWindow;
  void Draw() override;
  // The scene moves the column as it scrolls.
  void MoveTo(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }
  TVesperSheet& Face(int32_t k) { return faces_[static_cast<size_t>(k)]; }

  int32_t Slot = 0;
  double SavedAt = 0;  // the header's time stamp; 0 for an empty or unreadable slot

 private:
  std::array<TVesperSheet, kFaceCount> faces_;
};

// What the scene works with beyond the scene context; all must outlive it.
struct TSaveFileLinks {
  TLctDataBase& dataBase;
  TAssetFinder& assets;
  TLcfgSaveData& saveData;
  TLcfScene& fieldScene;  // fades in once a game has been loaded
};

class TLcfSaveFileScene : public TLcfScene {
 public:
  static constexpr int32_t kSlotCount = 15;
  static constexpr int32_t kSlotHeight = 64;
  static constexpr int32_t kColumnTop = 40;
  static constexpr int32_t kLastTop = kSlotCount - 2;
  static constexpr int32_t kEmptyTitleColor = 3;
  static constexpr char kDamagedSlotText[] = "(damaged)";
  // How long the help window tells why a save failed before it asks again.
  static constexpr int32_t kFailureNoteFrames = 120;

  TLcfSaveFileScene(TGameContext& context, const TSaveFileLinks& links);
  void Reset() override;
  void Update() override;
  void Draw() override;

  // The title's continue.
  void OpenForLoading();
  // The main menu (fromMenu set) and the event command.
  void OpenForSaving(bool fromMenu);
  void RefreshSlot(TLcfSaveFileWindow& window, int32_t slot, bool saving);

  bool Entered() const { return entered_; }
  int32_t Selected() const { return selected_; }
  int32_t Top() const { return top_; }
  int32_t ScrollOffset() const { return scrollOffset_; }
  TLcfSaveFileWindow& SlotWindow(int32_t slot) { return *slots_.at(static_cast<size_t>(slot - 1)); }
  TLcfHelpWindow& HelpWindow() { return helpWindow_; }
  const std::string& HelpText() const { return helpText_; }

  bool Saving = false;
  // The menu clears it when it comes back.
  bool FromMenu = false;

 private:
  void Enter();
  int32_t NewestSlot();
  void MoveSelection();
  void Select(int32_t slot);
  void Decide();
  void SaveGame();
  void LoadGame();
  void CancelScreen();
  void Leave();
  void DrawArrows();
  void ShowHelp(const std::string& text);
  std::string Prompt() const;

  TSaveFileLinks links_;
  bool entered_ = false;
  int32_t selected_ = 1;
  int32_t top_ = 1;
  int32_t blinkCounter_ = 0;
  int32_t scrollOffset_ = 0;
  int32_t failureNoteFrames_ = 0;  // while above 0 the help window tells why a save failed
  std::string helpText_;
  TSystemWindowServices windowServices_;
  TLcfHelpWindow helpWindow_;
  std::array<std::unique_ptr<TLcfSaveFileWindow>, kSlotCount> slots_;
  // Slots whose game failed to load this run: shown as damaged until saved over.
  std::set<int32_t> damaged_;
};
