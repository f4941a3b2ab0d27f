/*
 * Runs the map the party stands on: it holds the loaded map file, the tile set settings and the
 * run-time events, and answers tile, wrap, scroll and passability questions against them. LoadMap,
 * or UseMap for a map already in memory, fills the file, places the camera, configures the
 * panorama and rebuilds Events through makeEvent. Reading the save record afterwards restores the
 * scroll and the overrides, and TLcfgSavedEvents matches the records of chunk 11 to those events
 * by id. Tile lookups pass through the two substitution tables. FindEvent keeps a sorted id index
 * that is rebuilt whenever the list's storage, its size or the eventsMade_ counter has moved.
 */
#include "world/LGD_Map.h"

#include <algorithm>
#include <numeric>

#include "assets/Clamp.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "platform/Error.h"
#include "world/LGD_Character.h"
#include "world/LGD_World.h"
#include "files/LD_TableRecordMembers.h"

namespace {

// Star-tile lower shapes that still let a character through: the wall autotile's
// shapes whose open side faces the walker.
constexpr std::array<int32_t, 13> kPassableWallShapes = {20, 21, 22, 23, 33, 34, 35, 36, 37, 42, 43, 45, 46};

// Indexed by TSideIndex from siDown to siUp, so kSideBits[siLeft] is kPassLeft; siAny takes
// kAnySide instead and never indexes this array.
constexpr uint8_t kSideBits[4] = {kPassDown, kPassLeft, kPassRight, kPassUp};
constexpr uint8_t kAnySide = kPassDown | kPassLeft | kPassRight | kPassUp;

// Only the id's remainder modulo 50 is matched: 120 gives 20, which is listed, while 119 gives 19,
// which is not.
bool IsPassableWallShape(int32_t lower) {
  return std::find(kPassableWallShapes.begin(), kPassableWallShapes.end(), lower % 50) != kPassableWallShapes.end();
}


// The table holds offsets from `first`. With first 5000 and table[3] == 7, id 5003 becomes 5007.
// Ids 4999 and 5144 fall outside the 144-entry range and come back unchanged.
int32_t Substitute(int32_t id, int32_t first, const std::array<uint8_t, TLcfgMap::kSubstitutionCount>& table) {
  if (id < first || id >= first + TLcfgMap::kSubstitutionCount) return id;
  return first + table[id - first];
}

// The default makeEvent. It always sets the map id and position. Only when the event has a page 0
// does it copy that page's look and movement: direction masked to 0-3, and transparency 3 when
// Transparent is set, else 0.
std::unique_ptr<TLcfgCharacter> StandInEvent(TWorld& world, const TLcfEventItem& event) {
  auto character = std::make_unique<TLcfgStandInEvent>(world, event.Index);
  character->MapId = world.Party().MapId;
  character->X = event.X;
  character->Y = event.Y;
  if (const TLcfEventPageItem* page = event.Pages.ItemAt(0)) {
    character->GraphicName = page->GraphicName;
    character->GraphicIndex = page->GraphicIndex;
    character->Direction = character->Facing = page->GraphicDirection & 3;
    character->Pattern = page->GraphicPattern;
    character->Transparency = page->Transparent ? 3 : 0;
    character->Layer = page->Layer;
    character->ForbidOverlap = page->ForbidOverlap != 0;
    character->AnimationType = page->AnimationType;
    character->MoveSpeed = page->MoveSpeed;
    character->MoveFrequency = page->MoveFrequency;
  }
  return character;
}

}  // namespace

// makeEvent starts as StandInEvent, so CreateEvents has a factory until the game installs its own.
// Reset clears the saved fields and makes both substitution tables the identity.
TLcfgMap::TLcfgMap(TWorld& world)
    : makeEvent(StandInEvent), world_(world), tilesetGraphic_(world.Assets()), sheetCache_(world.Assets()) {
  Reset();
}

TLcfgMap::~TLcfgMap() = default;

// Built once, on the first call. Each row ties a chunk id and a name to a member and its default.
// For EncounterOverride the default is -1, the value EncounterSteps reads as no override.
const TFieldTable<TLcfgMap>& TLcfgMap::Fields() {
  using R = TLcfgMap;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Integer<&R::ScrollX>(1, "ScrollX", 0),
      F::Integer<&R::ScrollY>(2, "ScrollY", 0),
      F::Integer<&R::EncounterOverride>(3, "EncounterOverride", -1),
      F::Integer<&R::TilesetOverride>(5, "TilesetOverride", 0),
      F::Custom(11, "Events",
                [](R& r, TCatalogVarData& var, bool reading) {
                  // Left undescribed, the chunk is skipped and the events keep their state.
                  if (!reading || r.SavedEventsFit()) var.SetData(vdList, &r.savedEvents_);
                }),
      F::Fixed<&R::LowerSubstitution>(21, "LowerSubstitution"),
      F::Fixed<&R::UpperSubstitution>(22, "UpperSubstitution"),
      F::Text<&R::PanoramaOverride>(32, "PanoramaOverride"),
      F::Flag<&R::PanoramaHScroll>(33, "PanoramaHScroll", 0),
      F::Flag<&R::PanoramaVScroll>(34, "PanoramaVScroll", 0),
      F::Flag<&R::PanoramaHAuto>(35, "PanoramaHAuto", 0),
      F::Integer<&R::PanoramaHSpeed>(36, "PanoramaHSpeed", 0),
      F::Flag<&R::PanoramaVAuto>(37, "PanoramaVAuto", 0),
      F::Integer<&R::PanoramaVSpeed>(38, "PanoramaVSpeed", 0),
  });
  return table;
}
// Explicit instantiation of the record template for this class.
template class TTableRecord<TLcfgMap, TCatalogBaseItem>;

// After the base clear, entry i holds i, so Substitute maps every tile to itself until
// SubstituteTiles changes an entry.
void TLcfgMap::Clear() {
  TTableRecord::Clear();
  std::iota(LowerSubstitution.begin(), LowerSubstitution.end(), 0);
  std::iota(UpperSubstitution.begin(), UpperSubstitution.end(), 0);
}

// Events read from a save alone (no map file) go with the record they came from.
void TLcfgMap::Reset() {
  Clear();
  if (EventsAsSaved) Events.clear();
}

// With EventsAsSaved set the chunk is always read. Otherwise the party's noted MapSaveCount must
// equal the loaded file's SaveCount; a mismatch means the file differs from the one saved on, so
// the events keep their fresh state.
bool TLcfgMap::SavedEventsFit() const {
  return EventsAsSaved || world_.Party().MapSaveCount == file_.SaveCount;
}

// Range checks come right after reading. Without a loaded map, as when a tool reads the save
// alone, nothing touches the scroll, the panorama or the tiles.
void TLcfgMap::LoadFromStream(TStream& stream) {
  TTableRecord::LoadFromStream(stream);
  KeepSavedValuesInRange();
  if (!mapLoaded_) return;
  // A tile set the database does not have falls back to the map file's.
  if (TilesetOverride != 0 && !world_.DataBase().TileSets.Find(TilesetOverride)) TilesetOverride = 0;
  // Passed back through the setters, so a saved scroll beyond this map's size is clamped, or
  // wrapped on a looping axis.
  SetScrollX(ScrollX);
  SetScrollY(ScrollY);
  // The image is loaded again when the panorama's own record is read.
  world_.Panorama().Configure(PanoramaSettings());
  // The map load took the map file's tile set; an override replaces it.
  if (TilesetOverride != 0) UseTileset();
}

void TLcfgMap::KeepSavedValuesInRange() {
  // A replacement beyond the 144 tiles would name no tile: the entry keeps its own.
  for (auto* table : {&LowerSubstitution, &UpperSubstitution}) {
    for (size_t i = 0; i < table->size(); ++i) {
      // For example, an entry 5 that reads as 200 is set back to 5.
      if ((*table)[i] >= kSubstitutionCount) (*table)[i] = static_cast<uint8_t>(i);
    }
  }
}

// Takes the override when one is set, else the file's tile set; the database lookup comes before
// the graphic is changed.
void TLcfgMap::UseTileset() {
  tiles_ = MakeChipSetSettings(world_.DataBase().TileSets.ById(TilesetId()));
  tilesetGraphic_.SetChipSet(tiles_);
}

// --- Saved events --------------------------------------------------------------------

int32_t TLcfgSavedEvents::ItemCount() const { return static_cast<int32_t>(map_.Events.size()); }

// Out-of-range positions give null rather than indexing the vector.
TCatalogItem* TLcfgSavedEvents::ItemAtPosition(int32_t position) const {
  if (position < 0 || position >= ItemCount()) return nullptr;
  return map_.Events[static_cast<size_t>(position)].get();
}

// Layout: the count, then for each event its Index followed by its own record. LoadFromStream
// reads the records back in this order.
void TLcfgSavedEvents::SaveToStream(TStream& stream) {
  WriteNumber(stream, ItemCount());
  for (const auto& event : map_.Events) {
    WriteNumber(stream, event->Index);
    event->SaveToStream(stream);
  }
}

// Each record goes to the event with its id. A record with no matching event is read into
// `scratch`, which is destroyed at the end of the iteration, so the stream still moves past it.
// Every event read is brought back into range.
void TLcfgSavedEvents::LoadFromStream(TStream& stream) {
  const int32_t count = ReadNumber(stream);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = ReadNumber(stream);
    std::unique_ptr<TLcfgCharacter> scratch;
    TLcfgCharacter* event = EventFor(id, scratch);
    event->LoadFromStream(stream);
    event->KeepSavedValuesInRange();
  }
}

// The map's event with this id; or, for one the map does not have, a stand-in that
// reads the record and is dropped (or kept, for a tool reading the save alone).
TLcfgCharacter* TLcfgSavedEvents::EventFor(int32_t id, std::unique_ptr<TLcfgCharacter>& scratch) const {
  // A linear search; with duplicate ids the first one in the list receives the record.
  for (const auto& event : map_.Events) {
    if (event->Index == id) return event.get();
  }
  if (!map_.EventsAsSaved) {
    scratch = std::make_unique<TLcfgStandInEvent>(map_.world_, id);
    return scratch.get();
  }
  TLcfEventItem blank(id);
  std::unique_ptr<TLcfgCharacter> made = map_.makeEvent ? map_.makeEvent(map_.world_, blank) : nullptr;
  if (!made) made = std::make_unique<TLcfgStandInEvent>(map_.world_, id);
  // This grows Events, and FindEvent notices the new size and reindexes.
  map_.Events.push_back(std::move(made));
  return map_.Events.back().get();
}

// A looping axis accepts any coordinate. With width 20 and no horizontal loop, x 20 and x -1 are
// outside; with a horizontal loop both are inside and WrapX places them.
bool TLcfgMap::IsInside(int32_t x, int32_t y) const {
  return (LoopsHorizontally() || (x >= 0 && x < Width())) && (LoopsVertically() || (y >= 0 && y < Height()));
}

int32_t TLcfgMap::WrapX(int32_t x) const { return LoopsHorizontally() ? Wrap(x, Width()) : x; }
int32_t TLcfgMap::WrapY(int32_t y) const { return LoopsVertically() ? Wrap(y, Height()) : y; }

// Negative ids from the layer are passed on as they are, and positions outside the map give -1.
int32_t TLcfgMap::LowerTileAt(int32_t x, int32_t y) const {
  if (!IsInside(x, y)) return -1;
  int32_t id = file_.LowerLayer.TileAt(WrapX(x), WrapY(y));
  return id < 0 ? id : Substitute(id, kFirstPlainTile, LowerSubstitution);
}

int32_t TLcfgMap::UpperTileAt(int32_t x, int32_t y) const {
  if (!IsInside(x, y)) return -1;
  int32_t id = file_.UpperLayer.TileAt(WrapX(x), WrapY(y));
  return id < 0 ? id : Substitute(id, kFirstUpperTileId, UpperSubstitution);
}

// Every entry equal to `from` changes, not just entry `from`. After 3→7 and then 7→9, entries that
// first held 3 also end at 9.
void TLcfgMap::SubstituteTiles(int32_t layer, int32_t from, int32_t to) {
  if (from < 0 || from >= kSubstitutionCount || to < 0 || to >= kSubstitutionCount) return;
  if (layer != 0 && layer != 1) return;
  auto& table = layer == 0 ? LowerSubstitution : UpperSubstitution;
  std::replace(table.begin(), table.end(), static_cast<uint8_t>(from), static_cast<uint8_t>(to));
}

void TLcfgMap::SetTileset(int32_t id) {
  // Looked up first: an unknown id raises and leaves the override as it was.
  tiles_ = MakeChipSetSettings(world_.DataBase().TileSets.ById(id));
  TilesetOverride = id;
  tilesetGraphic_.SetChipSet(tiles_);
}

// -1 means no override. Otherwise the value comes from the map tree entry for the party's map, or
// 0 when the tree has none.
int32_t TLcfgMap::EncounterSteps() const {
  if (EncounterOverride != -1) return EncounterOverride;
  const TLcfMapTreeItem* entry = world_.MapTree().Find(world_.Party().MapId);
  return entry ? entry->EncounterSteps : 0;
}

// Worked in scroll units. For width 30 the span is 7680, so the bound is 7680 - 20 * 256 = 2560.
// For width 10 the difference is -2560, so the bound is 0.
void TLcfgMap::SetScrollX(int32_t value) {
  int32_t span = Width() * kTileUnits;
  if (LoopsHorizontally()) ScrollX = Wrap(value, span);
  // A map narrower than the screen stays at 0: the bound is never negative.
  else ScrollX = std::clamp(value, 0, std::max(0, span - kScreenTilesX * kTileUnits));
}

// The same rule vertically, with 15 screen rows: a 15-row map gives a bound of 0.
void TLcfgMap::SetScrollY(int32_t value) {
  int32_t span = Height() * kTileUnits;
  if (LoopsVertically()) ScrollY = Wrap(value, span);
  else ScrollY = std::clamp(value, 0, std::max(0, span - kScreenTilesY * kTileUnits));
}

// The panorama, the pictures and the weather are told the delta asked for whenever the
// position really changed.
bool TLcfgMap::ScrollBy(int32_t dx, int32_t dy) {
  // Compared after both setters, so a move swallowed whole by clamping at an edge returns false
  // and tells no one.
  int32_t oldX = ScrollX, oldY = ScrollY;
  if (dx != 0) SetScrollX(ScrollX + dx);
  if (dy != 0) SetScrollY(ScrollY + dy);
  if (ScrollX == oldX && ScrollY == oldY) return false;
  TLcfgPanorama& panorama = world_.Panorama();
  TLcfgPicture& pictures = world_.Pictures();
  TLcfgScreen& screen = world_.Screen();
  // The vertical delta is passed on before the horizontal one, each time to the panorama, the
  // pictures and the screen, in that order.
  if (dy > 0) {
    panorama.MapScrolledDown(dy);
    pictures.MapScrolledDown(dy);
    screen.MapScrolledDown(dy);
  } else if (dy < 0) {
    panorama.MapScrolledUp(-dy);
    pictures.MapScrolledUp(-dy);
    screen.MapScrolledUp(-dy);
  }
  if (dx > 0) {
    panorama.MapScrolledRight(dx);
    pictures.MapScrolledRight(dx);
    screen.MapScrolledRight(dx);
  } else if (dx < 0) {
    panorama.MapScrolledLeft(-dx);
    pictures.MapScrolledLeft(-dx);
    screen.MapScrolledLeft(-dx);
  }
  return true;
}

// A non-empty override replaces all of the file's panorama values and is always enabled. The loop
// kinds and the area size always come from the map.
TPanoramaSettings TLcfgMap::PanoramaSettings() const {
  TPanoramaSettings s;
  if (!PanoramaOverride.empty()) {
    s.name = PanoramaOverride;
    s.enabled = true;
    s.repeatX = PanoramaHScroll != 0;
    s.repeatY = PanoramaVScroll != 0;
    s.autoX = PanoramaHAuto != 0;
    s.autoY = PanoramaVAuto != 0;
    s.speedX = PanoramaHSpeed;
    s.speedY = PanoramaVSpeed;
  } else {
    s.name = file_.PanoramaFile;
    s.enabled = file_.PanoramaEnabled != 0;
    s.repeatX = file_.PanoramaLoopX != 0;
    s.repeatY = file_.PanoramaLoopY != 0;
    s.autoX = file_.PanoramaAutoX != 0;
    s.autoY = file_.PanoramaAutoY != 0;
    s.speedX = file_.PanoramaSpeedX;
    s.speedY = file_.PanoramaSpeedY;
  }
  s.mapLoopsX = LoopsHorizontally();
  s.mapLoopsY = LoopsVertically();
  s.areaWidth = Width();
  s.areaHeight = Height();
  return s;
}

// The name is compared before Configure, which replaces the settings being compared. Setting the
// current name again keeps the loaded image and only reconfigures.
void TLcfgMap::SetPanorama(const std::string& name) {
  PanoramaOverride = name;
  TLcfgPanorama& panorama = world_.Panorama();
  const bool changed = panorama.Settings().name != PanoramaSettings().name;
  panorama.Configure(PanoramaSettings());
  if (changed) panorama.LoadImage();
}

// On a map load the image is always loaded again, whether or not the name changed.
void TLcfgMap::SetUpPanorama() {
  world_.Panorama().Configure(PanoramaSettings());
  world_.Panorama().LoadImage();
}

// The events, plus one for the party walker, plus one for each vehicle kind from vkBoat to
// vkAirship that is on the party's map. Five events and one such vehicle give 7.
int32_t TLcfgMap::CharacterCount() const {
  int32_t count = static_cast<int32_t>(Events.size()) + 1;
  for (int32_t kind = vkBoat; kind <= vkAirship; ++kind) count += world_.Vehicle(kind)->OnPartyMap() ? 1 : 0;
  return count;
}

// Positions 0 to n-1 are the events, n is the party and above n come the vehicles on the map,
// skipping those elsewhere. With 5 events, i = 6 gives rest 0, the first vehicle on the map.
TLcfgCharacter* TLcfgMap::CharacterAt(int32_t i) const {
  int32_t events = static_cast<int32_t>(Events.size());
  if (i < 0) return nullptr;
  if (i < events) return Events[i].get();
  if (i == events) return &world_.Party();
  int32_t rest = i - events - 1;
  for (int32_t kind = vkBoat; kind <= vkAirship; ++kind) {
    TLcfgShip* vehicle = world_.Vehicle(kind);
    if (!vehicle->OnPartyMap()) continue;
    if (rest-- == 0) return vehicle;
  }
  return nullptr;
}

void TLcfgMap::ForEachCharacter(const std::function<void(TLcfgCharacter&)>& visit) const {
  // Counted once: an update may not change the list, but a vehicle may leave the map.
  int32_t count = CharacterCount();
  for (int32_t i = 0; i < count; ++i) {
    // The null check covers a vehicle that left the map during the walk, making the list shorter
    // than `count`.
    if (TLcfgCharacter* character = CharacterAt(i)) visit(*character);
  }
}

void TLcfgMap::ForEachCharacterAt(int32_t x, int32_t y, const std::function<void(TLcfgCharacter&)>& visit) const {
  const int32_t count = CharacterCount();
  // Each position is fetched and compared only when its turn comes, so a character moved by an
  // earlier visit is tested where it now stands.
  for (int32_t i = 0; i < count; ++i) {
    TLcfgCharacter* character = CharacterAt(i);
    if (character && character->X == x && character->Y == y) visit(*character);
  }
}

TLcfgCharacter& TLcfgMap::EventById(int32_t id) const {
  if (TLcfgCharacter* event = FindEvent(id)) return *event;
  // A missing id raises EGameError rather than returning null as FindEvent does.
  throw EGameError(kMissingEventMessage);
}

TLcfgCharacter* TLcfgMap::FindEvent(int32_t id) const {
  // The index is rebuilt when the vector's storage, its size or the made counter differs from what
  // was indexed.
  if (indexedData_ != Events.data() || indexedSize_ != Events.size() || indexedMade_ != eventsMade_) IndexEventIds();
  // Searching with (id, 0) lands on the lowest list position for that id, so with duplicates the
  // first one in the list is found.
  const auto found = std::lower_bound(eventIds_.begin(), eventIds_.end(), std::pair{id, 0});
  if (found == eventIds_.end() || found->first != id) return nullptr;
  TLcfgCharacter* event = Events[static_cast<size_t>(found->second)].get();
  if (event->Index == id) return event;
  // An event's place was taken in the list without the index knowing: look it over.
  IndexEventIds();
  return FindEvent(id);
}

// Pairs are sorted by id, then by position. The storage, size and counter are recorded so that
// FindEvent can tell when the index is out of date.
void TLcfgMap::IndexEventIds() const {
  eventIds_.clear();
  for (size_t i = 0; i < Events.size(); ++i) eventIds_.emplace_back(Events[i]->Index, static_cast<int32_t>(i));
  std::sort(eventIds_.begin(), eventIds_.end());
  indexedData_ = Events.data();
  indexedSize_ = Events.size();
  indexedMade_ = eventsMade_;
}

// Both look from the last event to the first: a later event covers an earlier one. They
// are the hottest loops of a crowded map, so they walk the list by index: no iterator
// calls, which the test builds leave out of line.
int32_t TLcfgMap::EventIdAt(int32_t x, int32_t y) const {
  // `i-- > 0` tests before it decrements, so the walk runs from size-1 down to 0 without unsigned
  // wraparound. An empty list or no match gives 0.
  for (size_t i = Events.size(); i-- > 0;) {
    const TLcfgCharacter& event = *Events[i];
    if (event.X == x && event.Y == y) return event.Index;
  }
  return 0;
}

// Only an event drawn as a tile counts: no sheet name, layer 0, not Through, and not the excluded
// id. Its GraphicIndex is returned offset into the upper tile ids, or 0 when there is none.
int32_t TLcfgMap::EventTileAt(int32_t x, int32_t y, int32_t excludedId) const {
  for (size_t i = Events.size(); i-- > 0;) {
    const TLcfgCharacter& event = *Events[i];
    if (event.X == x && event.Y == y && !event.Through && event.Layer == 0 && event.GraphicName.empty() &&
        event.Index != excludedId) {
      return event.GraphicIndex + kFirstUpperTileId;
    }
  }
  return 0;
}

// An event tile takes the upper layer's place only when it is not a star tile. The upper flags
// must open the side. A non-star upper tile then decides, while a star upper tile defers to the
// lower tile's side bits, and failing those, to the wall-shape list.
bool TLcfgMap::CanPassTile(int32_t x, int32_t y, int32_t excludedId, int32_t side) const {
  if (side < 0 || side > siAny) return false;
  int32_t lower = LowerTileAt(x, y);
  int32_t upper = UpperTileAt(x, y);
  int32_t eventTile = EventTileAt(x, y, excludedId);
  if (eventTile > 0 && (tiles_.UpperFlagsOf(eventTile) & kStarTile) == 0) upper = eventTile;
  uint8_t lowerFlags = tiles_.LowerFlagsOf(lower);
  uint8_t upperFlags = tiles_.UpperFlagsOf(upper);
  uint8_t bits = side == siAny ? kAnySide : kSideBits[side];
  if ((upperFlags & bits) == 0) return false;
  if ((upperFlags & kStarTile) == 0) return true;
  if ((lowerFlags & bits) != 0) return true;
  return (lowerFlags & kWallTile) != 0 && lower >= 0 && IsPassableWallShape(lower);
}

void TLcfgMap::LoadMap(bool reset) {
  // The map id is checked after the reset, and map 0 raises before any file is read.
  if (reset) Reset();
  TLcfgParty& party = world_.Party();
  if (party.MapId == 0) throw EGameError(kMissingMapMessage);
  file_.LoadMap(world_.GameFolder(), party.MapId);
  file_.ApplyLoopKind();
  sheetCache_.Transparent = true;
  tilesetGraphic_.SetTransparent(true);
  std::vector<std::string> sheets;
  for (const auto& item : file_.Events.Items()) {
    for (const auto& page : static_cast<TLcfEventItem&>(*item).Pages.Items()) {
      sheets.push_back(static_cast<TLcfEventPageItem&>(*page).GraphicName);
    }
  }
  // Every page's sheet is preloaded, so sheets of pages not yet active are cached too.
  sheetCache_.Preload(sheets);
  // The tile set comes before GenerateLayout, which needs the graphic's equivalent kinds.
  UseTileset();
  // A generated map is laid out afresh on every entry, with the tile set's blending
  // autotiles known.
  file_.GenerateLayout(world_.MapTree().StartPosition, party.X, party.Y, tilesetGraphic_.EquivalentKinds(),
                       [this](int32_t n) { return world_.Random(n); });
  mapLoaded_ = true;
  party.RefreshGraphic();
  // Placed after mapLoaded_ is set and the file is in, since the scroll bounds read the new width
  // and height. The events are made last.
  PlaceCamera();
  SetUpPanorama();
  CreateEvents();
}

// Unlike LoadMap, this neither resets nor preloads, and it sets tiles_ without handing them to the
// tile set graphic.
void TLcfgMap::UseMap(TLcfMap& map, TChipSetSettings tiles) {
  file_.Assign(map);
  file_.ApplyLoopKind();
  tiles_ = std::move(tiles);
  mapLoaded_ = true;
  PlaceCamera();
  SetUpPanorama();
  CreateEvents();
}

// The scroll puts the party at the default camera offset, then clamps. With the party at (15, 10):
// 3840 - 2304 = 1536 and 2560 - 1792 = 768.
void TLcfgMap::PlaceCamera() {
  TLcfgParty& party = world_.Party();
  party.SetCameraOffsetX(kDefaultCameraX);
  party.SetCameraOffsetY(kDefaultCameraY);
  SetScrollX(party.X * kTileUnits - party.CameraOffsetX);
  SetScrollY(party.Y * kTileUnits - party.CameraOffsetY);
}

void TLcfgMap::CreateEvents() {
  Events.clear();
  // The counter bump makes FindEvent reindex even if the new list reuses the old storage at the
  // same size.
  NoteEventMade();
  for (const auto& item : file_.Events.Items()) {
    // A null from the factory skips that event, so Events can be shorter than the file's list.
    if (auto event = makeEvent(world_, static_cast<TLcfEventItem&>(*item))) Events.push_back(std::move(event));
  }
}
