#pragma once
// The game list: what `yarrow` shows when it has no game to play (none given and none
// beside the program) or with --games DIR. One window names the folder, another lists
// its games by title (assets/GameList.h); Up and Down choose, Decision plays the chosen
// game, Cancel quits. An empty folder says so and how to add games. Drawn with the
// player's own window skin and the system font, as no game is loaded yet.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetFinder.h"
#include "assets/GameList.h"
#include "gamegfx/GR_System.h"
#include "windows/GameWindows.h"

class TVesperDraw;

class TGameListWindow : public TLcfWindow {
 public:
  using TLcfWindow::TLcfWindow;
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  void Refresh() override;
  // The titles in the game's code page bytes the windows draw; the lines shown instead
  // when there are none.
  std::vector<std::string> titles;
  std::vector<std::string> emptyLines;
};

struct TGameListLinks {
  TVesperDraw& draw;
  TMultiInput& input;
  platform::GlyphRenderer& glyphs;
};

class TGameListScreen {
 public:
  TGameListScreen(const TGameListLinks& links, std::string folder, std::vector<TListedGame> games);
  // The cursor starts on this game when the list holds it.
  void Select(const std::string& path);
  // Runs frames until Decision on a game (its index) or Cancel (nothing). The display's
  // close request ends it as it ends a game, with EVesperDrawAbort.
  std::optional<size_t> Run();
  // One frame's update; the choice once made.
  std::optional<std::optional<size_t>> Update();
  void Draw();

 private:
  // Windows of the list make no sound: there is no game whose sounds they would play.
  class TSilentServices : public TWindowServices {
   public:
    TWindowStyle Style() const override { return {}; }
    void PlaySound(TSystemSound) override {}
  };

  TGameListLinks links_;
  std::string folder_;
  std::vector<TListedGame> games_;
  TAssetFinder noGame_;
  TLcfSystemGraphic graphic_;
  TSilentServices services_;
  TGameListWindow header_;
  TGameListWindow list_;
};
