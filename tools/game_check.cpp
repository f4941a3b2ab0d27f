/*
 * Checks a game folder for broken links and reports each problem as a "where: what" line. Run
 * loads the database, the map tree and each map file the tree names, then walks every database
 * record, tree entry and map event. It checks ids against the database tables, asset names against
 * the folders and tile positions against the loaded maps. Script lines are matched against the
 * constant tables below by command code and, where a table row gives one, by a mode parameter, and
 * each script is then checked for blocks that are not properly nested. Maps are all loaded before
 * any check runs, so a teleport in one map can be checked against another map's size.
 */
#include "tools/game_check.h"

#include <algorithm>
#include <map>
#include <memory>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "files/LcfMusic.h"
#include "interpreter/LGD_Scripter.h"

namespace fs = std::filesystem;

namespace {

// --- What scripts refer to ----------------------------------------------------------------

enum class TRef { Hero, Item, Skill, Troop, Monster, Animation, CommonEvent, TileSet, Switch, Variable };

// p[param] of a line of `code` is an id of `kind` when p[whenParam] is whenValue (always
// when whenParam is negative); `andAfter` takes every parameter from `param` on.
struct TParamRef {
  int32_t code;
  int32_t param;
  TRef kind;
  // Negative means the row applies to every line of the code; otherwise p[whenParam] must equal
  // whenValue.
  int32_t whenParam = -1;
  int32_t whenValue = 0;
  // With andAfter set, every parameter from `param` to the line's last one is checked. For
  // example, {10720, 4, Item, -1, 0, true} on a line with 7 parameters checks p4, p5 and p6 as
  // items.
  bool andAfter = false;
};

// The commands that act on one hero, all of them or one held in a variable.
constexpr int32_t kHeroCommands[] = {10410, 10420, 10430, 10440, 10450, 10460, 10470, 10480, 10490, 10500, 1008, 1009};

// Several rows share one code and parameter but differ in whenValue, so the same parameter is read
// as a switch, a variable, an item or a hero depending on the mode in p[whenParam]. A line whose
// mode matches no row has that parameter left unchecked.
std::vector<TParamRef> MakeParamRefs() {
  using enum TRef;
  std::vector<TParamRef> refs = {
      {10210, 1, Switch, 0, 0},      {10210, 1, Switch, 0, 1},      {10210, 2, Switch, 0, 1},
      {10210, 1, Variable, 0, 2},    {10220, 1, Variable, 0, 0},    {10220, 1, Variable, 0, 1},
      {10220, 2, Variable, 0, 1},    {10220, 1, Variable, 0, 2},    {10220, 5, Variable, 4, 1},
      {10220, 5, Variable, 4, 2},    {10220, 5, Item, 4, 4},        {10220, 5, Hero, 4, 5},
      {10230, 2, Variable, 1, 1},    {10310, 2, Variable, 1, 1},    {10320, 2, Item, 1, 0},
      {10320, 2, Variable, 1, 1},    {10320, 4, Variable, 3, 1},    {10330, 2, Hero, 1, 0},
      {10330, 2, Variable, 1, 1},    {10410, 4, Variable, 3, 1},    {10420, 4, Variable, 3, 1},
      {10430, 5, Variable, 4, 1},    {10440, 4, Skill, 3, 0},       {10440, 4, Variable, 3, 1},
      {10460, 4, Variable, 3, 1},    {10470, 4, Variable, 3, 1},    {10500, 7, Variable, 6, 1},
      {10610, 0, Hero},              {10620, 0, Hero},              {10630, 0, Hero},
      {10640, 0, Hero},              {10740, 0, Hero},              {10150, 1, Variable},
      {10710, 1, Troop, 0, 0},       {10710, 1, Variable, 0, 1},    {10720, 4, Item, -1, 0, true},
      {10820, 0, Variable},          {10820, 1, Variable},          {10820, 2, Variable},
      {10830, 0, Variable},          {10830, 1, Variable},          {10830, 2, Variable},
      {10850, 2, Variable, 1, 1},    {10850, 3, Variable, 1, 1},    {10850, 4, Variable, 1, 1},
      {10910, 3, Variable},          {10920, 3, Variable},          {11210, 0, Animation},
      {11710, 0, TileSet},           {11810, 5, Switch, 4, 1},      {11830, 4, Switch, 3, 1},
      {11610, 0, Variable},          {12010, 1, Switch, 0, 0},      {12010, 1, Variable, 0, 1},
      {12010, 1, Item, 0, 4},        {12010, 1, Hero, 0, 5},        {12330, 1, CommonEvent, 0, 0},
      {12330, 1, Variable, 0, 2},    {12330, 2, Variable, 0, 2},    {1005, 0, CommonEvent},
      {13260, 0, Animation},         {13310, 1, Switch, 0, 0},      {13310, 1, Variable, 0, 1},
      {13310, 1, Hero, 0, 2},        {1007, 0, Hero},
  };
  // Each hero command gets two rows: when p0 is 1, p1 is a hero id; when p0 is 2, p1 is a variable
  // id. Any other p0, such as 0 for the whole party, adds no check.
  for (const int32_t code : kHeroCommands) {
    refs.push_back({code, 1, Hero, 0, 1});
    refs.push_back({code, 1, Variable, 0, 2});
  }
  return refs;
}

// A second condition on a reference: the comparison of 12010 and 13310 with a variable
// (p2 = 1 compares with variable p3), the hero tests of 12010 and equipping of 10450.
struct TDoubleConditionRef {
  int32_t code;
  int32_t param;
  TRef kind;
  // Both p[whenA] == valueA and p[whenB] == valueB must hold before p[param] is checked.
  int32_t whenA, valueA, whenB, valueB;
};

// For example, a 12010 line with p0 = 5 and p2 = 4 has p3 checked as a skill, and with p2 = 5 as
// an item. A 10450 line with p2 = 0 reads p4 as an item when p3 is 0 and as a variable when p3 is
// 1.
constexpr TDoubleConditionRef kDoubleConditionRefs[] = {
    {12010, 3, TRef::Variable, 0, 1, 2, 1}, {13310, 3, TRef::Variable, 0, 1, 2, 1},
    {12010, 3, TRef::Skill, 0, 5, 2, 4},    {12010, 3, TRef::Item, 0, 5, 2, 5},
    {10450, 4, TRef::Item, 2, 0, 3, 0},     {10450, 4, TRef::Variable, 2, 0, 3, 1},
};

// Text of a line of `code` names an asset in `folder`; not checked when p[skipParam]
// is above skipAbove (a picture whose name is completed from a variable).
struct TTextAsset {
  int32_t code;
  // Held by reference, so each row points at one of the shared folder objects rather than a copy.
  const TAssetFolder& folder;
  int32_t skipParam = -1;
  // The test is strictly greater: on code 11110, p0 = 50000 is still checked and p0 = 50001 is
  // skipped.
  int32_t skipAbove = 0;
};

// A line's text is checked against the folder only when the line's code has a row here. Code 10710
// also has id rows in the parameter table, so the same line can yield both kinds of finding.
const TTextAsset kTextAssets[] = {
    {10130, kFaceSetFolder},  {10630, kCharSetFolder},   {10640, kFaceSetFolder},      {10650, kCharSetFolder},
    {10660, kMusicFolder},    {10670, kSoundFolder},     {10680, kSystemFolder},       {11110, kPictureFolder, 0, 50000},
    {11510, kMusicFolder},    {11550, kSoundFolder},     {11560, kMovieFolder},        {11720, kPanoramaFolder},
    {13210, kBackdropFolder}, {10710, kBackdropFolder},
};

// Map p[map] with the tile (p[x], p[y]), when p[whenParam] is whenValue.
struct TPlaceRef {
  int32_t code;
  int32_t map, x, y;
  int32_t whenParam = -1;
  int32_t whenValue = 0;
};

// For 10850 the map and tile are read from p2 to p4 only when p1 is 0. When p1 is 1 the parameter
// table checks those same three slots as variable ids instead.
constexpr TPlaceRef kPlaceRefs[] = {
    {10810, 0, 1, 2}, {10850, 2, 3, 4, 1, 0}, {11810, 1, 2, 3, 0, 0}, {11830, 0, 1, 2},
};

constexpr int32_t kSetMoveRoute = 11330;
// A move route line keeps its route bytes from parameter 4 onward; the parameters before that are
// not part of the route.
constexpr int32_t kFirstRouteParam = 4;
constexpr int32_t kLoop = 12210;
constexpr int32_t kLoopBreak = 12220;

// A block of a script: its opening line, the lines at its indent that start its
// further branches, and its closing line. An optional one (battle, shop, inn) has
// branches only when the line after it is one.
struct TBlockKind {
  const char* name;
  int32_t opener;
  std::vector<int32_t> branches;
  int32_t closer;
  // Optional kinds are pushed as open blocks only when branch lines follow; see Blocks.
  bool optional;
};

// Opener, branch and closer codes are looked up by linear search, and the first kind that lists a
// code wins.
const TBlockKind kBlockKinds[] = {
    {"conditional branch", 12010, {22010}, 22011, false},
    {"loop", kLoop, {}, 22210, false},
    {"choice", 10140, {20140}, 20141, false},
    {"battle", 10710, {20710, 20711, 20712}, 20713, true},
    {"shop", 10720, {20720, 20721}, 20722, true},
    {"inn", 10730, {20730, 20731}, 20732, true},
    {"battle branch", 13310, {23310}, 23311, false},
};

// Returns nullptr for a code that opens no block.
const TBlockKind* BlockOpenedBy(int32_t code) {
  for (const auto& kind : kBlockKinds) {
    if (kind.opener == code) return &kind;
  }
  return nullptr;
}

// The block a branch or closing line belongs to.
const TBlockKind* BlockContinuedBy(int32_t code) {
  // A code matches a kind either as its closer or as one of its branch codes. Returns nullptr for
  // an ordinary line.
  for (const auto& kind : kBlockKinds) {
    if (kind.closer == code || std::find(kind.branches.begin(), kind.branches.end(), code) != kind.branches.end()) return &kind;
  }
  return nullptr;
}

// A block whose closing line is no command of the player's: any line the player passes
// over closes it as well, as the player reads blocks by indent alone.
bool ClosesByAnyLine(const TBlockKind& kind) { return FindCommand(kind.closer) == nullptr; }

// An empty name adds nothing; "Town" becomes ` "Town"` with a leading space, ready to append to
// "map 3".
std::string Quoted(const std::string& name) { return name.empty() ? "" : " \"" + name + "\""; }

// Casts each catalogue item unchecked with static_cast, so the caller must name the item type the
// catalogue really holds.
template <class TItem, class TVisit>
void ForEach(const TCatalog& list, TVisit&& visit) {
  for (const auto& item : list.Items()) visit(static_cast<const TItem&>(*item));
}

// Owns everything loaded for one game and the findings gathered while checking it.
class TGameChecker {
 public:
  explicit TGameChecker(const fs::path& game) : game_(game), finder_(game.string()) {}

  // If the database or map tree cannot be read, that single finding is returned and nothing else
  // is checked.
  std::vector<std::string> Run() {
    // findings_ is moved out, so its contents after Run must not be relied on.
    if (!Load()) return std::move(findings_);
    CheckDataBase();
    CheckMapTree();
    // std::map walks the maps in ascending id order, so findings come out map by map in that
    // order.
    for (const auto& [id, map] : maps_) CheckMap(id, *map);
    return std::move(findings_);
  }

 private:
  // Every finding is one string, the location followed by ": " and the problem.
  void Report(const std::string& where, const std::string& what) { findings_.push_back(where + ": " + what); }

  // Resolves the name through the finder; whether the file exists is checked by the callers.
  std::string GameFile(const char* name) { return finder_.FindGameFile(name); }

  // The database, the map tree and every map file the tree names.
  bool Load() {
    try {
      // The database is read first; if it fails, the tree is never opened.
      dataBase_.LoadFromFile(GameFile(kDataBaseFileName));
    } catch (const EGameError& error) {
      Report(kDataBaseFileName, std::string("cannot be read: ") + error.what());
      return false;
    }
    try {
      tree_.LoadFromFile(GameFile(kMapTreeFileName));
    } catch (const EGameError& error) {
      Report(kMapTreeFileName, std::string("cannot be read: ") + error.what());
      return false;
    }
    // Only tree entries of kind mtMap have a file to load; other entries are only checked by
    // CheckMapTree.
    ForEach<TLcfMapTreeItem>(tree_, [&](const TLcfMapTreeItem& item) {
      if (item.Kind == mtMap) LoadMap(item);
    });
    return true;
  }

  // A missing file is reported against its tree entry and an unreadable one against the file name.
  // Either way the map stays out of maps_, which Place then reports as "cannot be loaded".
  void LoadMap(const TLcfMapTreeItem& item) {
    const std::string name = MapFileName(item.Index);
    const std::string path = GameFile(name.c_str());
    if (!fs::is_regular_file(path)) {
      Report(std::string(kMapTreeFileName) + ": map " + std::to_string(item.Index) + Quoted(item.Name), "its file " + name + " is missing");
      return;
    }
    auto map = std::make_unique<TLcfMap>();
    try {
      map->LoadFromFile(path);
    } catch (const EGameError& error) {
      Report(name, std::string("cannot be read: ") + error.what());
      return;
    }
    maps_.emplace(item.Index, std::move(map));
  }

  // --- Assets -----------------------------------------------------------------------

  void Asset(const std::string& where, const TAssetFolder& folder, const std::string& name) {
    // An empty name means no asset is set and is never reported.
    if (name.empty()) return;
    const bool audio = folder.kind == TAssetKind::Music || folder.kind == TAssetKind::Sound;
    // The silence name is accepted only for music and sounds; in any picture folder it is looked
    // up like any other name.
    if (audio && name == kSilenceName) return;
    const std::string path = finder_.FindAsset(folder, name);
    // The finder returns an empty path for a name it refuses to turn into a path, which is
    // reported separately from a name that is well formed but has no file.
    if (path.empty()) {
      Report(where, std::string(folder.name) + " \"" + name + "\" is no plain file name");
    } else if (!fs::is_regular_file(path)) {
      Report(where, std::string(folder.name) + " \"" + name + "\" not found");
    }
  }

  // Only the track name is checked; the other fields of the music record are ignored.
  void Music(const std::string& where, const TLcfMusic& music) { Asset(where, kMusicFolder, music.Name); }
  void Sound(const std::string& where, const TLcfSound& sound) { Asset(where, kSoundFolder, sound.Name); }

  // --- References -----------------------------------------------------------------------

  struct TRefTable {
    TRef kind;
    const char* name;
    const char* plural;
    // Picks the catalogue out of the database, so one table row serves every check of that kind.
    const TCatalog& (*table)(const TLctDataBase&);
    // For named tables, an id the list does not find is reported as lying past the names list,
    // together with the list's count.
    bool named;  // switches and variables: the ids are those of the names list
  };

  // All ten TRef values appear in the table, so the find_if result is always a real entry and
  // dereferencing it is valid.
  static const TRefTable& TableOf(TRef kind) {
    static const TRefTable kTables[] = {
        {TRef::Hero, "hero", "heroes", [](const TLctDataBase& db) -> const TCatalog& { return db.Heroes; }, false},
        {TRef::Item, "item", "items", [](const TLctDataBase& db) -> const TCatalog& { return db.Items; }, false},
        {TRef::Skill, "skill", "skills", [](const TLctDataBase& db) -> const TCatalog& { return db.Skills; }, false},
        {TRef::Troop, "troop", "troops", [](const TLctDataBase& db) -> const TCatalog& { return db.MonsterGroups; }, false},
        {TRef::Monster, "monster", "monsters", [](const TLctDataBase& db) -> const TCatalog& { return db.Monsters; }, false},
        {TRef::Animation, "battle animation", "battle animations", [](const TLctDataBase& db) -> const TCatalog& { return db.BattleAnimations; }, false},
        {TRef::CommonEvent, "common event", "common events", [](const TLctDataBase& db) -> const TCatalog& { return db.CommonEvents; }, false},
        {TRef::TileSet, "tile set", "tile sets", [](const TLctDataBase& db) -> const TCatalog& { return db.TileSets; }, false},
        {TRef::Switch, "switch", "switches", [](const TLctDataBase& db) -> const TCatalog& { return db.Switches; }, true},
        {TRef::Variable, "variable", "variables", [](const TLctDataBase& db) -> const TCatalog& { return db.Variables; }, true},
    };
    return *std::find_if(std::begin(kTables), std::end(kTables), [&](const TRefTable& t) { return t.kind == kind; });
  }

  void Ref(const std::string& where, TRef kind, int32_t id) {
    const TRefTable& table = TableOf(kind);
    const TCatalog& list = table.table(dataBase_);
    // Found ids return quietly; only ids the catalogue's Find rejects produce a finding.
    if (list.Find(id)) return;
    if (table.named) {
      Report(where, std::string(table.name) + " " + std::to_string(id) + " is past the names list (" +
                        std::to_string(list.Count()) + " " + table.plural + " named)");
    } else {
      Report(where, std::string(table.name) + " " + std::to_string(id) + " does not exist");
    }
  }

  // A reference a record may leave at 0 for none.
  void OptionalRef(const std::string& where, TRef kind, int32_t id) {
    // Use this only where 0 means none; Ref itself would report id 0 as missing.
    if (id != 0) Ref(where, kind, id);
  }

  // Reports a map that is not loaded or a tile outside it; the map must already be in maps_ from
  // Load.
  void Place(const std::string& where, int32_t mapId, int32_t x, int32_t y) {
    const auto map = maps_.find(mapId);
    if (map == maps_.end()) {
      const TLcfMapTreeItem* item = tree_.Find(mapId);
      // A tree entry of kind map that is absent from maps_ already had its file problem reported
      // by LoadMap, so the finding here only says it cannot be loaded.
      const bool known = item && item->Kind == mtMap;
      Report(where, "map " + std::to_string(mapId) + (known ? " cannot be loaded" : " does not exist"));
      return;
    }
    const TLcfMap& target = *map->second;
    // Valid tiles run from 0 to Width - 1 and 0 to Height - 1. On a 20 x 15 map, (20, 3) and (0,
    // 15) are reported and (19, 14) is not.
    if (x < 0 || y < 0 || x >= target.Width || y >= target.Height) {
      Report(where, "tile (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside map " + std::to_string(mapId) +
                        " (" + std::to_string(target.Width) + " x " + std::to_string(target.Height) + ")");
    }
  }

  // --- Scripts -----------------------------------------------------------------------

  void Script(const std::string& owner, const TLcfEventScriptList& script) {
    // Built once on the first call and shared by every later script.
    static const std::vector<TParamRef> kParamRefs = MakeParamRefs();
    const auto& lines = script.Lines();
    // Each line is matched against all four tables, so one line can produce several findings.
    for (size_t i = 0; i < lines.size(); ++i) {
      const TLcfEventScriptLine& line = lines[i];
      // Locations count lines from 1, while i counts from 0.
      const std::string where = owner + ", line " + std::to_string(i + 1);
      for (const auto& ref : kParamRefs) {
        if (ref.code != line.Code || (ref.whenParam >= 0 && line.Param(ref.whenParam) != ref.whenValue)) continue;
        // When the line has fewer parameters than `param` + 1, max still keeps `param` itself, so
        // that one parameter is checked anyway.
        const int32_t last = ref.andAfter ? std::max(ref.param, line.ParamCount() - 1) : ref.param;
        for (int32_t p = ref.param; p <= last; ++p) Ref(where, ref.kind, line.Param(p));
      }
      for (const auto& ref : kDoubleConditionRefs) {
        if (ref.code == line.Code && line.Param(ref.whenA) == ref.valueA && line.Param(ref.whenB) == ref.valueB) {
          Ref(where, ref.kind, line.Param(ref.param));
        }
      }
      for (const auto& asset : kTextAssets) {
        // Lines whose p[skipParam] is above skipAbove are skipped; the rest have their Text
        // checked.
        if (asset.code != line.Code || (asset.skipParam >= 0 && line.Param(asset.skipParam) > asset.skipAbove)) continue;
        Asset(where, asset.folder, line.Text);
      }
      for (const auto& place : kPlaceRefs) {
        if (place.code != line.Code || (place.whenParam >= 0 && line.Param(place.whenParam) != place.whenValue)) continue;
        Place(where, line.Param(place.map), line.Param(place.x), line.Param(place.y));
      }
      // Route bytes are read only for this one code; page routes go through Route directly.
      if (line.Code == kSetMoveRoute) ScriptRoute(where, line);
    }
    // Block structure is checked in a second pass over the whole list, after every per-line check.
    Blocks(owner, lines);
  }

  // --- Battle pages ------------------------------------------------------------------

  void MonsterPosition(const std::string& where, int32_t position, int32_t members) {
    // Positions count from 0, so a troop of 3 members accepts 0, 1 and 2, and every negative
    // position is reported.
    if (position >= 0 && position < members) return;
    Report(where, "monster position " + std::to_string(position) + " is outside the troop (" + std::to_string(members) +
                      " members, counted from 0)");
  }

  // What a page's tests name: switches, the variable, heroes and troop positions.
  void Trigger(const std::string& where, const TLcfBattleEventTrigger& t, int32_t members) {
    using T = TLcfBattleEventTrigger;
    const std::string trigger = where + ", trigger";
    // Each field is checked only when its flag bit is set; fields of tests that are off are
    // ignored.
    if (t.Flags & T::kSwitchA) Ref(trigger, TRef::Switch, t.SwitchAId);
    if (t.Flags & T::kSwitchB) Ref(trigger, TRef::Switch, t.SwitchBId);
    if (t.Flags & T::kVariable) Ref(trigger, TRef::Variable, t.VariableId);
    if (t.Flags & T::kMonsterHp) MonsterPosition(trigger, t.MonsterIndex, members);
    if (t.Flags & T::kMonsterTurn) MonsterPosition(trigger, t.TurnMonsterIndex, members);
    if (t.Flags & T::kHeroHp) Ref(trigger, TRef::Hero, t.HeroId);
    if (t.Flags & T::kHeroTurn) Ref(trigger, TRef::Hero, t.TurnHeroId);
    if (t.Flags & T::kCommand) Ref(trigger, TRef::Hero, t.CommandHeroId);
  }

  // The monsters a page's battle commands name by their place in the troop.
  void MonsterPositions(const std::string& owner, const TLcfEventScriptList& script, int32_t members) {
    struct TPositionRef {
      int32_t code, param, whenParam, whenValue;
    };
    // Rows in the same form as TParamRef, with -1 for no mode test: 1006 counts only when p0 is 2,
    // and 13310 when p0 is 3 or 4.
    static constexpr TPositionRef kPositionRefs[] = {
        {13110, 0, -1, 0}, {13120, 0, -1, 0}, {13130, 0, -1, 0}, {13150, 0, -1, 0},
        {1006, 1, 0, 2},   {13310, 1, 0, 3},  {13310, 1, 0, 4},
    };
    const auto& lines = script.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      for (const TPositionRef& ref : kPositionRefs) {
        const TLcfEventScriptLine& line = lines[i];
        if (ref.code != line.Code || (ref.whenParam >= 0 && line.Param(ref.whenParam) != ref.whenValue)) continue;
        MonsterPosition(owner + ", line " + std::to_string(i + 1), line.Param(ref.param), members);
      }
    }
  }

  // The route a script line gives, one byte per parameter.
  void ScriptRoute(const std::string& where, const TLcfEventScriptLine& line) {
    // Each parameter is cut down to its low byte by static_cast, so 300 becomes 44; the bytes are
    // then parsed as whole route commands.
    std::vector<uint8_t> bytes;
    for (int32_t p = kFirstRouteParam; p < line.ParamCount(); ++p) bytes.push_back(static_cast<uint8_t>(line.Param(p)));
    TLcfMoveRoute route;
    route.AssignWholeCommands(bytes);
    Route(where, route);
  }

  // Only commands that name a switch, a character graphic or a sound are checked; every other
  // route command passes.
  void Route(const std::string& where, const TLcfMoveRoute& route) {
    for (const auto& command : route.Commands) {
      switch (command.Code) {
        case mcSwitchOn:
        case mcSwitchOff: Ref(where + ", move route", TRef::Switch, command.SwitchId); break;
        case mcChangeGraphic: Asset(where + ", move route", kCharSetFolder, command.GraphicName); break;
        case mcPlaySound: Asset(where + ", move route", kSoundFolder, command.SoundName); break;
        default: break;
      }
    }
  }

  // One block still waiting for its closer: its kind, the indent of its opening line and that
  // line's 0-based index.
  struct TOpenBlock {
    const TBlockKind* kind;
    int32_t indent;
    size_t line;
  };

  // Every block closed at its own indent by its own closing line, every branch line
  // inside the block it belongs to, and every loop break inside a loop.
  void Blocks(const std::string& owner, const std::vector<TLcfEventScriptLine>& lines) {
    // A stack of open blocks, innermost last; the indents along it never decrease.
    std::vector<TOpenBlock> open;
    const auto unclosed = [&](const TOpenBlock& block) {
      Report(owner + ", line " + std::to_string(block.line + 1), std::string(block.kind->name) + " is not closed");
    };
    for (size_t i = 0; i < lines.size(); ++i) {
      const TLcfEventScriptLine& line = lines[i];
      const std::string where = owner + ", line " + std::to_string(i + 1);
      const TBlockKind* continued = BlockContinuedBy(line.Code);
      bool closedByAnyLine = false;
      // Pops every open block nested deeper than this line, and any block at the same indent that
      // this line does not continue. Each of them is reported unclosed, except in the one case
      // below.
      while (!open.empty() && (open.back().indent > line.Indent ||
                               (open.back().indent == line.Indent && continued != open.back().kind))) {
        // The block's closer is not a known player command, and this line's code is not one
        // either. The line is then taken as that block's closing line and gets no further block
        // checks.
        if (open.back().indent == line.Indent && ClosesByAnyLine(*open.back().kind) && FindCommand(line.Code) == nullptr) {
          open.pop_back();  // the player passes over it like the usual closing line
          closedByAnyLine = true;
          break;
        }
        unclosed(open.back());
        open.pop_back();
      }
      // That line has closed the block, so it is not treated as a branch, a loop break or an
      // opener.
      if (closedByAnyLine) continue;
      if (continued) {
        // After the loop above, a matching block can only be the top one at the same indent;
        // anything else means the branch or closer is stray.
        if (open.empty() || open.back().indent != line.Indent || open.back().kind != continued) {
          Report(where, "command " + std::to_string(line.Code) + " belongs to a " + continued->name + " but follows none at its indent");
        } else if (line.Code == continued->closer) {
          open.pop_back();
        }
        continue;
      }
      // Any loop open at any depth is enough, so a break nested inside a branch inside a loop is
      // accepted.
      if (line.Code == kLoopBreak && std::none_of(open.begin(), open.end(), [](const TOpenBlock& b) { return b.kind->opener == kLoop; })) {
        Report(where, "loop break outside a loop");
      }
      if (const TBlockKind* kind = BlockOpenedBy(line.Code)) {
        // For example, a shop line followed at the same indent by 20720 is pushed and must reach
        // 20722. A shop line followed by an ordinary line is never pushed, so nothing is reported
        // for it.
        const bool branches = i + 1 < lines.size() && lines[i + 1].Indent == line.Indent && BlockContinuedBy(lines[i + 1].Code) == kind;
        if (!kind->optional || branches) open.push_back({kind, line.Indent, i});
      }
    }
    // Blocks still open at the end are reported innermost first.
    for (auto block = open.rbegin(); block != open.rend(); ++block) unclosed(*block);
  }

  // --- The files --------------------------------------------------------------------

  static std::string Entry(const char* what, const TCatalogItem& item) {
    // For example: the database file name, then "hero 4" and the quoted name, if the record has
    // one.
    return std::string(kDataBaseFileName) + ": " + what + " " + std::to_string(item.Index) + Quoted(item.Name);
  }

  void CheckDataBase() {
    const TLctDataBase& db = dataBase_;
    // For each hero, the sprite and face files are checked, then the skills in the learning list.
    ForEach<TLcfPlayerItem>(db.Heroes, [&](const TLcfPlayerItem& hero) {
      Asset(Entry("hero", hero), kCharSetFolder, hero.SpriteFile);
      Asset(Entry("hero", hero), kFaceSetFolder, hero.FaceFile);
      Learning(Entry("hero", hero), hero.Learning);
    });
    ForEach<TLcfJobItem>(db.Classes, [&](const TLcfJobItem& job) { Learning(Entry("class", job), job.Learning); });
    ForEach<TLcfSkillItem>(db.Skills, [&](const TLcfSkillItem& skill) { Sound(Entry("skill", skill), skill.SoundEffect); });
    ForEach<TLcfMonsterItem>(db.Monsters, [&](const TLcfMonsterItem& monster) {
      Asset(Entry("monster", monster), kMonsterFolder, monster.GraphicFile);
      ForEach<TLcfMonsterActItem>(monster.Actions, [&](const TLcfMonsterActItem& action) {
        Action(Entry("monster", monster) + ", action " + std::to_string(action.Index), action);
      });
    });
    ForEach<TLcfMonGroupItem>(db.MonsterGroups, [&](const TLcfMonGroupItem& troop) {
      const std::string where = Entry("troop", troop);
      ForEach<TLcfMonGroupMonsterItem>(troop.Members, [&](const TLcfMonGroupMonsterItem& member) {
        Ref(where + ", member " + std::to_string(member.Index), TRef::Monster, member.MonsterId);
      });
      // Each battle page's script is checked three ways: as an ordinary script, through its
      // trigger and for monster positions. The troop's member count bounds the positions.
      ForEach<TLcfBattleEventPageItem>(troop.Pages, [&](const TLcfBattleEventPageItem& page) {
        const std::string pageWhere = where + ", page " + std::to_string(page.Index);
        Script(pageWhere, page.Script);
        Trigger(pageWhere, page.Trigger, troop.Members.Count());
        MonsterPositions(pageWhere, page.Script, troop.Members.Count());
      });
    });
    ForEach<TLcfGroundItem>(db.Terrain, [&](const TLcfGroundItem& ground) {
      const std::string where = Entry("terrain", ground);
      Asset(where, kBackdropFolder, ground.BackdropFile);
      Asset(where, kFrameFolder, ground.FrameAFile);
      Asset(where, kFrameFolder, ground.FrameBFile);
      Sound(where, ground.StepSound);
    });
    ForEach<TLcfAnimationItem>(db.BattleAnimations, [&](const TLcfAnimationItem& animation) {
      const std::string where = Entry("battle animation", animation);
      // The LargeCells flag decides which of the two battle folders the sheet is looked up in.
      Asset(where, animation.LargeCells ? kBattle2Folder : kBattleFolder, animation.SheetFile);
      ForEach<TLcfAnimationTimingItem>(animation.Timings, [&](const TLcfAnimationTimingItem& timing) { Sound(where, timing.Sound); });
    });
    ForEach<TLcfChipSetItem>(db.TileSets, [&](const TLcfChipSetItem& set) { Asset(Entry("tile set", set), kChipSetFolder, set.SheetFile); });
    ForEach<TLcfAnimation2Item>(db.BattlerAnimationSets, [&](const TLcfAnimation2Item& set) {
      const std::string where = Entry("battler animation set", set);
      ForEach<TLcfBattleMyCharacterItem>(set.Poses, [&](const TLcfBattleMyCharacterItem& pose) { Asset(where, kBattleCharSetFolder, pose.SheetFile); });
      ForEach<TLcfCBAWeaponItem>(set.Weapons, [&](const TLcfCBAWeaponItem& weapon) { Asset(where, kBattleWeaponFolder, weapon.SheetFile); });
    });
    ForEach<TLcfCommonEventItem>(db.CommonEvents, [&](const TLcfCommonEventItem& event) {
      const std::string where = Entry("common event", event);
      // The switch is checked only when the event uses it; otherwise SwitchId is ignored.
      if (event.UseSwitch) Ref(where, TRef::Switch, event.SwitchId);
      Script(where, event.Script);
    });
    // The system record is checked last, after every catalogue.
    CheckSystem();
  }

  void Learning(const std::string& where, const TCatalog& learning) {
    ForEach<TLcfLearningItem>(learning, [&](const TLcfLearningItem& entry) {
      // The level goes into the location so that several entries of one list can be told apart.
      Ref(where + ", skill learnt at level " + std::to_string(entry.Level), TRef::Skill, entry.SkillId);
    });
  }

  void Action(const std::string& where, const TLcfMonsterActItem& action) {
    // SkillId is checked only for skill actions and TransformInto only for transformations; switch
    // ids only when their flag is on.
    if (action.Kind == TMonsterActKind::Skill) Ref(where, TRef::Skill, action.SkillId);
    if (action.Kind == TMonsterActKind::Transformation) Ref(where, TRef::Monster, action.TransformInto);
    if (action.SwitchOn) Ref(where, TRef::Switch, action.SwitchOnId);
    if (action.SwitchOff) Ref(where, TRef::Switch, action.SwitchOffId);
  }

  void CheckSystem() {
    const TLcfSystem& s = dataBase_.System;
    const std::string where = std::string(kDataBaseFileName) + ": system";
    // Reads the initial party as uint16 hero ids, up to the count ClampCount returns for
    // InitialPartyCount.
    for (int64_t i = 0; i < s.InitialParty.ClampCount<uint16_t>(s.InitialPartyCount); ++i) {
      Ref(where + ", initial party", TRef::Hero, s.InitialParty.Get<uint16_t>(i));
    }
    // Pairs each name field with its folder, so one loop checks every picture.
    const std::pair<const TAssetFolder*, const std::string*> pictures[] = {
        {&kCharSetFolder, &s.BoatSpriteFile}, {&kCharSetFolder, &s.ShipSpriteFile}, {&kCharSetFolder, &s.AirshipSpriteFile},
        {&kTitleFolder, &s.TitleFile},        {&kGameOverFolder, &s.GameOverFile},  {&kSystemFolder, &s.SystemFile},
        {&kSystem2Folder, &s.System2File},    {&kFrameFolder, &s.FrameFile},        {&kBackdropFolder, &s.TestBackdrop},
    };
    for (const auto& [folder, name] : pictures) Asset(where, *folder, *name);
    for (const auto* music : {&s.TitleMusic, &s.BattleMusic, &s.VictoryMusic, &s.InnMusic, &s.BoatMusic, &s.ShipMusic,
                              &s.AirshipMusic, &s.GameOverMusic}) {
      Music(where, *music);
    }
    for (const auto* sound : {&s.CursorSound, &s.DecisionSound, &s.CancelSound, &s.BuzzerSound, &s.BattleStartSound,
                              &s.EscapeSound, &s.MonsterAttackSound, &s.MonsterDamageSound, &s.HeroDamageSound,
                              &s.EvadeSound, &s.MonsterDefeatSound, &s.ItemSound}) {
      Sound(where, *sound);
    }
  }

  // Every tree entry has its music, backdrop and encounter troops checked, whether it is a map or
  // not.
  void CheckMapTree() {
    const std::string file = kMapTreeFileName;
    ForEach<TLcfMapTreeItem>(tree_, [&](const TLcfMapTreeItem& item) {
      const std::string where = file + ": map " + std::to_string(item.Index) + Quoted(item.Name);
      Music(where, item.Music);
      Asset(where, kBackdropFolder, item.BackdropFile);
      ForEach<TLcfEncountItem>(item.Encounters, [&](const TLcfEncountItem& encounter) {
        Ref(where + ", encounter " + std::to_string(encounter.Index), TRef::Troop, encounter.MonGroupId);
      });
    });
    const TLcfMapStartPosition& start = tree_.StartPosition;
    const struct {
      const char* what;
      int32_t map, x, y;
    } starts[] = {{"party", start.PartyMapId, start.PartyX, start.PartyY},
                  {"boat", start.BoatMapId, start.BoatX, start.BoatY},
                  {"ship", start.ShipMapId, start.ShipX, start.ShipY},
                  {"airship", start.AirshipMapId, start.AirshipX, start.AirshipY}};
    for (const auto& place : starts) {
      // A start on map 0 counts as unset and is skipped; any other map has its tile checked
      // through Place.
      if (place.map != 0) Place(file + ": start of the " + place.what, place.map, place.x, place.y);
    }
  }

  void CheckMap(int32_t id, const TLcfMap& map) {
    const std::string file = MapFileName(id);
    // Tile set 0 is accepted as none; any other id must exist.
    OptionalRef(file, TRef::TileSet, map.ChipSetId);
    Asset(file, kPanoramaFolder, map.PanoramaFile);
    ForEach<TLcfEventItem>(map.Events, [&](const TLcfEventItem& event) {
      const std::string eventWhere = file + ": event " + std::to_string(event.Index) + Quoted(event.Name);
      ForEach<TLcfEventPageItem>(event.Pages, [&](const TLcfEventPageItem& page) {
        const std::string where = eventWhere + ", page " + std::to_string(page.Index);
        Conditions(where, page.Condition);
        Asset(where, kCharSetFolder, page.GraphicName);
        Route(where, page.MoveRoute);
        // The page's route is checked through Route, while routes set by script lines are checked
        // through ScriptRoute.
        Script(where, page.Script);
      });
    });
  }

  void Conditions(const std::string& where, const TLcfEventCondition& condition) {
    const struct {
      uint8_t flag;
      TRef kind;
      int32_t id;
    } uses[] = {{TLcfEventCondition::kSwitchA, TRef::Switch, condition.SwitchA},
                {TLcfEventCondition::kSwitchB, TRef::Switch, condition.SwitchB},
                {TLcfEventCondition::kVariable, TRef::Variable, condition.Variable},
                {TLcfEventCondition::kItem, TRef::Item, condition.Item},
                {TLcfEventCondition::kHero, TRef::Hero, condition.Hero}};
    // Only references whose flag bit is set in Flags are checked; the ids of unused conditions are
    // ignored.
    for (const auto& use : uses) {
      if (condition.Flags & use.flag) Ref(where + ", condition", use.kind, use.id);
    }
  }

  fs::path game_;
  TAssetFinder finder_;
  TLctDataBase dataBase_;
  TLcfMapTree tree_;
  // Holds only the maps that loaded, keyed by tree index; Place relies on this to tell a map that
  // did not load from one that does not exist.
  std::map<int32_t, std::unique_ptr<TLcfMap>> maps_;
  // Filled in order by Report and handed out by Run.
  std::vector<std::string> findings_;
};

}  // namespace

// True only when both the database and the map tree resolve to regular files; neither is parsed.
bool IsGameFolder(const fs::path& game) {
  TAssetFinder finder(game.string());
  return fs::is_regular_file(finder.FindGameFile(kDataBaseFileName)) && fs::is_regular_file(finder.FindGameFile(kMapTreeFileName));
}

std::vector<std::string> CheckGame(const fs::path& game) {
  // The checker, with its database, tree and maps, lives only for this call; the findings are
  // moved out of it before it is freed.
  auto checker = std::make_unique<TGameChecker>(game);
  return checker->Run();
}
