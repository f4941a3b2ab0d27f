#pragma once
// A running game made from a game folder, the one way it is made: the database, the map
// tree, the system graphic, the save data with every record plugged, the runtime state,
// the random source and the scenes, wired to each other. The player, the save dump, the
// benchmarks, the fuzzers and the tests all build this, so they cannot drift apart.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_System.h"
#include "state/GameContext.h"
#include "state/LcfScene.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"
#include "state/SaveData.h"

class TAssetFinder;
class TLcfBattleScene;
class TLcfFieldScene;
class TLcfSaveFileScene;
class TPlayState;
class TMultiInput;
class TVesperDraw;
namespace platform {
class GlyphRenderer;
}

// What the game is made over; every reference must outlive the assembly.
struct TGameAssemblyLinks {
  TVesperDraw& draw;
  TMultiInput& input;
  TAssetFinder& assets;
  platform::GlyphRenderer& glyphs;
  std::string gameFolder;  // with a trailing separator
  TSaveFolder saveFolder;
  std::function<double()> saveClock;  // the time saves are stamped with; empty: now
  std::function<void()> resync;       // re-times the frame schedule after something slow
  bool loadPictures = true;           // without: no system graphic or faces are loaded
};

// How the scenes behave in this run.
struct TSceneFlags {
  bool testPlay = false;
  bool testCard = false;  // the title's stand-in that runs every screen transition
  bool showLogo = true;
  bool showTitle = true;
  std::function<bool()> endScriptKeyHeld;  // F10 as the keyboard has it, for test play
  std::function<bool()> debugKeyHeld;      // F9 likewise
  // Where the field tells, once, that a frame's work limit cut a script short (test
  // play and --verbose); empty: nowhere.
  std::function<void(const std::string&)> reportScriptLimit;
  // Only read and write saves, never load their maps (looking into a save file).
  bool recordsOnly = false;
};

class TGameAssembly {
 public:
  explicit TGameAssembly(const TGameAssemblyLinks& links);
  ~TGameAssembly();
  TGameAssembly(const TGameAssembly&) = delete;
  TGameAssembly& operator=(const TGameAssembly&) = delete;

  // Reads the map tree and the database; a missing one is "Cannot open file".
  void LoadProject();
  // Makes every scene, wires them to each other and plugs the field's records.
  void MakeScenes(const TSceneFlags& flags);
  bool HasScenes() const { return field_ != nullptr; }

  TLcfScene& Scene(int index) { return *scenes_.at(index); }
  // The game being played, which every playing scene shares.
  TPlayState& Play() { return *play_; }
  TLcfFieldScene& Field() { return *field_; }
  TLcfSaveFileScene& SaveFile() { return *saveFile_; }
  TLcfBattleScene& Battle() { return *battle_; }

  TGameAssemblyLinks links;
  TRandom random{0};
  TLctDataBase dataBase;
  TLcfMapTree mapTree;
  TLcfSystemGraphic graphic;
  TLcfgSaveData saveData;
  TLcfgSystem& system;
  TGameContext context;

 private:
  void MakeSaveFileScene();
  void MakeMenuScene();
  void MakeShopScene();
  void MakeNameScene();
  void MakeBattleScene();
  void MakeTitleScene(const TSceneFlags& flags);

  // Made before the scenes and gone after them: every scene that plays holds on to it.
  std::unique_ptr<TPlayState> play_;
  std::array<std::unique_ptr<TLcfScene>, kSceneCount> scenes_;
  TLcfFieldScene* field_ = nullptr;
  TLcfSaveFileScene* saveFile_ = nullptr;
  TLcfBattleScene* battle_ = nullptr;
  bool showLogo_ = true;  // cleared once the logo has been shown this run
};
