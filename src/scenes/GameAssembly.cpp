/*
 * Builds a running game from a game folder and wires its scenes to each other. The constructor
 * ties the save data, the system and the shared context to members declared before them.
 * LoadProject reads the map tree and the database. MakeScenes creates the shared play state first,
 * then the field scene, then the other scenes, which reach one another through callbacks that
 * capture this assembly or a scene it owns. The scenes live in scenes_ by index, and field_,
 * saveFile_ and battle_ point into that array, so they stay valid as long as the assembly does.
 */
#include "scenes/GameAssembly.h"

#include <filesystem>

#include "assets/AssetFinder.h"
#include "platform/Error.h"
#include "world/LGD_Event.h"
#include "scenes/LS_Battle.h"
#include "scenes/LS_Debug.h"
#include "scenes/LS_Field.h"
#include "scenes/LS_Name.h"
#include "scenes/LS_Menu.h"
#include "scenes/LS_Shop.h"
#include "scenes/LS_SaveFile.h"
#include "scenes/LS_Title.h"
#include "scenes/PlaceholderScenes.h"
#include "scenes/PlayState.h"

namespace fs = std::filesystem;

namespace {

// LoadProject looks up both project files through the asset finder by these names and requires
// each one to be a regular file.
constexpr const char* kMapTreeFile = "Yarrow.lmt";
constexpr const char* kDataBaseFile = "Yarrow.ldb";

}  // namespace

// Members are built in declaration order, and random, dataBase, mapTree and graphic are declared
// before saveData and context, so the references handed over point at constructed objects. system
// is taken from saveData, so saveData must be built first.
TGameAssembly::TGameAssembly(const TGameAssemblyLinks& links)
    : links(links),
      graphic(links.assets, links.glyphs),
      saveData(TLcfgSaveDataServices{
          TLcfgSystemServices{dataBase, links.assets, graphic, links.resync, links.loadPictures}, mapTree,
          links.saveFolder, links.saveClock}),
      system(saveData.System()),
      context{links.draw, links.input, random, system, dataBase, mapTree, saveData} {}

TGameAssembly::~TGameAssembly() = default;

void TGameAssembly::LoadProject() {
  // Both files are checked before either is read, so a missing database also leaves the map tree
  // unloaded. The error_code overload makes a file-system failure count as a missing file rather
  // than throw filesystem_error.
  for (const char* name : {kMapTreeFile, kDataBaseFile}) {
    std::error_code error;
    if (!fs::is_regular_file(links.assets.FindGameFile(name), error)) {
      // The message joins the game folder and the file name; it does not use the path the finder
      // resolved.
      throw EGameError("Cannot open file \"" + links.gameFolder + name + "\".");
    }
  }
  mapTree.LoadFromFile(links.assets.FindGameFile(kMapTreeFile));
  dataBase.LoadFromFile(links.assets.FindGameFile(kDataBaseFile));
}

void TGameAssembly::MakeScenes(const TSceneFlags& flags) {
  showLogo_ = flags.showLogo;
  // The play state is made first because every scene built below takes a reference to it.
  play_ = std::make_unique<TPlayState>(context, links.assets, links.gameFolder);
  TPlayState& play = *play_;
  play.testPlay = flags.testPlay;
  play.Messages().testPlay = flags.testPlay;
  // The two key callbacks are copied only when they are set, so an empty one leaves the play
  // state's own callback in place; reportScriptLimit is copied even when empty.
  if (flags.endScriptKeyHeld) play.endScriptKeyHeld = flags.endScriptKeyHeld;
  if (flags.debugKeyHeld) play.debugKeyHeld = flags.debugKeyHeld;
  play.reportScriptLimit = flags.reportScriptLimit;
  auto field = std::make_unique<TLcfFieldScene>(context, play);
  // field_ is taken before the scene moves into scenes_. The save-file, menu, battle and title
  // scenes all use it.
  field_ = field.get();
  // For a recordsOnly run the second argument is false.
  field_->PlugInto(saveData, !flags.recordsOnly);
  scenes_[kSceneField] = std::move(field);
  // MakeBattleScene has to run before the runDebugScene assignment below, which dereferences
  // battle_ at once.
  MakeSaveFileScene();
  MakeMenuScene();
  MakeShopScene();
  MakeNameScene();
  MakeBattleScene();
  MakeTitleScene(flags);
  scenes_[kSceneGameOver] = std::make_unique<TLcfGameOverScene>(context, TGameOverLinks{dataBase, links.assets});
  // The editor goes back to the battle while a troop is fighting.
  scenes_[kSceneDebug] = std::make_unique<TLcfDebugScene>(
      context, TDebugLinks{dataBase, [this] { return battle_->Troop().Count() > 0 && battle_->Started(); },
                           [this] { TLcfgEvent(play_->World().Map()).RefreshPages(); }});
  // Runs the debug scene nested inside a battle frame. The scene index is switched to the debug
  // scene, and its updates loop until something sets another index; then the battle frame that
  // called this carries on.
  battle_->runDebugScene = [this] {
    TLcfScene& debug = *scenes_[kSceneDebug];
    system.SceneIndex = kSceneDebug;
    debug.RunNestedFramesUntil([&debug] { debug.Update(); }, [this] { return system.SceneIndex != kSceneDebug; });
  };
}

void TGameAssembly::MakeSaveFileScene() {
  auto scene = std::make_unique<TLcfSaveFileScene>(context, TSaveFileLinks{dataBase, links.assets, saveData, *field_});
  saveFile_ = scene.get();
  // The field's save command opens the save screen with false, while the menu's opens it with
  // true.
  play_->SystemCommands().prepareSaveScreen = [this] { saveFile_->OpenForSaving(false); };
  scenes_[kSceneSaveFile] = std::move(scene);
}

void TGameAssembly::MakeMenuScene() {
  TPlayState& play = *play_;
  TLcfFieldScene& field = *field_;
  TMenuLinks menuLinks{dataBase,
                       play.PartyInfo(),
                       play.Heroes(),
                       play.Teleports(),
                       [this] { saveFile_->OpenForSaving(true); },
                       [this] { saveFile_->FromMenu = false; },
                       [&play] { TLcfgEvent(play.World().Map()).RefreshPages(); },
                       [&play] { play.World().Party().RefreshGraphic(); },
                       [&field](const TLcfgTeleportItem& place) { field.GoFromMenu(place); },
                       [this](int32_t mapId) {
                         // An unknown map id gives an empty name rather than a failure.
                         const TLcfMapTreeItem* map = mapTree.Find(mapId);
                         return map ? map->Name : std::string();
                       }};
  scenes_[kSceneMenu] = std::make_unique<TLcfMenuScene>(context, menuLinks);
}

void TGameAssembly::MakeNameScene() {
  TLcfgPlayer& heroes = play_->Heroes();
  auto scene = std::make_unique<TLcfNameScene>(
      context, TNameLinks{dataBase, links.assets,
                          [&heroes](int32_t heroId) {
                            const TLcfgPlayerItem& hero = heroes.Hero(heroId);
                            const THeroFace face = hero.GetFace();
                            return TNameHero{hero.GetName(), face.file, face.index};
                          },
                          [&heroes](int32_t heroId, const std::string& name) { heroes.Hero(heroId).SetName(name); },
                          links.loadPictures});
  TLcfNameScene& name = *scene;
  // This command only stores the hero, the page and whether to show the current name, and the name
  // scene reads them when it runs. The captured scene is owned by scenes_, so the reference lasts
  // as long as the assembly.
  play_->SystemCommands().prepareNameInput = [&name](int32_t heroId, int32_t page, bool showCurrentName) {
    name.HeroId = heroId;
    name.Page = page;
    name.ShowCurrentName = showCurrentName;
  };
  scenes_[kSceneName] = std::move(scene);
}

void TGameAssembly::MakeBattleScene() {
  TLcfFieldScene& field = *field_;
  auto scene = std::make_unique<TLcfBattleScene>(
      context, TBattleLinks{dataBase, links.assets, *play_, links.loadPictures, [&field] { field.ReturningFromBattle = true; }});
  battle_ = scene.get();
  // A battle request from the field only copies its setup. The battle reads Setup when its first
  // Update starts it.
  field_->prepareBattle = [this](const TBattleSetup& setup) { battle_->Setup = setup; };
  scenes_[kSceneBattle] = std::move(scene);
}

void TGameAssembly::MakeShopScene() {
  TPlayState& play = *play_;
  auto shop = std::make_unique<TLcfShopScene>(
      context, TShopLinks{dataBase, play.PartyInfo(), play.Heroes(),
                          [&play]() -> TLcfCharSetGraphic& { return play.World().Map().SheetCache(); }});
  TLcfShopScene& scene = *shop;
  // The outcome is kept as a pointer, so the cell it points at must outlive the shop's run; the
  // goods are moved in.
  play.SystemCommands().prepareShop = [&scene](int32_t kind, int32_t messageSet, std::vector<int32_t> goods,
                                                uint8_t* outcome) {
    scene.ShopKind = kind;
    scene.MessageSet = messageSet;
    scene.Goods = std::move(goods);
    scene.Outcome = outcome;
  };
  scenes_[kSceneShop] = std::move(shop);
}

void TGameAssembly::MakeTitleScene(const TSceneFlags& flags) {
  // A test card puts the placeholder scene in place of the title, and that scene needs none of the
  // title's links.
  if (flags.testCard) {
    scenes_[kSceneTitle] = std::make_unique<TPlaceholderTitleScene>(context);
    return;
  }
  TTitleLinks titleLinks{dataBase,
                         links.assets,
                         *field_,
                         [this](int32_t slot) { return saveData.ReadHeader(slot) && saveData.Header().SavedAt > 0; },
                         [this] { saveData.NewGame(); },
                         [this] { saveFile_->OpenForLoading(); },
                         showLogo_,
                         flags.showTitle};
  scenes_[kSceneTitle] = std::make_unique<TLcfTitleScene>(context, titleLinks);
}
