/*
 * Runs the title and game-over scenes. The title does its setup on the first Update after a Reset:
 * the logo sequence once per run, a check of the save slots, the title picture and music, and then
 * the command window. After that, Update acts on a Decision press according to the cursor row.
 * Leave fades out, clears the screen and resets the scene, and each command hands over by setting
 * the system's scene index. The game-over scene loads its picture on its first Update and, on
 * Decision or Cancel, resets itself and asks the draw layer for a game reset.
 */
#include "scenes/LS_Title.h"

#include <algorithm>
#include <array>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "state/LcfgSystem.h"

namespace {

constexpr int32_t kWindowHeight = 64;
constexpr int32_t kWindowYWithTitle = 148;
constexpr int32_t kWindowYWithoutTitle = 88;
constexpr int32_t kLogoLeadIn = 10;     // idle frames before the logo
constexpr int32_t kLogoHold = 20;       // frames the logo stays at least
constexpr int32_t kLogoSkippable = 60;  // further frames, cut short by holding Decision

}  // namespace

// ---- title --------------------------------------------------------------------------

TLcfTitleScene::TLcfTitleScene(TGameContext& context, const TTitleLinks& links)
    : TLcfScene(context),
      links_(links),
      windowServices_(context.system, links.dataBase),
      commandWindow_(WindowContextOf(context, windowServices_)) {
  // Reset puts the scene in its first-visit state, so a new scene starts the same way it does
  // after a game reset.
  Reset();
}

void TLcfTitleScene::Reset() {
  TLcfScene::Reset();
  entered_ = false;
  firstVisit_ = true;
  picture_.FreePixels();
  commandWindow_.Close();
}

void TLcfTitleScene::Update() {
  if (!entered_) Enter();
  commandWindow_.Update();
  // Input is read only once the window is open; a Decision press on a row other than the three
  // commands does nothing.
  if (!commandWindow_.IsOpen() || !context_.input.IsTriggered(TGameButton::Decision)) return;
  switch (commandWindow_.CursorIndex()) {
    case kCommandNewGame: StartNewGame(); break;
    case kCommandContinue: ContinueGame(); break;
    case kCommandQuit: QuitGame(); break;
    default: break;
  }
}

void TLcfTitleScene::Enter() {
  entered_ = true;
  picture_.SetSize(TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight);
  // showLogo is a reference into the links, so clearing it keeps the logo from showing again this
  // run, even when the title is entered again.
  if (firstVisit_ && links_.showLogo) {
    ShowLogoSequence();
    links_.showLogo = false;
  }
  // This is checked before the window is drawn, because Continue is greyed according to it.
  saveExists_ = AnySlotHasSave();
  picture_.LoadFromFile(links_.assets.FindAsset(kTitleFolder, links_.dataBase.System.TitleFile), true);
  if (links_.showTitle) context_.system.PlaySystemMusic(TSystemMusicKind::Title);
  OpenCommandWindow();
  FadeIn(20);
}

void TLcfTitleScene::ShowLogoSequence() {
  for (int i = 0; i < kLogoLeadIn; ++i) IdleFrame();
  picture_.LoadFromXyzResource("LOGO1", true);
  FadeIn(10);
  context_.draw.Resync();
  for (int i = 0; i < kLogoHold; ++i) IdleFrame();
  for (int i = 0; i < kLogoSkippable; ++i) {
    context_.input.Poll();
    if (context_.input.IsHeld(TGameButton::Decision)) break;
    IdleFrame();
  }
  // The flush drops the press that cut the logo short, so it does not reach the command window.
  context_.input.Flush();
  FadeOut(10);
}

// The first slot whose header reads and carries a time stamp is enough.
bool TLcfTitleScene::AnySlotHasSave() {
  for (int32_t slot = TLcfgSystem::kFirstSaveSlot; slot <= TLcfgSystem::kLastSaveSlot; ++slot) {
    if (links_.slotHasSave(slot)) return true;
  }
  return false;
}

void TLcfTitleScene::OpenCommandWindow() {
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  const std::array<const std::string*, 3> words = {&terms.Term(tmNewGame), &terms.Term(tmContinue),
                                                   &terms.Term(tmShutDown)};
  // Worked width: a longest term of 8 characters gives 6 * 8 + 16 = 64 pixels, and the window's x
  // is half the screen width less half of that.
  size_t longest = 0;
  for (const std::string* word : words) longest = std::max(longest, word->size());
  // A long term must not size the window past the screen (or a 32-bit width).
  const int32_t width = static_cast<int32_t>(std::min<int64_t>(6 * static_cast<int64_t>(longest) + 16, TVesperDraw::kScreenWidth));
  // The picture fades in before the window opens.
  if (links_.showTitle && firstVisit_) FadeIn(3);
  int32_t y = links_.showTitle ? kWindowYWithTitle : kWindowYWithoutTitle;
  commandWindow_.Setup(TVesperDraw::kScreenWidth / 2 - width / 2, y, width, kWindowHeight, links_.showTitle && firstVisit_);
  for (int32_t i = 0; i < 3; ++i) {
    int32_t color = (i == kCommandContinue && !saveExists_) ? kContinueGreyColor : 0;
    commandWindow_.DrawText(8, 8 + 16 * i, true, color, *words[static_cast<size_t>(i)]);
  }
  commandWindow_.SetCursorActive(true);
  // On a return to the title, the cursor starts on Continue.
  if (!firstVisit_) commandWindow_.SetCursor(kCommandContinue);
}

void TLcfTitleScene::Leave() {
  FadeOut(20);
  context_.draw.Screen().Clear();
  context_.draw.Present();
  // Reset sets firstVisit_ back to true, so it has to come before the line that clears it.
  Reset();
  firstVisit_ = false;
}

void TLcfTitleScene::StartNewGame() {
  LeaveForTheGame(context_, [this] { Leave(); });
  // The scene index is set before newGame runs, and the field fades in only after newGame has
  // placed the party.
  context_.system.SceneIndex = kSceneField;
  links_.newGame();
  links_.fieldScene.FadeIn(3);
}

void TLcfTitleScene::ContinueGame() {
  TLcfgSystem& system = context_.system;
  // Without a save, the buzzer sounds and the title stays as it is.
  if (!saveExists_) {
    system.PlaySystemSound(TSystemSoundKind::Buzzer);
    return;
  }
  system.PlaySystemSound(TSystemSoundKind::Decision);
  Leave();
  system.SceneIndex = kSceneSaveFile;
  links_.openForLoading();
}

void TLcfTitleScene::QuitGame() {
  context_.system.PlaySystemSound(TSystemSoundKind::Decision);
  context_.system.FadeOutMusic(400);
  FadeOut(4);
  context_.draw.PostClose();
}

void TLcfTitleScene::Draw() {
  if (!entered_) return;
  FillBackground(context_);
  // Once the logo sequence has cleared showLogo, the picture is drawn only when showTitle is set.
  if (links_.showLogo || links_.showTitle) context_.draw.Screen().Blit(0, 0, picture_.Bounds(), picture_);
  commandWindow_.Draw();
}

// ---- game over ----------------------------------------------------------------------

TLcfGameOverScene::TLcfGameOverScene(TGameContext& context, const TGameOverLinks& links)
    : TLcfScene(context), links_(links) {
  Reset();
}

void TLcfGameOverScene::Reset() {
  TLcfScene::Reset();
  entered_ = false;
  picture_.FreePixels();
}

void TLcfGameOverScene::Update() {
  if (!entered_) {
    picture_.SetSize(TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight);
    picture_.LoadFromFile(links_.assets.FindAsset(kGameOverFolder, links_.dataBase.System.GameOverFile), true);
    entered_ = true;
    FadeIn(1);
  }
  TMultiInput& input = context_.input;
  if (input.IsTriggered(TGameButton::Decision) || input.IsTriggered(TGameButton::Cancel)) {
    FadeOut(1);
    // Reset clears entered_, so the picture is loaded again the next time the scene runs.
    Reset();
    context_.draw.RequestReset();
  }
}

void TLcfGameOverScene::Draw() {
  if (!entered_) return;
  TVesperBoard& screen = context_.draw.Screen();
  // The screen is filled black first, so any part the picture leaves uncovered stays black.
  screen.FillRect({0, 0, TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight}, 0, 0, 0);
  screen.Blit(0, 0, picture_.Bounds(), picture_);
}
