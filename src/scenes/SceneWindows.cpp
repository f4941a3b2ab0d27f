/*
 * Turns the runtime system state and the database's battle settings into window style and sounds
 * through TSystemWindowServices. It also gives the title and save screens shared helpers: a window
 * context bound to the game's screen, input and system graphic, a background fill, and the timed
 * hand-over into a game.
 */
#include "scenes/SceneWindows.h"

#include "files/LD_DataBase.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "state/GameContext.h"
#include "state/LcfgSystem.h"

TWindowStyle TSystemWindowServices::Style() const {
  const TLcfBattle& battle = dataBase_.BattleSystem;
  bool inBattle = system_.SceneIndex == kSceneBattle;
  bool onFieldOrBattle = inBattle || system_.SceneIndex == kSceneField;
  TWindowStyle style;
  style.messageTransparent = system_.MessageTransparent != 0;
  // Small rows need a battle with WindowSize 1; translucency needs the field or a battle, so menus
  // and the title never get it.
  style.smallRows = inBattle && battle.WindowSize == 1;
  style.translucent = onFieldOrBattle && battle.WindowsTransparent != 0;
  return style;
}

void TSystemWindowServices::PlaySound(TSystemSound sound) {
  switch (sound) {
    case TSystemSound::Cursor: system_.PlaySystemSound(TSystemSoundKind::Cursor); break;
    case TSystemSound::Decision: system_.PlaySystemSound(TSystemSoundKind::Decision); break;
    case TSystemSound::Cancel: system_.PlaySystemSound(TSystemSoundKind::Cancel); break;
    case TSystemSound::Buzzer: system_.PlaySystemSound(TSystemSoundKind::Buzzer); break;
  }
}

void LeaveForTheGame(TGameContext& context, const std::function<void()>& leave) {
  TLcfgSystem& system = context.system;
  system.PlaySystemSound(TSystemSoundKind::Decision);
  system.FadeOutMusic(800);
  // The scene leaves after the fade has begun, so its exit happens while the music is fading.
  leave();
  // At the 60 frames a second the main form sets, these 48 frames last the 800 ms of the fade. The
  // music is already silent when it is stopped, and the 16 frames after that add a short quiet
  // pause.
  for (int i = 0; i < 48; ++i) context.draw.WaitFrame();
  system.StopMusic();
  for (int i = 0; i < 16; ++i) context.draw.WaitFrame();
}

TWindowContext WindowContextOf(TGameContext& context, TWindowServices& services) {
  return {context.draw.Screen(), context.input, context.system.Graphic(), services};
}

void FillBackground(TGameContext& context) {
  const TVesperPaletteEntry color = context.system.Graphic().BackgroundColor();
  context.draw.Screen().FillRect({0, 0, TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight}, color.red,
                                 color.green, color.blue);
}
