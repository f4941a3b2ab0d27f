/*
 * Shows the games found in a folder and returns the player's choice. The constructor builds a
 * system graphic without any game, loads the built-in window graphics, and fills two windows: a
 * header that names the folder and a list of titles encoded for drawing. Update turns one frame's
 * input into a choice, and Draw paints both windows over the graphic's background color. Run loops
 * through poll, update, draw, present and wait until a choice is made.
 */
#include "scenes/GameListScreen.h"

#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/TextCodec.h"

namespace {

constexpr int32_t kHeaderHeight = 32;
// What fits on a line of the 320-pixel window in 6-pixel half-width characters.
constexpr size_t kLineCharacters = 50;

// Keeps long text to one line by cutting its start. A 60-character title becomes "..." followed by
// its last 47 characters, 50 in all.
std::string Shortened(std::string text) {
  if (text.size() > kLineCharacters) text = "..." + text.substr(text.size() - (kLineCharacters - 3));
  return text;
}

}  // namespace

void TGameListWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  // The list may ask for rows outside titles; those draw nothing.
  if (index < 0 || index >= static_cast<int32_t>(titles.size())) return;
  DrawText(x, y, false, 0, titles[static_cast<size_t>(index)]);
}

void TGameListWindow::Refresh() {
  TLcfWindow::Refresh();
  for (size_t line = 0; line < emptyLines.size(); ++line) {
    // The lines for an empty list are drawn after the base refresh, one per text line, starting at
    // x 8.
    DrawText(8, textLineTop + static_cast<int32_t>(line) * textLineHeight, true, 0, emptyLines[line]);
  }
}

TGameListScreen::TGameListScreen(const TGameListLinks& links, std::string folder, std::vector<TListedGame> games)
    : links_(links),
      folder_(std::move(folder)),
      games_(std::move(games)),
      noGame_(""),
      graphic_(noGame_, links.glyphs),
      header_({links.draw.Screen(), links.input, graphic_, services_}),
      list_({links.draw.Screen(), links.input, graphic_, services_}) {
  // No game is loaded yet, so the window skin comes from the built-in graphics.
  graphic_.LoadBuiltinGraphics();
  header_.Setup(0, 0, TVesperDraw::kScreenWidth, kHeaderHeight, false);
  header_.emptyLines = {platform::EncodeGameText(Shortened("Games in " + folder_))};
  header_.Refresh();
  list_.Setup(0, kHeaderHeight, TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight - kHeaderHeight, false);
  for (const TListedGame& game : games_) list_.titles.push_back(platform::EncodeGameText(Shortened(game.title)));
  list_.itemCount = static_cast<int32_t>(games_.size());
  if (games_.empty()) {
    list_.emptyLines = {"There are no games in this folder.", "", "Put games here: each in a folder of its own,",
                        "or as the archive it came in (.zip, .7z,", ".rar, .lzh). Or choose another folder:",
                        "  yarrow --games FOLDER", "", "Cancel quits."};
  }
  list_.SetCursor(0);
  // With no games the cursor is hidden, and Update ignores Decision.
  list_.SetCursorActive(!games_.empty());
  list_.Refresh();
}

void TGameListScreen::Select(const std::string& path) {
  for (size_t i = 0; i < games_.size(); ++i) {
    // The last matching entry wins. With no match the cursor stays where it was.
    if (games_[i].path == path) list_.SetCursor(static_cast<int32_t>(i));
  }
  list_.Refresh();
}

std::optional<std::optional<size_t>> TGameListScreen::Update() {
  list_.Update();
  TMultiInput& input = links_.input;
  // Cancel is checked first, so it wins when both buttons trigger in the same frame. A filled
  // outer optional means a choice is made, and an empty inner one means Cancel.
  if (input.IsTriggered(TGameButton::Cancel)) return std::optional<size_t>();
  if (input.IsTriggered(TGameButton::Decision) && !games_.empty()) {
    return std::optional<size_t>(static_cast<size_t>(list_.CursorIndex()));
  }
  return std::nullopt;
}

void TGameListScreen::Draw() {
  TVesperBoard& screen = links_.draw.Screen();
  const TVesperPaletteEntry background = graphic_.BackgroundColor();
  screen.FillRect(TRect{0, 0, screen.Width(), screen.Height()}, background.red, background.green, background.blue);
  header_.Draw();
  list_.Draw();
}

std::optional<size_t> TGameListScreen::Run() {
  while (true) {
    links_.input.Poll();
    // Input is polled before Update so the triggers it reads belong to this frame. The frame that
    // makes the choice is not drawn.
    if (auto choice = Update()) return *choice;
    Draw();
    links_.draw.Present();
    links_.draw.WaitFrame();
  }
}
