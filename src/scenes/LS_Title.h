#pragma once
// The title, where every game starts and every reset leads: the built-in logo once per
// run, the game's title picture and music, and new game / continue / quit. And the
// game-over picture, which restarts the game at a key press.

#include <cstdint>
#include <functional>

#include "graphics/VesperSheet.h"
#include "state/LcfScene.h"
#include "scenes/SceneWindows.h"
#include "windows/GameWindows.h"

class TAssetFinder;
class TLctDataBase;

// What the title works with beyond the scene context; all must outlive the scene.
struct TTitleLinks {
  TLctDataBase& dataBase;
  TAssetFinder& assets;
  TLcfScene& fieldScene;                       // fades in once a new game has placed the party
  std::function<bool(int32_t slot)> slotHasSave;  // the slot's header reads and is time-stamped
  std::function<void()> newGame;               // the party at the start position, the first map loaded
  std::function<void()> openForLoading;        // the save scene in load mode
  bool& showLogo;                              // cleared once the logo has been shown this run
  bool showTitle;                              // without it, no title picture and no title music
};

class TLcfTitleScene : public TLcfScene {
 public:
  static constexpr int32_t kCommandNewGame = 0;
  static constexpr int32_t kCommandContinue = 1;
  static constexpr int32_t kCommandQuit = 2;
  static constexpr int32_t kContinueGreyColor = 3;

  TLcfTitleScene(TGameContext& context, const TTitleLinks& links);
  void Reset() override;
  void Update() override;
  void Draw() override;

  bool Entered() const { return entered_; }
  bool FirstVisit() const { return firstVisit_; }
  bool SaveExists() const { return saveExists_; }
  TLcfWindow& CommandWindow() { return commandWindow_; }

 private:
  void Enter();
  void ShowLogoSequence();
  bool AnySlotHasSave();
  void OpenCommandWindow();
  void Leave();
  void StartNewGame();
  void ContinueGame();
  void QuitGame();

  TTitleLinks links_;
  bool entered_ = false;
  bool firstVisit_ = true;  // the first title after a game reset
  bool saveExists_ = false;
  TVesperSheet picture_;  // the logo while it shows, then the title picture
  TSystemWindowServices windowServices_;
  TLcfWindow commandWindow_;
};

// What the game-over scene works with beyond the scene context.
struct TGameOverLinks {
  TLctDataBase& dataBase;
  TAssetFinder& assets;
};

class TLcfGameOverScene : public TLcfScene {
 public:
  TLcfGameOverScene(TGameContext& context, const TGameOverLinks& links);
  void Reset() override;
  void Update() override;
  void Draw() override;

  bool Entered() const { return entered_; }

 private:
  TGameOverLinks links_;
  TVesperSheet picture_;
  bool entered_ = false;
};
