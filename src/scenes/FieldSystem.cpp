/*
 * Carries out the interpreter's system, audio, screen and scene commands from the field. They
 * write the runtime system state in the game context or call the audio front. Other scenes are
 * opened by calling a function that the owner supplies and then setting the system's scene index.
 * Erasing, showing and the game-over fade go to the battle scene while a battle is on and one is
 * set, and to the field scene otherwise. prepareSaveScreen and prepareShop may be left empty;
 * rest, startBattle and prepareNameInput default to doing nothing.
 */
#include "scenes/FieldSystem.h"

#include "audio/AudioTunewell.h"
#include "graphics/VesperDraw.h"
#include "state/GameContext.h"
#include "state/LcfScene.h"
#include "state/LcfgSystem.h"
#include "scenes/MovieCommand.h"

namespace {

constexpr double kGameOverFadeStep = 3;

}  // namespace

TFieldSystemCommands::TFieldSystemCommands(TGameContext& context, TAssetFinder& assets)
    : context_(context), assets_(assets) {}

// The commands number the system musics from the battle music on: the title music is not
// theirs to change.
void TFieldSystemCommands::SetSystemMusic(int32_t slot, const TLcfMusic& music) {
  // Example: slot 0 becomes kind 1.
  context_.system.SetSystemMusic(static_cast<TSystemMusicKind>(slot + 1), music);
}

void TFieldSystemCommands::SetSystemSound(int32_t slot, const TLcfSound& sound) {
  context_.system.SetSystemSound(static_cast<TSystemSoundKind>(slot), sound);
}

void TFieldSystemCommands::SetSystemGraphic(const std::string& name, int32_t tile, int32_t font) {
  context_.system.SetSystemGraphic(name, tile, font);
}

void TFieldSystemCommands::SetTransition(int32_t which, uint8_t type) {
  context_.system.SetTransition(static_cast<TTransitionKind>(which), type);
}

void TFieldSystemCommands::PlayMusic(const TLcfMusic& music) { context_.system.PlayMusic(music); }

void TFieldSystemCommands::FadeOutMusic(int32_t milliseconds) { context_.system.FadeOutMusic(milliseconds); }

void TFieldSystemCommands::MemoriseMusic() { context_.system.MemorisedMusic = context_.system.CurrentMusic; }

void TFieldSystemCommands::PlayMemorisedMusic() {
  TLcfgSystem& system = context_.system;
  // This clears the fade-in on the memorised copy itself, so this replay and any later one start
  // without it.
  system.MemorisedMusic.FadeIn = 0;
  system.PlayMusic(system.MemorisedMusic);
}

void TFieldSystemCommands::PlaySound(const TLcfSound& sound) { context_.system.PlaySound(sound); }

void TFieldSystemCommands::StopSounds() { TunewellStopSounds(); }

// A slot outside the system's sounds plays nothing.
void TFieldSystemCommands::PlaySystemSound(int32_t slot) {
  // The range check keeps values that are not system sounds out of the cast to TSystemSoundKind.
  if (slot < 0 || slot >= kSystemSoundCount) return;
  context_.system.PlaySystemSound(static_cast<TSystemSoundKind>(slot));
}

TScripterSystem::TBattleBackground TFieldSystemCommands::BattleBackground() const {
  return {context_.system.BattleBackground, context_.system.BattleTerrain};
}

void TFieldSystemCommands::PlayMovie(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height) {
  PlayMovieCommand(context_, assets_, name, x, y, width, height);
}

// A battle event erases and shows the battle's own picture: drawing the map there would
// put the field over the battle for the length of the transition.
TLcfScene* TFieldSystemCommands::SceneOnScreen() {
  // The battle scene is chosen only when the scene index is the battle's and battleScene is set;
  // otherwise fieldScene is used, which may be null.
  return context_.system.SceneIndex == kSceneBattle && battleScene ? battleScene : fieldScene;
}

void TFieldSystemCommands::EraseScreen(std::optional<uint8_t> type) {
  TLcfScene* scene = SceneOnScreen();
  // Nothing is erased when no scene is on screen, or when the screen's brightness is zero or
  // below.
  if (!scene || context_.draw.Screen().brightness <= 0) return;
  // With no type given, the system's teleport-erase transition is used; ShowScreen uses
  // teleport-show in the same way.
  scene->EraseScreen(type.value_or(context_.system.Transition(TTransitionKind::TeleportErase)));
}

void TFieldSystemCommands::ShowScreen(std::optional<uint8_t> type) {
  if (TLcfScene* scene = SceneOnScreen()) {
    scene->ShowScreen(type.value_or(context_.system.Transition(TTransitionKind::TeleportShow)));
  }
}

void TFieldSystemCommands::OpenSaveScreen() {
  // The scene index changes even when prepareSaveScreen is empty.
  if (prepareSaveScreen) prepareSaveScreen();
  context_.system.SceneIndex = kSceneSaveFile;
}

void TFieldSystemCommands::Rest() { rest(); }

void TFieldSystemCommands::OpenNameInput(int32_t heroId, int32_t page, bool showCurrentName) {
  prepareNameInput(heroId, page, showCurrentName);
  context_.system.SceneIndex = kSceneName;
}

void TFieldSystemCommands::OpenShop(int32_t kind, int32_t messageSet, std::vector<int32_t> goods, uint8_t* outcome) {
  // Without prepareShop the scene index stays as it is, and outcome is not touched here.
  if (!prepareShop) return;
  prepareShop(kind, messageSet, std::move(goods), outcome);
  context_.system.SceneIndex = kSceneShop;
}

void TFieldSystemCommands::OpenMainMenu() { context_.system.SceneIndex = kSceneMenu; }

void TFieldSystemCommands::SetSavingAllowed(bool allowed) { context_.system.SavingAllowed = allowed ? 1 : 0; }

void TFieldSystemCommands::SetMenuAllowed(bool allowed) { context_.system.MenuAllowed = allowed ? 1 : 0; }

void TFieldSystemCommands::SetTeleportAllowed(bool allowed) { context_.system.TeleportAllowed = allowed ? 1 : 0; }

void TFieldSystemCommands::SetEscapeAllowed(bool allowed) { context_.system.EscapeAllowed = allowed ? 1 : 0; }

void TFieldSystemCommands::GameOver() {
  TLcfgSystem& system = context_.system;
  // The game-over music starts before the fade, the fade then steps by kGameOverFadeStep, and the
  // scene index changes last.
  system.PlaySystemMusic(TSystemMusicKind::GameOver);
  if (TLcfScene* fading = SceneOnScreen()) fading->FadeOut(kGameOverFadeStep);
  system.SceneIndex = kSceneGameOver;
}

void TFieldSystemCommands::ReturnToTitle() {
  // Music and sounds stop before the draw is asked to reset; the scene index is not changed here.
  context_.system.StopMusic();
  TunewellStopSounds();
  context_.draw.RequestReset();
}

int32_t TFieldSystemCommands::SaveCount() const { return context_.system.SaveCount; }

int32_t TFieldSystemCommands::MusicPosition() const { return TunewellMusicPosition(); }
