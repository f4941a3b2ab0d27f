#pragma once
// The map the party is on, at run time: scroll position, the overrides event commands
// make (tile set, panorama, encounter steps, tile substitutions), the run-time events,
// and the questions every mover asks: what tile is where, where does a coordinate wrap
// to, may a tile be left or entered on a side, who stands on the map.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/LD_Event.h"
#include "files/LD_Fields.h"
#include "files/LD_Map.h"
#include "gamegfx/GR_CharSet.h"
#include "gamegfx/GR_ChipSet.h"
#include "world/LGD_PageWatch.h"
#include "world/LGD_Panorama.h"

class TWorld;
class TLcfgCharacter;

// Side indexes of a step (see TLcfgCharacter::DirectionIndex).
enum TSideIndex : int32_t { siDown = 0, siLeft = 1, siRight = 2, siUp = 3, siAny = 4 };

class TLcfgMap;

// The run-time events as chunk 11 of the map's save record: a list of event records in
// list order, each written by its own class. Reading fills the map's events of the same
// id and skips those the map does not have; a tool reading a save without its game
// makes the events from the file instead (TLcfgMap::EventsAsSaved).
class TLcfgSavedEvents : public TItemSequence {
 public:
  explicit TLcfgSavedEvents(TLcfgMap& map) : map_(map) {}

  int32_t ItemCount() const override;
  TCatalogItem* ItemAtPosition(int32_t position) const override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  TLcfgCharacter* EventFor(int32_t id, std::unique_ptr<TLcfgCharacter>& scratch) const;

  TLcfgMap& map_;
};

// The map's save record (sub-record 111) is the scroll, the overrides, the substitution
// tables and the events; the map file itself is loaded by LoadMap.
class TLcfgMap : public TTableRecord<TLcfgMap, TCatalogBaseItem> {
 public:
  static constexpr int32_t kTileUnits = 256;       // scroll units per tile
  static constexpr int32_t kScreenTilesX = 20;
  static constexpr int32_t kScreenTilesY = 15;
  static constexpr int32_t kFirstPlainTile = 5000;
  static constexpr int32_t kSubstitutionCount = 144;
  static constexpr int32_t kDefaultCameraX = 2304;  // the hero at column 9
  static constexpr int32_t kDefaultCameraY = 1792;  // and row 7

  // Makes a run-time event of a map file's event; the map events of the running game
  // plug in here. The default stands the event where the file puts it, with its first
  // page's looks.
  using TEventFactory = std::function<std::unique_ptr<TLcfgCharacter>(TWorld&, const TLcfEventItem&)>;

  explicit TLcfgMap(TWorld& world);
  TLcfgMap(const TLcfgMap&) = delete;
  TLcfgMap& operator=(const TLcfgMap&) = delete;
  ~TLcfgMap();

  static const TFieldTable<TLcfgMap>& Fields();
  // The new-game state of the saved fields; the events stay (only a map load makes
  // them).
  void Reset();
  void Clear() override;
  // Reads the record, keeps what it read in range and, when a map is loaded, takes the
  // scroll and the tile set it names.
  void LoadFromStream(TStream& stream) override;
  // Whether chunk 11 is read: the map file must be the one the game was saved on (its
  // save count as the party noted it), or the events keep a fresh load's state.
  bool SavedEventsFit() const;

  // Geometry.
  int32_t Width() const { return file_.Width; }
  int32_t Height() const { return file_.Height; }
  bool LoopsHorizontally() const { return file_.LoopKind == lkHorizontal || file_.LoopKind == lkBoth; }
  bool LoopsVertically() const { return file_.LoopKind == lkVertical || file_.LoopKind == lkBoth; }
  bool IsInside(int32_t x, int32_t y) const;
  int32_t WrapX(int32_t x) const;
  int32_t WrapY(int32_t y) const;

  // Tiles, substitutions applied; -1 outside.
  int32_t LowerTileAt(int32_t x, int32_t y) const;
  int32_t UpperTileAt(int32_t x, int32_t y) const;
  // Layer 0 lower, 1 upper; every entry now equal to `from` becomes `to`. Numbers
  // outside 0-143 name no tile and change nothing.
  void SubstituteTiles(int32_t layer, int32_t from, int32_t to);

  // Passability and drawing of the tile set in use.
  const TChipSetSettings& Tiles() const { return tiles_; }
  TLcfChipSetGraphic& TilesetGraphic() { return tilesetGraphic_; }
  TLcfCharSetGraphic& SheetCache() { return sheetCache_; }
  // Raises the tile set lookup's error for an unknown id.
  void SetTileset(int32_t id);
  int32_t TilesetId() const { return TilesetOverride != 0 ? TilesetOverride : file_.ChipSetId; }

  // Sets the override, sets the panorama up again and loads its image when the name
  // changed.
  void SetPanorama(const std::string& name);
  // The panorama the map shows: the override's settings while one is set, else the map
  // file's.
  TPanoramaSettings PanoramaSettings() const;
  int32_t EncounterSteps() const;
  void SetEncounterSteps(int32_t steps) { EncounterOverride = steps; }

  // Scrolling, in 1/16 pixel.
  void SetScrollX(int32_t value);
  void SetScrollY(int32_t value);
  // True when the position really changed.
  bool ScrollDown(int32_t d) { return ScrollBy(0, d); }
  bool ScrollLeft(int32_t d) { return ScrollBy(-d, 0); }
  bool ScrollRight(int32_t d) { return ScrollBy(d, 0); }
  bool ScrollUp(int32_t d) { return ScrollBy(0, -d); }

  // Characters: the events, the party walker, then the vehicles on the party's map.
  int32_t CharacterCount() const;
  TLcfgCharacter* CharacterAt(int32_t i) const;
  // Runs `visit` on every character of the list.
  void ForEachCharacter(const std::function<void(TLcfgCharacter&)>& visit) const;
  // Runs `visit` on every character standing on (x, y) when its turn in the list comes,
  // in the list's order: a visit may move the characters after it. Each move asks this,
  // so the positions are compared before any call is made.
  void ForEachCharacterAt(int32_t x, int32_t y, const std::function<void(TLcfgCharacter&)>& visit) const;
  TLcfgCharacter& EventById(int32_t id) const;
  // The first event of the list with this id, or null. Found through an index of the
  // ids, made again whenever the list was made anew, grew or shrank.
  TLcfgCharacter* FindEvent(int32_t id) const;
  // An event was made for the list (the index of ids is made again).
  void NoteEventMade() { ++eventsMade_; }
  int32_t EventIdAt(int32_t x, int32_t y) const;
  int32_t EventTileAt(int32_t x, int32_t y, int32_t excludedId) const;
  bool CanPassTile(int32_t x, int32_t y, int32_t excludedId, int32_t side) const;

  // Loads the party walker's map from the game folder: tile set, sheets, events,
  // scroll. Raises kMissingMapMessage for map 0.
  void LoadMap(bool reset);
  // Takes a map already in memory and tile set settings, drawing nothing from files: for
  // tools and tests. The events are made as by LoadMap.
  void UseMap(TLcfMap& map, TChipSetSettings tiles);
  TWorld& World() const { return world_; }
  const TLcfMap& File() const { return file_; }
  TLcfMap& File() { return file_; }

  int32_t ScrollX = 0, ScrollY = 0;
  int32_t EncounterOverride = -1;
  int32_t TilesetOverride = 0;
  std::vector<std::unique_ptr<TLcfgCharacter>> Events;
  std::array<uint8_t, kSubstitutionCount> LowerSubstitution{};
  std::array<uint8_t, kSubstitutionCount> UpperSubstitution{};
  std::string PanoramaOverride;
  uint8_t PanoramaHScroll = 0, PanoramaVScroll = 0, PanoramaHAuto = 0;
  int32_t PanoramaHSpeed = 0;
  uint8_t PanoramaVAuto = 0;
  int32_t PanoramaVSpeed = 0;

  TEventFactory makeEvent;
  // What the events' page conditions read (see TLcfgEvent::RefreshPages).
  TEventPageWatch PageWatch;
  // Set by tools that read a save without its game: chunk 11 is always read and makes
  // its events from the file (with makeEvent and a blank template), there being no map
  // file to match them to.
  bool EventsAsSaved = false;

 private:
  friend class TLcfgSavedEvents;

  void CreateEvents();
  void PlaceCamera();
  void SetUpPanorama();
  bool ScrollBy(int32_t dx, int32_t dy);
  void KeepSavedValuesInRange();
  void UseTileset();

  void IndexEventIds() const;

  TWorld& world_;
  TLcfgSavedEvents savedEvents_{*this};
  // The events' (id, list position), by id then position, and the list they index.
  mutable std::vector<std::pair<int32_t, int32_t>> eventIds_;
  mutable const void* indexedData_ = nullptr;
  mutable size_t indexedSize_ = 0;
  mutable uint64_t indexedMade_ = 0;
  uint64_t eventsMade_ = 0;
  bool mapLoaded_ = false;
  TLcfMap file_;
  TChipSetSettings tiles_;
  TLcfChipSetGraphic tilesetGraphic_;
  TLcfCharSetGraphic sheetCache_;
};
