#include "scenes/LS_SaveFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_Face.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "state/LcfgSystem.h"
#include "state/SaveData.h"

namespace {

constexpr int32_t kScrollStep = 8;
constexpr int32_t kArrowX = 152;
constexpr int32_t kHelpHeight = 32;
constexpr int32_t kBandTop = 32;
constexpr int32_t kBandBottom = 232;

// The help window's short form of a failed save: the system's reason alone (a full
// disk, no permission), which the error's text gives after the file's name.
std::string FailureNote(const std::string& error) {
  const size_t named = error.rfind("\": ");
  std::string reason = named == std::string::npos ? error : error.substr(named + 3);
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  return "Not saved: " + reason;
}

std::string Formatted(const char* format, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

int32_t TowardZero(int32_t value, int32_t step) {
  if (value > 0) return std::max(0, value - step);
  return std::min(0, value + step);
}

}  // namespace

// ---- slot window --------------------------------------------------------------------

void TLcfSaveFileWindow::Draw() {
  TLcfWindow::Draw();
  if (!Exists()) return;
  for (int32_t k = 0; k < kFaceCount; ++k) {
    TVesperSheet& face = Face(k);
    if (face.Width() > 0) Screen().Blit(x_ + 96 + 56 * k, y_ + 8, face.Bounds(), face);
  }
}

// ---- scene --------------------------------------------------------------------------

TLcfSaveFileScene::TLcfSaveFileScene(TGameContext& context, const TSaveFileLinks& links)
    : TLcfScene(context),
      links_(links),
      windowServices_(context.system, links.dataBase),
      helpWindow_({context.draw.Screen(), context.input, context.system.Graphic(), windowServices_}) {
  TWindowContext windows{context.draw.Screen(), context.input, context.system.Graphic(), windowServices_};
  for (auto& slot : slots_) slot = std::make_unique<TLcfSaveFileWindow>(windows);
  Reset();
}

void TLcfSaveFileScene::Reset() {
  TLcfScene::Reset();
  entered_ = false;
  helpWindow_.Close();
  Saving = false;
  FromMenu = false;
  top_ = 1;
  selected_ = 1;
  blinkCounter_ = 0;
  scrollOffset_ = 0;
}

void TLcfSaveFileScene::OpenForLoading() {
  Saving = false;
  FromMenu = false;
}

void TLcfSaveFileScene::OpenForSaving(bool fromMenu) {
  Saving = true;
  FromMenu = fromMenu;
}

void TLcfSaveFileScene::RefreshSlot(TLcfSaveFileWindow& window, int32_t slot, bool saving) {
  // One item covering the slot, so that the cursor frames the whole slot.
  window.Setup(0, 0, TVesperDraw::kScreenWidth, kSlotHeight, false);
  window.rowHeight = window.itemHeight = kSlotHeight - 16;
  window.visibleRows = window.itemCount = 1;
  window.Slot = slot;
  TLcfgSaveData& saveData = links_.saveData;
  const TLcfgSaveHeader& header = saveData.Header();
  const bool damaged = !saving && damaged_.contains(slot);
  window.SavedAt = !damaged && saveData.ReadHeader(slot) ? std::max(0.0, header.SavedAt) : 0.0;
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  bool hasData = window.SavedAt > 0;
  std::string title = terms.Term(tmFile) + '\x01' + Formatted("%2d", slot);
  window.DrawText(8, 8, true, hasData || saving ? 0 : kEmptyTitleColor, title);
  for (int32_t k = 0; k < TLcfSaveFileWindow::kFaceCount; ++k) window.Face(k).FreePixels();
  if (damaged) window.DrawText(8, 24, true, kEmptyTitleColor, kDamagedSlotText);
  if (!hasData) return;
  window.DrawText(8, 24, true, 0, header.LeaderName);
  window.DrawText(8, 40, true, 1, terms.Term(tmLevelShort));
  window.DrawText(20, 40, true, 0, Formatted("%2d", header.LeaderLevel));
  window.DrawText(50, 40, true, 1, terms.Term(tmHpShort));
  window.DrawText(62, 40, true, 0, Formatted("%3d", header.LeaderHp));
  for (int32_t k = 0; k < TLcfSaveFileWindow::kFaceCount; ++k) {
    TVesperSheet& face = window.Face(k);
    face.transparent = true;
    // A face that does not load leaves its place empty; the slot still shows.
    LoadFaceCell(face, links_.assets, header.FaceFile(k), header.FaceIndex(k), false);
  }
}

void TLcfSaveFileScene::Enter() {
  TVesperDraw& draw = context_.draw;
  draw.Screen().Clear();
  draw.Present();
  entered_ = true;
  // What a save killed part way left behind goes before the slots are read.
  links_.saveData.RemoveStaleTemporaries();
  ShowHelp(Prompt());
  for (int32_t slot = 1; slot <= kSlotCount; ++slot) RefreshSlot(SlotWindow(slot), slot, Saving);
  selected_ = Saving ? std::clamp<int32_t>(context_.system.LastSaveSlot, 1, kSlotCount) : NewestSlot();
  top_ = std::max(1, selected_ - 2);
  SlotWindow(selected_).SetCursorActive(true);
  blinkCounter_ = 0;
  FadeIn(kScreenFadeStep);
}

// The slot saved last; the first of equals, slot 1 when none holds a game.
int32_t TLcfSaveFileScene::NewestSlot() {
  int32_t newest = 1;
  for (int32_t slot = 2; slot <= kSlotCount; ++slot) {
    if (SlotWindow(slot).SavedAt > SlotWindow(newest).SavedAt) newest = slot;
  }
  return newest;
}

void TLcfSaveFileScene::ShowHelp(const std::string& text) {
  helpText_ = text;
  helpWindow_.Setup(0, 0, TVesperDraw::kScreenWidth, kHelpHeight, false);
  helpWindow_.SetHelpText(text);
}

std::string TLcfSaveFileScene::Prompt() const {
  return links_.dataBase.Terms.Term(Saving ? tmSavePrompt : tmLoadPrompt);
}

void TLcfSaveFileScene::Update() {
  if (!entered_) Enter();
  if (failureNoteFrames_ > 0 && --failureNoteFrames_ == 0) ShowHelp(Prompt());
  helpWindow_.Update();
  for (auto& slot : slots_) slot->Update();
  ++blinkCounter_;
  scrollOffset_ = TowardZero(scrollOffset_, kScrollStep);
  // Nothing is read until the column has come to rest.
  if (scrollOffset_ != 0) return;
  MoveSelection();
  TMultiInput& input = context_.input;
  if (input.IsTriggered(TGameButton::Decision)) Decide();
  else if (input.IsTriggered(TGameButton::Cancel)) CancelScreen();
}

void TLcfSaveFileScene::MoveSelection() {
  TMultiInput& input = context_.input;
  if (input.IsRepeated(TGameButton::Down) && selected_ < kSlotCount) {
    Select(selected_ + 1);
    if (selected_ - 3 >= top_) {
      ++top_;
      scrollOffset_ = -kSlotHeight;
    }
  } else if (input.IsRepeated(TGameButton::Up) && selected_ > 1) {
    Select(selected_ - 1);
    if (selected_ < top_) {
      --top_;
      scrollOffset_ = kSlotHeight;
    }
  }
}

void TLcfSaveFileScene::Select(int32_t slot) {
  context_.system.PlaySystemSound(TSystemSoundKind::Cursor);
  SlotWindow(selected_).SetCursorVisible(false);
  selected_ = slot;
  SlotWindow(selected_).SetCursorActive(true);
}

void TLcfSaveFileScene::Decide() {
  if (Saving) SaveGame();
  else if (SlotWindow(selected_).SavedAt > 0) LoadGame();
  else context_.system.PlaySystemSound(TSystemSoundKind::Buzzer);
}

void TLcfSaveFileScene::SaveGame() {
  TLcfgSystem& system = context_.system;
  const int32_t lastSlot = system.LastSaveSlot, saveCount = system.SaveCount;
  system.LastSaveSlot = selected_;
  system.SaveCount = saveCount + 1;
  if (!links_.saveData.SaveSlot(selected_)) {
    // A save that cannot be written changes nothing: the slot keeps its old game and
    // the counters are as before; the player hears that it failed and may pick another.
    // Why goes to the error stream, and in short to the help window for a moment.
    system.LastSaveSlot = lastSlot;
    system.SaveCount = saveCount;
    const std::string& error = links_.saveData.LastError();
    std::fprintf(stderr, "yarrow: save slot %d not saved: %s\n", selected_, error.c_str());
    ShowHelp(FailureNote(error));
    failureNoteFrames_ = kFailureNoteFrames;
    system.PlaySystemSound(TSystemSoundKind::Buzzer);
    return;
  }
  damaged_.erase(selected_);
  system.PlaySystemSound(TSystemSoundKind::Decision);
  Leave();
  system.SceneIndex = FromMenu ? kSceneMenu : kSceneField;
}

void TLcfSaveFileScene::LoadGame() {
  TLcfgSystem& system = context_.system;
  LeaveForTheGame(context_, [this] { Leave(); });
  if (!links_.saveData.LoadSlot(selected_)) {
    // A damaged save must not end the program, nor send the player to the title every
    // time: the state is left reset, the slot shows as damaged and the others may be
    // loaded. The reason goes to the error stream for whoever looks into it.
    std::fprintf(stderr, "yarrow: save slot %d is damaged: %s\n", selected_, links_.saveData.LastError().c_str());
    damaged_.insert(selected_);
    system.SceneIndex = kSceneSaveFile;  // the reset cleared it: the next frame shows this screen again
    system.PlaySystemSound(TSystemSoundKind::Buzzer);
    return;
  }
  system.SceneIndex = kSceneField;
  TLcfMusic music = system.CurrentMusic;
  music.FadeIn = 0;
  system.PlayMusic(music, true);
  links_.fieldScene.FadeIn(3);
}

void TLcfSaveFileScene::CancelScreen() {
  TLcfgSystem& system = context_.system;
  system.PlaySystemSound(TSystemSoundKind::Cancel);
  Leave();
  if (!Saving) system.SceneIndex = kSceneTitle;
  else system.SceneIndex = FromMenu ? kSceneMenu : kSceneField;
}

void TLcfSaveFileScene::Leave() {
  FadeOut(kScreenFadeStep);
  context_.draw.Screen().Clear();
  context_.draw.Present();
  entered_ = false;
  helpWindow_.Close();
  failureNoteFrames_ = 0;
  blinkCounter_ = 0;
  scrollOffset_ = 0;
}

void TLcfSaveFileScene::Draw() {
  if (!entered_) return;
  for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
    TLcfSaveFileWindow& window = SlotWindow(slot);
    window.MoveTo(0, (slot - top_) * kSlotHeight + kColumnTop - scrollOffset_);
    window.Draw();
  }
  helpWindow_.Draw();
  TLcfSystemGraphic& graphic = context_.system.Graphic();
  TVesperPaletteEntry color = graphic.BackgroundColor();
  TVesperBoard& screen = context_.draw.Screen();
  // The bands hide the edges of slots scrolled under the prompt and below the screen.
  screen.FillRect({0, kBandTop, TVesperDraw::kScreenWidth, kColumnTop}, color.red, color.green, color.blue);
  screen.FillRect({0, kBandBottom, TVesperDraw::kScreenWidth, kBandBottom + 8}, color.red, color.green, color.blue);
  DrawArrows();
}

void TLcfSaveFileScene::DrawArrows() {
  if ((blinkCounter_ / 20) % 2 == 1) return;
  TLcfSystemGraphic& graphic = context_.system.Graphic();
  TVesperBoard& screen = context_.draw.Screen();
  if (top_ > 1) graphic.DrawUpArrow(screen, kArrowX, kBandTop);
  if (top_ < kLastTop) graphic.DrawDownArrow(screen, kArrowX, kBandBottom);
}
