#pragma once
// The runtime system state, the audio front and the scenes as the interpreter's system,
// audio, screen and scene-call commands reach them from the field.

#include <functional>
#include <vector>

#include "interpreter/LGD_Scripter.h"

struct TGameContext;
class TAssetFinder;
class TLcfScene;

class TFieldSystemCommands : public TScripterSystem {
 public:
  // Both must outlive the object.
  TFieldSystemCommands(TGameContext& context, TAssetFinder& assets);

  void SetSystemMusic(int32_t slot, const TLcfMusic& music) override;
  void SetSystemSound(int32_t slot, const TLcfSound& sound) override;
  void SetSystemGraphic(const std::string& name, int32_t tile, int32_t font) override;
  void SetTransition(int32_t which, uint8_t type) override;
  void PlayMusic(const TLcfMusic& music) override;
  void FadeOutMusic(int32_t milliseconds) override;
  void MemoriseMusic() override;
  void PlayMemorisedMusic() override;
  void PlaySound(const TLcfSound& sound) override;
  void StopSounds() override;
  void PlaySystemSound(int32_t slot) override;
  TBattleBackground BattleBackground() const override;
  void PlayMovie(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height) override;
  void EraseScreen(std::optional<uint8_t> type) override;
  void ShowScreen(std::optional<uint8_t> type) override;
  void OpenSaveScreen() override;
  void Rest() override;
  void OpenNameInput(int32_t heroId, int32_t page, bool showCurrentName) override;
  void OpenShop(int32_t kind, int32_t messageSet, std::vector<int32_t> goods, uint8_t* outcome) override;
  void OpenMainMenu() override;
  void StartBattle(const TBattleSetup& setup) override { startBattle(setup); }
  void SetSavingAllowed(bool allowed) override;
  void SetMenuAllowed(bool allowed) override;
  void SetTeleportAllowed(bool allowed) override;
  void SetEscapeAllowed(bool allowed) override;
  void GameOver() override;
  void ReturnToTitle() override;
  int32_t SaveCount() const override;
  int32_t MusicPosition() const override;

  // Sets the save scene to saving; empty: only the scene index changes.
  std::function<void()> prepareSaveScreen;
  // The field's inn rest; gives the name scene its hero and options.
  std::function<void()> rest = [] {};
  std::function<void(const TBattleSetup& setup)> startBattle = [](const TBattleSetup&) {};
  std::function<void(int32_t heroId, int32_t page, bool showCurrentName)> prepareNameInput = [](int32_t, int32_t, bool) {};
  // Hands the shop its kind, message set, goods and outcome; empty: no shop opens.
  std::function<void(int32_t kind, int32_t messageSet, std::vector<int32_t> goods, uint8_t* outcome)> prepareShop;
  // The scenes that erase, show and fade out the screen for a game over: the battle's
  // while a battle is on, the map screen's otherwise; with neither, nothing is erased.
  TLcfScene* fieldScene = nullptr;
  TLcfScene* battleScene = nullptr;

 private:
  TLcfScene* SceneOnScreen();
  TGameContext& context_;
  TAssetFinder& assets_;
};
