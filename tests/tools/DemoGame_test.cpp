// The demo game as make-demo writes it: the same bytes on every run, every project file
// readable by our readers and by the dump command, every asset it names present, and a
// new game that starts on solid ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "graphics/ImageLoader.h"
#include "support/RunPlayer.h"
#include "tools/demo_chipset.h"
#include "tools/demo_game.h"

namespace fs = std::filesystem;

namespace {

// Snapshots a folder: every regular file by its '/'-separated relative path, with its contents as
// a byte string, so two snapshots compare with ==.
std::map<std::string, std::string> Folder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), dir).generic_string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

struct Game {
  TLctDataBase db;
  TLcfMapTree tree;
  std::map<int32_t, TLcfMap> maps;
};

// Loaded once per process and shared by every test: the database, the map tree, and one TLcfMap
// per tree entry of kind mtMap, keyed by that entry's Index; other tree entries get no map.
const Game& LoadedGame() {
  static const auto game = [] {
    auto loaded = std::make_unique<Game>();
    loaded->db.Load(DemoGame());
    loaded->tree.Load(DemoGame());
    for (const auto& entry : loaded->tree.Items())
      if (static_cast<const TLcfMapTreeItem&>(*entry).Kind == mtMap)
        loaded->maps[entry->Index].LoadMap(DemoGame(), entry->Index);
    return loaded;
  }();
  return *game;
}

using AssetSet = std::set<std::pair<std::string, std::string>>;  // folder, name

// Empty names and kSilenceName are skipped; the set keeps one copy of a name that several records
// share.
void AddAsset(AssetSet& assets, const TAssetFolder& folder, const std::string& name) {
  if (!name.empty() && name != kSilenceName) assets.insert({std::string(folder.name), name});
}

void AddScriptAssets(AssetSet& assets, const TLcfEventScriptList& script) {
  // Script lines whose command code is in this table name an asset in their Text; every other code
  // is ignored.
  static const std::map<int32_t, TAssetFolder> kFolderByCode = {
      {10130, kFaceSetFolder}, {11510, kMusicFolder}, {11550, kSoundFolder}, {11110, kPictureFolder}};
  for (const auto& line : script.Lines())
    if (const auto found = kFolderByCode.find(line.Code); found != kFolderByCode.end()) AddAsset(assets, found->second, line.Text);
}

// Walks every database table that names a file: hero sprites and faces, skill and animation
// sounds, monster, tile-set, battler pose and weapon sheets, backdrops, the System record's
// vehicle sprites, pictures, music and sounds, and the scripts of common events and troop pages.
void AddDataBaseAssets(AssetSet& assets, const TLctDataBase& db) {
  for (const auto& hero : db.Heroes.Items()) {
    const auto& h = static_cast<const TLcfPlayerItem&>(*hero);
    AddAsset(assets, kCharSetFolder, h.SpriteFile);
    AddAsset(assets, kFaceSetFolder, h.FaceFile);
  }
  for (const auto& skill : db.Skills.Items()) AddAsset(assets, kSoundFolder, static_cast<const TLcfSkillItem&>(*skill).SoundEffect.Name);
  for (const auto& monster : db.Monsters.Items()) AddAsset(assets, kMonsterFolder, static_cast<const TLcfMonsterItem&>(*monster).GraphicFile);
  for (const auto& ground : db.Terrain.Items()) AddAsset(assets, kBackdropFolder, static_cast<const TLcfGroundItem&>(*ground).BackdropFile);
  for (const auto& item : db.BattleAnimations.Items()) {
    const auto& animation = static_cast<const TLcfAnimationItem&>(*item);
    AddAsset(assets, kBattleFolder, animation.SheetFile);
    for (const auto& timing : animation.Timings.Items())
      AddAsset(assets, kSoundFolder, static_cast<const TLcfAnimationTimingItem&>(*timing).Sound.Name);
  }
  for (const auto& set : db.TileSets.Items()) AddAsset(assets, kChipSetFolder, static_cast<const TLcfChipSetItem&>(*set).SheetFile);
  for (const auto& item : db.BattlerAnimationSets.Items()) {
    const auto& set = static_cast<const TLcfAnimation2Item&>(*item);
    for (const auto& pose : set.Poses.Items()) AddAsset(assets, kBattleCharSetFolder, static_cast<const TLcfBattleMyCharacterItem&>(*pose).SheetFile);
    for (const auto& weapon : set.Weapons.Items()) AddAsset(assets, kBattleWeaponFolder, static_cast<const TLcfCBAWeaponItem&>(*weapon).SheetFile);
  }
  const auto& s = db.System;
  for (const auto* name : {&s.BoatSpriteFile, &s.ShipSpriteFile, &s.AirshipSpriteFile}) AddAsset(assets, kCharSetFolder, *name);
  AddAsset(assets, kTitleFolder, s.TitleFile);
  AddAsset(assets, kGameOverFolder, s.GameOverFile);
  AddAsset(assets, kSystemFolder, s.SystemFile);
  AddAsset(assets, kSystem2Folder, s.System2File);
  AddAsset(assets, kFrameFolder, s.FrameFile);
  AddAsset(assets, kBackdropFolder, s.TestBackdrop);
  for (const auto* music : {&s.TitleMusic, &s.BattleMusic, &s.VictoryMusic, &s.InnMusic, &s.BoatMusic, &s.ShipMusic,
                            &s.AirshipMusic, &s.GameOverMusic})
    AddAsset(assets, kMusicFolder, music->Name);
  for (const auto* sound : {&s.CursorSound, &s.DecisionSound, &s.CancelSound, &s.BuzzerSound, &s.BattleStartSound,
                            &s.EscapeSound, &s.MonsterAttackSound, &s.MonsterDamageSound, &s.HeroDamageSound,
                            &s.EvadeSound, &s.MonsterDefeatSound, &s.ItemSound})
    AddAsset(assets, kSoundFolder, sound->Name);
  for (const auto& event : db.CommonEvents.Items()) AddScriptAssets(assets, static_cast<const TLcfCommonEventItem&>(*event).Script);
  for (const auto& troop : db.MonsterGroups.Items())
    for (const auto& page : static_cast<const TLcfMonGroupItem&>(*troop).Pages.Items())
      AddScriptAssets(assets, static_cast<const TLcfBattleEventPageItem&>(*page).Script);
}

void AddMapAssets(AssetSet& assets, const Game& game) {
  // Every tree entry contributes its music and backdrop, not only map entries, while panoramas and
  // event pages come from the loaded maps alone.
  for (const auto& entry : game.tree.Items()) {
    const auto& item = static_cast<const TLcfMapTreeItem&>(*entry);
    AddAsset(assets, kMusicFolder, item.Music.Name);
    AddAsset(assets, kBackdropFolder, item.BackdropFile);
  }
  for (const auto& [id, map] : game.maps) {
    AddAsset(assets, kPanoramaFolder, map.PanoramaFile);
    for (const auto& event : map.Events.Items())
      for (const auto& page : static_cast<const TLcfEventItem&>(*event).Pages.Items()) {
        const auto& p = static_cast<const TLcfEventPageItem&>(*page);
        AddAsset(assets, kCharSetFolder, p.GraphicName);
        AddScriptAssets(assets, p.Script);
      }
  }
}

// Maps a lower-layer tile id to its index in LowerFlags: 2500 gives 2, 3120 gives 120 / 50 + 3 =
// 5, 4230 gives 230 / 50 + 6 = 10, and ids from 5000 on count one each from 18, so 5010 gives 28.
int32_t LowerKind(int32_t tile) {
  if (tile < 3000) return tile / 1000;
  if (tile < 4000) return (tile - 3000) / 50 + 3;
  if (tile < 5000) return (tile - 4000) / 50 + 6;
  return tile - 4982;
}

}  // namespace

// Runs the real tool twice into two fresh folders and compares the complete trees, paths and
// bytes, so any run-to-run variation in any file fails the test.
TEST(DemoGame, MakingItTwiceGivesTheSameBytes) {
  const fs::path first = FreshFolder("demo_first") / "Demo", second = FreshFolder("demo_second") / "Demo";
  ASSERT_EQ(RunProgram(ToolPath(), "make-demo '" + first.string() + "'").exitCode, 0);
  ASSERT_EQ(RunProgram(ToolPath(), "make-demo '" + second.string() + "'").exitCode, 0);
  const auto a = Folder(first), b = Folder(second);
  // Requiring the database, the map tree and the first map keeps two empty outputs from passing as
  // equal.
  EXPECT_TRUE(a.count("Yarrow.ldb") && a.count("Yarrow.lmt") && a.count("Map0001.lmu"));
  EXPECT_TRUE(a == b);
}

TEST(DemoGame, EveryProjectFileLoadsAndDumps) {
  const Game& game = LoadedGame();
  EXPECT_EQ(game.db.Heroes.Count(), 4);
  EXPECT_EQ(game.db.Monsters.Count(), 6);
  EXPECT_EQ(game.db.BattleAnimations.Count(), 6);
  EXPECT_EQ(game.db.Terms.Term(tmNewGame), "New Game");
  // Eight maps, each with at least one event; their file names join the database and tree files in
  // the dump list.
  ASSERT_EQ(game.maps.size(), 8u);
  std::vector<std::string> files{"Yarrow.ldb", "Yarrow.lmt"};
  for (const auto& [id, map] : game.maps) {
    EXPECT_GT(map.Events.Count(), 0) << MapFileName(id);
    files.push_back(MapFileName(id));
  }
  for (const auto& file : files) {
    const ProgramResult dumped = RunProgram(ToolPath(), "dump '" + (DemoGame() / file).string() + "'");
    EXPECT_EQ(dumped.exitCode, 0) << file << ": " << dumped.err;
    // Besides a zero exit, the dump output must contain the quoted key magic.
    EXPECT_NE(dumped.out.find("\"magic\""), std::string::npos) << file;
  }
}

TEST(DemoGame, EveryNamedAssetIsInTheFolder) {
  AssetSet assets;
  AddDataBaseAssets(assets, LoadedGame().db);
  AddMapAssets(assets, LoadedGame());
  // The lower bound stops the check from passing with nothing to check if the collectors stop
  // finding names.
  EXPECT_GT(assets.size(), 40u);
  TAssetFinder finder(DemoGame().string());
  for (const auto& entry : assets) {
    // Named members, not a structured binding: older compilers cannot capture those.
    const auto& folder = entry.first;
    const auto& name = entry.second;
    // The set stores folder names as text, so the TAssetFolder is looked up again by name in
    // kAssetFolders before FindAsset can resolve the file.
    const auto found =
        std::find_if(kAssetFolders.begin(), kAssetFolders.end(), [&](const TAssetFolder& f) { return f.name == folder; });
    ASSERT_NE(found, kAssetFolders.end());
    const std::string path = finder.FindAsset(*found, name);
    EXPECT_TRUE(fs::is_regular_file(path)) << folder << "/" << name;
  }
}

// Monsters stand at their troop's own places; each picture (centred there) stays on the
// screen above the windows and left of x 232, where a front-row hero's picture begins
// with the default grid (and, mirrored, right of a back attack's heroes).
TEST(DemoGame, EveryTroopStandsClearOfTheHeroes) {
  // Worked example: a member at X 100 with a 64-pixel-wide picture spans 68 to 132, inside 0 and
  // below 232; one at Y 120 with a 96-pixel-high picture spans 72 to 168 and fails the 160 limit.
  constexpr int32_t kHeroesLeftEdge = 232, kWindowsTop = 160;
  const Game& game = LoadedGame();
  TAssetFinder finder(DemoGame().string());
  for (const auto& troopItem : game.db.MonsterGroups.Items()) {
    const auto& troop = static_cast<const TLcfMonGroupItem&>(*troopItem);
    for (const auto& memberItem : troop.Members.Items()) {
      const auto& member = static_cast<const TLcfMonGroupMonsterItem&>(*memberItem);
      const TLcfMonsterItem& monster = game.db.Monsters.ById(member.MonsterId);
      const TVesperImage picture = LoadPictureFile(finder.FindAsset(kMonsterFolder, monster.GraphicFile));
      SCOPED_TRACE(troop.Name + ": " + monster.Name);
      EXPECT_EQ(troop.AutoAlign, 0);
      EXPECT_GE(member.X - picture.width / 2, 0);
      EXPECT_LT(member.X + picture.width / 2, kHeroesLeftEdge);
      EXPECT_GE(member.Y - picture.height / 2, 0);
      EXPECT_LE(member.Y + picture.height / 2, kWindowsTop);
    }
  }
}

TEST(DemoGame, NewGameStartsOnAPassableTile) {
  const Game& game = LoadedGame();
  // The start place comes from the map tree, and its map must be one of the loaded ones before its
  // layers are read.
  const TMapPlace start = game.tree.NewGamePlace();
  ASSERT_TRUE(game.maps.count(start.MapId));
  const TLcfMap& map = game.maps.at(start.MapId);
  const auto& tileSet = game.db.TileSets.ById(map.ChipSetId);
  const int32_t lower = map.LowerLayer.TileAt(start.X, start.Y);
  const int32_t upper = map.UpperLayer.TileAt(start.X, start.Y);
  ASSERT_GE(lower, 0);
  // The lower tile's flags need all four low bits set, while the upper tile's need at least one;
  // the upper id minus kUpperBaseTile indexes UpperFlags.
  EXPECT_EQ(tileSet.LowerFlags[static_cast<size_t>(LowerKind(lower))] & 0x0F, 0x0F);
  EXPECT_NE(tileSet.UpperFlags[static_cast<size_t>(upper - kUpperBaseTile)] & 0x0F, 0);
}

// The busiest map, for measuring the field: fifty wanderers of mixed paces and looks,
// each on open ground, under a map whose upper layer also covers the walkers.
TEST(DemoGame, MarketSquareHoldsACrowdOfWanderers) {
  const Game& game = LoadedGame();
  constexpr int32_t kMarket = 6;
  ASSERT_TRUE(game.maps.count(kMarket));
  for (const auto& entry : game.tree.Items()) {
    if (entry->Index == kMarket) {
      EXPECT_EQ(static_cast<const TLcfMapTreeItem&>(*entry).ParentId, 2);  // in the town
    }
  }
  const TLcfMap& map = game.maps.at(kMarket);
  const auto& tileSet = game.db.TileSets.ById(map.ChipSetId);
  auto upperFlags = [&](int32_t x, int32_t y) {
    return tileSet.UpperFlags[static_cast<size_t>(map.UpperLayer.TileAt(x, y) - kUpperBaseTile)];
  };
  std::vector<const TLcfEventItem*> crowd;
  for (const auto& item : map.Events.Items()) {
    const auto& event = static_cast<const TLcfEventItem&>(*item);
    if (event.Name.starts_with("Townsfolk")) crowd.push_back(&event);
  }
  ASSERT_EQ(crowd.size(), 50u);
  std::set<int32_t> speeds, frequencies;
  std::set<std::pair<std::string, int32_t>> looks;
  std::set<std::pair<int32_t, int32_t>> places;
  for (const TLcfEventItem* walker : crowd) {
    const auto& event = *walker;
    // Only each walker's first page is checked: it must have MoveType 1, and the walker must stand
    // where the lower flags have all four low bits set and the upper flags at least one.
    const auto& page = static_cast<const TLcfEventPageItem&>(*event.Pages.Items().front());
    EXPECT_EQ(page.MoveType, 1) << event.Name;
    EXPECT_EQ(tileSet.LowerFlags[static_cast<size_t>(LowerKind(map.LowerLayer.TileAt(event.X, event.Y)))] & 0x0F, 0x0F)
        << event.Name;
    EXPECT_NE(upperFlags(event.X, event.Y) & 0x0F, 0) << event.Name;
    speeds.insert(page.MoveSpeed);
    frequencies.insert(page.MoveFrequency);
    looks.insert({page.GraphicName, page.GraphicIndex});
    places.insert({event.X, event.Y});
  }
  // Fifty distinct places mean no two walkers share a tile; the other sets require variety in
  // speed, frequency and sprite-and-index pairs.
  EXPECT_EQ(places.size(), 50u);
  EXPECT_GE(speeds.size(), 3u);
  EXPECT_GE(frequencies.size(), 3u);
  EXPECT_GE(looks.size(), 10u);
  int32_t coveringTiles = 0;  // upper tiles drawn above the walkers: roofs, awnings, crowns
  for (int32_t y = 0; y < map.Height; ++y)
    for (int32_t x = 0; x < map.Width; ++x) coveringTiles += map.UpperLayer.TileAt(x, y) > kUpperBaseTile && (upperFlags(x, y) & 0x10);
  EXPECT_GT(coveringTiles, 40);
}

// The hollow is laid out afresh on every visit; whatever the dice say, the way out must
// be reachable on foot from where the stairs put the party.
TEST(DemoGame, EveryLayoutOfTheHollowLeadsToTheWayOut) {
  const Game& game = LoadedGame();
  using namespace demo::game;
  const TLcfMap& file = game.maps.at(kHollow);
  ASSERT_TRUE(file.GenerateOnLoad);
  const TLcfEventItem* exit = nullptr;
  for (const auto& item : file.Events.Items())
    if (item->Name == "Way Out") exit = static_cast<const TLcfEventItem*>(item.get());
  ASSERT_NE(exit, nullptr);
  const int32_t arrivalX = kHollowArrivalX, arrivalY = kHollowArrivalY;
  // Twenty fixed seeds keep the layouts repeatable; the map is reloaded from its file for every
  // seed so each generation starts from the same contents.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TLcfMap map;
    map.LoadMap(DemoGame(), kHollow);
    std::mt19937 dice(seed);
    map.GenerateLayout(game.tree.StartPosition, arrivalX, arrivalY, kNoBlendingKinds,
                       [&dice](int32_t n) { return static_cast<int32_t>(dice() % static_cast<uint32_t>(n)); });
    // Any tile other than the cave wall counts as walkable for this search.
    auto open = [&map](int32_t x, int32_t y) { return map.LowerLayer.TileAt(x, y) != demo::tiles::kCaveWall; };
    std::set<std::pair<int32_t, int32_t>> seen{{arrivalX, arrivalY}};
    std::vector<std::pair<int32_t, int32_t>> todo{{arrivalX, arrivalY}};
    ASSERT_TRUE(open(arrivalX, arrivalY)) << seed;
    // Depth-first flood fill over four neighbours from the arrival point; seen.insert reports
    // whether a tile is new, so each open tile is queued at most once and the search ends.
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const std::pair next{x + dx, y + dy};
        if (next.first < 0 || next.second < 0 || next.first >= map.Width || next.second >= map.Height) continue;
        if (open(next.first, next.second) && seen.insert(next).second) todo.push_back(next);
      }
    }
    // The exit event's own tile must be among those reached.
    EXPECT_TRUE(seen.count({exit->X, exit->Y})) << "seed " << seed;
  }
}

// The market's grocer and armourer open shops whose goods the database holds.
TEST(DemoGame, MarketSquareHasAnItemShopAndAnArmsShop) {
  const Game& game = LoadedGame();
  // Map 6 is the market; only the first page of each event is scanned.
  const TLcfMap& map = game.maps.at(6);
  std::map<std::string, std::vector<int32_t>> shops;
  for (const auto& item : map.Events.Items()) {
    const auto& event = static_cast<const TLcfEventItem&>(*item);
    const auto& page = static_cast<const TLcfEventPageItem&>(*event.Pages.Items().front());
    for (const TLcfEventScriptLine& line : page.Script.Lines()) {
      // Parameters from index 4 on of each line with code 10720 are taken as goods ids, gathered
      // under the event's name; two events with the same name would merge into one entry.
      if (line.Code != 10720) continue;
      for (int32_t k = 4; k < line.ParamCount(); ++k) shops[event.Name].push_back(line.Param(k));
    }
  }
  // Exactly two events must hold such lines, and every id they list must resolve through
  // db.Items.Find.
  ASSERT_EQ(shops.size(), 2u);
  for (const auto& [name, goods] : shops) {
    EXPECT_FALSE(goods.empty()) << name;
    for (const int32_t id : goods) EXPECT_NE(game.db.Items.Find(id), nullptr) << name << " sells " << id;
  }
}
