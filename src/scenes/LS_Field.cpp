/*
 * Runs the map screen as a scene. Each Update first picks how to enter (after a battle, after a
 * menu teleport, or a plain fade), then steps the world in a fixed order: parallel common events,
 * characters, message window, timers, screen effects and pictures, main interpreter, panorama, and
 * last any pending teleport. Scripts and the menu only record a teleport target through
 * RequestTeleport; PerformTeleport carries it out with the system's erase and show transitions.
 * Draw paints the tiles in two passes with the characters, sorted into three lists, between them,
 * then weather, pictures, message window, timers and frame. The constructor wires the world's,
 * scripts' and system commands' hooks to encounters, teleports, the inn and battles here.
 */
#include "scenes/LS_Field.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/AudioTunewell.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"
#include "world/LGD_Event.h"
#include "scenes/FieldParty.h"
#include "state/SaveData.h"
#include "state/WorldSaves.h"

namespace {

// The grid covers the 20 columns of a 320-pixel screen at 16 pixels per tile plus one partial
// column on each side while scrolling; kGridRows likewise covers 15 rows of 240 pixels plus one on
// each side.
constexpr int32_t kGridColumns = 22;  // columns -1 to 20
constexpr int32_t kGridRows = 17;     // rows -1 to 15
constexpr double kFadeStep = 10;
constexpr double kArrivalFadeStep = 2;  // the slow fade-in after the menu's teleport or escape
// The index into kTeleportFacing that gives dirDown, so a party arriving through GoFromMenu faces
// down.
constexpr int32_t kTeleportFacesDown = 3;
// The message window's closing state at which the frame is drawn even when late.
constexpr int32_t kDrawWhenLatePhase = 7;

// Where the two timers are drawn: at the top, or at the bottom while the message
// window is shown at the top.
constexpr int32_t kTimerX[2] = {4, 276};
constexpr int32_t kTimerTopY = 4;
constexpr int32_t kTimerBottomY = 220;

// Division rounded toward negative infinity, where C++ truncates toward zero: FloorDiv(-1, 16) is
// 0 - 1 = -1 since the remainder is non-zero and the signs differ, while FloorDiv(17, 16) stays 1.
int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Turns a teleport facing of 1 to 4 into a direction; entry 0 is never read because
// PerformTeleport only looks up 1 to 4.
constexpr uint8_t kTeleportFacing[5] = {0, dirUp, dirRight, dirDown, dirLeft};

}  // namespace

// The references to the world, interpreter, party info and messages are taken once, since every
// frame runs and draws them.
TLcfFieldScene::TLcfFieldScene(TGameContext& context, TPlayState& play)
    : TLcfScene(context),
      play_(play),
      world_(play.World()),
      interpreter_(play.Interpreter()),
      partyInfo_(play.PartyInfo()),
      messages_(play.Messages()) {
  ConnectMapScreen();
}

// What only the map screen does: teleports, encounters and battles, the inn's night,
// and erasing and showing the map.
void TLcfFieldScene::ConnectMapScreen() {
  // Each hook captures this, so the world, the scripts and the system commands call back into this
  // scene for encounters, teleports, the inn and battles; the system commands also hold the scene
  // itself.
  world_.hooks.startEncounter = [this](int32_t troopId) { StartEncounter(troopId); };
  TScripterHooks& scripts = play_.Scripts().hooks;
  scripts.requestTeleport = [this](int32_t mapId, int32_t x, int32_t y, int32_t facing) {
    RequestTeleport(mapId, x, y, facing);
  };
  scripts.performTeleport = [this] { PerformTeleport(); };
  TFieldSystemCommands& system = play_.SystemCommands();
  system.fieldScene = this;
  system.rest = [this] { Rest(); };
  system.startBattle = [this](const TBattleSetup& setup) { StartBattle(setup); };
}


// Clears the entry, battle-return and teleport flags and the pending target before the play state
// is reset.
void TLcfFieldScene::Reset() {
  TLcfScene::Reset();
  Entered = TeleportPending = DrawWhenLate = ReturningFromBattle = false;
  TeleportMap = TeleportX = TeleportY = TeleportFacing = 0;
  play_.Reset();
}

// afterLoad is set only when maps are loaded, so a records-only load never touches the party's map
// or looks.
void TLcfFieldScene::PlugInto(TLcfgSaveData& saveData, bool loadMaps) {
  play_.PlugInto(saveData, loadMaps);
  saveData.moveParty = [this](int32_t mapId, int32_t x, int32_t y) { MoveParty(mapId, x, y); };
  if (loadMaps) saveData.afterLoad = [this] { AfterLoad(); };
}

// The map was loaded when the party's record was read and the map's record gave back
// its scroll and events; the party's looks wait for the party members, read later.
void TLcfFieldScene::AfterLoad() {
  // A save without the party's place would play on no map at all, and what it saved
  // then could not be read back.
  if (world_.Party().MapId == 0) throw EGameError(kMissingMapMessage);
  // Clearing Entered makes the next Update fade the map in; dropping TeleportPending discards any
  // teleport requested before the load.
  Entered = TeleportPending = false;
  partyInfo_.ReloadFaces();
  world_.Party().RefreshGraphic();
}

void TLcfFieldScene::RunParallelCommonEvents() { world_.CommonEvents().RunParallelSteps(); }

void TLcfFieldScene::UpdateScreenEffectsAndPictures() {
  world_.Screen().Update();
  world_.Pictures().UpdateAll();
}

void TLcfFieldScene::DrawWeatherPicturesAndAnimation() {
  TVesperBoard& screen = context_.draw.Screen();
  world_.Screen().DrawWeather(screen);
  world_.Pictures().DrawAll(screen);
  world_.Screen().DrawMapAnimation(screen);
}

// A timer whose shown seconds changed may switch event pages that wait for it.
void TLcfFieldScene::TickTimers() {
  // TickTimers reports true only when a timer's shown seconds changed, and only then are the map's
  // event pages rechecked.
  if (partyInfo_.TickTimers()) TLcfgEvent(world_.Map()).RefreshPages();
}

// Places the party for a new game and runs the same event pass as after a teleport, with no erase
// or fade.
void TLcfFieldScene::MoveParty(int32_t mapId, int32_t x, int32_t y) {
  world_.Party().MapId = 0;  // a new game always loads its first map
  world_.Party().SetPosition(mapId, x, y);
  RefreshAfterTeleport();
}

void TLcfFieldScene::Update() {
  // Only the first frame after entering picks the way in: the battle's end transition, the menu's
  // arrival, or a plain fade; std::exchange reads and clears each one-shot flag together.
  if (!Entered) {
    if (std::exchange(ReturningFromBattle, false)) {
      ShowScreen(context_.system.Transition(TTransitionKind::BattleEndShow));
    } else if (std::exchange(ArrivingFromMenu, false)) {
      // The menu left the screen dark: the party moves unseen, then the new place fades in.
      PerformTeleport();
      FadeIn(kArrivalFadeStep);
    } else {
      FadeIn(kFadeStep);
    }
    Entered = true;
  }
  world_.FrameCounter = context_.system.FrameCounter;
  messages_.ClearReopenedMark();
  TLcfgMap& map = world_.Map();
  // Every character's update mark is cleared before the parallel common events and the characters'
  // own Update run, so the marks start afresh each frame.
  map.ForEachCharacter([](TLcfgCharacter& c) { c.UpdatedThisFrame = false; });
  RunParallelCommonEvents();
  map.ForEachCharacter([](TLcfgCharacter& c) { c.Update(); });
  UpdateMessageWindow();
  TickTimers();
  UpdateScreenEffectsAndPictures();
  RunMainInterpreter();
  UpdatePanorama();
  // The teleport runs after the interpreter and panorama, so a transfer any script asked for this
  // frame happens before the frame is drawn.
  PerformTeleport();
  if (messages_.Phase() == kDrawWhenLatePhase) DrawWhenLate = true;
  // A script or command that switched SceneIndex away makes the field fade out here; clearing
  // Entered makes the next return choose its way in again.
  if (context_.system.SceneIndex != kSceneField) {
    FadeOut(kFadeStep);
    Entered = false;
  } else if (play_.testPlay && play_.debugKeyHeld()) {
    context_.system.SceneIndex = kSceneDebug;  // over the field, no fades either way
  }
}

// Only records the target; PerformTeleport moves the party later, and a second request before that
// overwrites the first.
void TLcfFieldScene::RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) {
  TeleportPending = true;
  TeleportMap = mapId;
  TeleportX = x;
  TeleportY = y;
  TeleportFacing = facing;
}

// TLcfgTeleport::Go gives the arrival point; with ArrivingFromMenu set, the next entry in Update
// performs the teleport while dark and then fades in with kArrivalFadeStep.
void TLcfFieldScene::GoFromMenu(const TLcfgTeleportItem& place) {
  const TTeleportArrival arrival = TLcfgTeleport::Go(place, world_);
  RequestTeleport(arrival.mapId, arrival.x, arrival.y, kTeleportFacesDown);
  ArrivingFromMenu = true;
}

void TLcfFieldScene::PerformTeleport() {
  TLcfgParty& party = world_.Party();
  // While the party is boarding or leaving a vehicle the request stays pending and is tried again
  // on a later call.
  if (!TeleportPending || party.Boarding || party.Leaving) return;
  messages_.Window().Close();
  TVesperBoard& screen = context_.draw.Screen();
  // Only a lit screen is erased and shown again; after the menu the screen is dark, so the party
  // moves unseen and Update's FadeIn reveals it.
  const bool wasShown = screen.brightness > 0;
  const uint8_t erase = context_.system.Transition(TTransitionKind::TeleportErase);
  if (wasShown && erase != ttNone) {
    party.StandStill();
    EraseScreen(erase);
  }
  // Each pass may ask for a further teleport; a bound keeps a script that teleports for
  // ever from hanging the frame.
  for (int32_t pass = 0; TeleportPending && pass < 100; ++pass) {
    TeleportPending = false;
    // The flash, pictures and map animation are cleared only when the map changes; a move within
    // one map keeps them.
    const bool newMap = TeleportMap != party.MapId;
    party.SetPosition(TeleportMap, TeleportX, TeleportY);
    if (newMap) {
      world_.Screen().StartFlash(0, 0, 0, 0, 0, 0);
      world_.Pictures().EraseAll();
      world_.Screen().StopMapAnimation();
    }
    if (screen.brightness <= 0) party.StandStill();
    // Facing 0 or any value outside 1 to 4 keeps the party's direction; 3 turns it down.
    if (TeleportFacing >= 1 && TeleportFacing <= 4) party.Direction = kTeleportFacing[TeleportFacing];
    party.UpdateFacing();
    RefreshAfterTeleport();
    context_.draw.Resync();
  }
  if (wasShown) ShowScreen(context_.system.Transition(TTransitionKind::TeleportShow));
}

// The same event pass as the start of a frame, on map events only: marks cleared, parallel common
// events run, then each event updated, so pages fit the new place before anything is drawn.
void TLcfFieldScene::RefreshAfterTeleport() {
  for (auto& event : world_.Map().Events) event->UpdatedThisFrame = false;
  RunParallelCommonEvents();
  for (auto& event : world_.Map().Events) event->Update();
}

// Centres transitions 16 pixels above the party's screen position; the const_cast reaches Party()
// from this const method.
TPoint TLcfFieldScene::TransitionFocus() const {
  auto& party = const_cast<TWorld&>(world_).Party();
  return {party.ScreenX(), party.ScreenY() - 16};
}

// Fills three draw lists: active on-screen events by their Layer, anything above 2 going to the
// top list; the party and on-screen vehicles go in the middle list, except a boarded airship,
// which Draw paints last.
void TLcfFieldScene::SortCharacters(std::vector<TLcfgCharacter*> (&layers)[3]) {
  TLcfgMap& map = world_.Map();
  for (auto& event : map.Events) {
    if (event->Active && event->IsOnScreen()) layers[std::min<int32_t>(event->Layer, 2)].push_back(event.get());
  }
  layers[1].push_back(&world_.Party());
  for (int32_t kind = vkBoat; kind <= vkAirship; ++kind) {
    TLcfgShip* vehicle = world_.Vehicle(kind);
    if (vehicle->IsOnScreen() && !(kind == vkAirship && vehicle->Boarded)) layers[1].push_back(vehicle);
  }
  TLcfgCharacter* party = &world_.Party();
  for (auto& layer : layers) {
    // Orders by layer, then by screen Y so lower characters cover higher ones; at equal Y the
    // party goes after the others and is drawn over them, X breaks the remaining ties, and
    // stable_sort keeps insertion order for full ties.
    std::stable_sort(layer.begin(), layer.end(), [party](TLcfgCharacter* a, TLcfgCharacter* b) {
      if (a->Layer != b->Layer) return a->Layer < b->Layer;
      if (a->ScreenY() != b->ScreenY()) return a->ScreenY() < b->ScreenY();
      if ((a == party) != (b == party)) return b == party;
      return a->ScreenX() < b->ScreenX();
    });
  }
}

// Draws one pass over the grid: with stars false, the panorama behind see-through lower tiles plus
// every non-star tile; with stars true, only star tiles, which Draw paints over the characters. A
// cell whose lower tile is negative is skipped whole.
void TLcfFieldScene::DrawTiles(int32_t firstX, int32_t firstY, int32_t offsetX, int32_t offsetY, bool stars) {
  TLcfgMap& map = world_.Map();
  TLcfChipSetGraphic& tiles = map.TilesetGraphic();
  const TChipSetSettings& settings = map.Tiles();
  TVesperBoard& screen = context_.draw.Screen();
  TLcfgPanorama& panorama = world_.Panorama();
  const TLcfgScreen& effects = world_.Screen();
  uint32_t counter = world_.FrameCounter;
  for (int32_t row = -1; row < kGridRows - 1; ++row) {
    for (int32_t column = -1; column < kGridColumns - 1; ++column) {
      int32_t lower = map.LowerTileAt(firstX + column, firstY + row);
      if (lower < 0) continue;
      int32_t upper = map.UpperTileAt(firstX + column, firstY + row);
      // Column -1 with offsetX 5 lands at x = -16 - 5 = -21.
      int32_t x = 16 * column - offsetX, y = 16 * row - offsetY;
      bool lowerStar = (settings.LowerFlagsOf(lower) & kStarTile) != 0;
      bool upperStar = upper >= 0 && settings.IsStarTile(upper);
      if (!stars && !tiles.IsSolid(lower)) panorama.DrawCell(screen, x, y, effects.ShakeX, effects.ShakeY);
      if (lowerStar == stars) tiles.DrawTile(screen, x, y, lower, 16, counter);
      if (upper >= 0 && upperStar == stars) tiles.DrawTile(screen, x, y, upper, 16, counter);
    }
  }
}

void TLcfFieldScene::Draw() {
  // The mark is cleared whenever a frame is drawn; Update sets it again while the message window
  // is at its closing phase.
  DrawWhenLate = false;
  std::vector<TLcfgCharacter*> layers[3];
  SortCharacters(layers);
  TVesperBoard& screen = context_.draw.Screen();
  screen.Clear();
  TLcfgMap& map = world_.Map();
  const TLcfgScreen& effects = world_.Screen();
  // Scroll values count 16 units per pixel and 256 per tile; the shake, given in pixels, is scaled
  // by 16 to match.
  int32_t sx = map.ScrollX - effects.ShakeX * 16, sy = map.ScrollY - effects.ShakeY * 16;
  const TScreenColors colors = effects.Colors();
  // The screen's colour tone is applied to the tileset and panorama sheets and the sheet cache
  // before any tile is drawn.
  colors.ApplyTo(map.TilesetGraphic().Sheet());
  colors.ApplyTo(world_.Panorama().Sheet());
  map.SheetCache().ScreenColors = colors;
  // For sx = -40: firstX = -1 and FloorDiv(-40, 16) = -3, so offsetX = -3 + 16 = 13 and tile -1,
  // at map pixel -16, is drawn at screen x -13.
  int32_t firstX = FloorDiv(sx, 256), firstY = FloorDiv(sy, 256);
  // Pixel offsets within the first tile, positive also left of or above the map's origin.
  int32_t offsetX = FloorDiv(sx, 16) - 16 * firstX, offsetY = FloorDiv(sy, 16) - 16 * firstY;
  DrawTiles(firstX, firstY, offsetX, offsetY, false);
  for (TLcfgCharacter* c : layers[0]) c->Draw(screen);
  // Middle-list characters are drawn band by band, each in the 16-pixel band holding its ScreenY
  // (low excluded, high included); rows -1 to 16 reach one band past each edge, and a character
  // whose ScreenY lies beyond them is not drawn.
  for (int32_t row = -1; row <= 16; ++row) {
    int32_t low = 16 * row - offsetY, high = low + 16;
    for (TLcfgCharacter* c : layers[1]) {
      int32_t y = c->ScreenY();
      if (y > low && y <= high) c->Draw(screen);
    }
  }
  DrawTiles(firstX, firstY, offsetX, offsetY, true);
  for (TLcfgCharacter* c : layers[2]) c->Draw(screen);
  TLcfgShip* airship = world_.Vehicle(vkAirship);
  // The boarded airship, kept out of the lists, is drawn over every layer.
  if (airship->Boarded && airship->IsOnScreen()) airship->Draw(screen);
  DrawWeatherPicturesAndAnimation();
  DrawMessageWindowAndTimers();
  DrawScreenFrame();
}

void TLcfFieldScene::DrawMessageWindowAndTimers() {
  messages_.Draw();
  const TLcfMessageWindow& window = messages_.Window();
  const int32_t y = window.Exists() && window.Position() == 0 ? kTimerBottomY : kTimerTopY;
  const int32_t frames[2] = {partyInfo_.Timer1Frames, partyInfo_.Timer2Frames};
  const bool visible[2] = {partyInfo_.Timer1Visible != 0, partyInfo_.Timer2Visible != 0};
  for (int timer = 0; timer < 2; ++timer) {
    if (visible[timer]) context_.system.Graphic().DrawTimer(context_.draw.Screen(), kTimerX[timer], y, frames[timer]);
  }
}

void TLcfFieldScene::DrawScreenFrame() {
  if (context_.dataBase.System.ShowFrame != 0) context_.system.Graphic().DrawFrameOverlay(context_.draw.Screen());
}

void TLcfFieldScene::StartEncounter(int32_t troopId) {
  TBattleSetup setup;
  setup.TroopId = troopId;
  setup.Formation = 0;
  const TLcfgSystem& system = context_.system;
  // A backdrop named in the system overrides the ground; otherwise the party's terrain supplies
  // it, and an unknown terrain leaves the backdrop empty.
  if (!system.BattleBackground.empty()) {
    setup.BackdropName = system.BattleBackground;
    setup.Terrain = system.BattleTerrain;
  } else {
    setup.Terrain = world_.Party().TerrainId();
    const TLcfGroundItem* terrain = context_.dataBase.Terrain.Find(setup.Terrain);
    if (terrain) setup.BackdropName = terrain->BackdropFile;
  }
  setup.CanEscape = true;
  // A first strike happens when Random(32) returns 0.
  setup.FirstStrike = context_.random.Random(32) == 0;
  StartBattle(std::move(setup));
}

// Tries the four special conditions in order and returns the 1-based number of the first whose
// flag bit is set and whose chance exceeds a fresh Random(100) roll; a roll is drawn for every
// test, flag set or not. Example: flags 0x02, back attack chance 30, second roll 12: test one
// fails on its flag, test two returns 2.
int32_t TLcfFieldScene::ConditionFromTerrain(int32_t terrainId) {
  const TLcfGroundItem* terrain = terrainId > 0 ? context_.dataBase.Terrain.Find(terrainId) : nullptr;
  if (!terrain) return bcNone;
  const std::pair<int32_t, int32_t> tests[] = {{0x01, terrain->InitiativeChance},
                                               {0x02, terrain->BackAttackChance},
                                               {0x04, terrain->SurroundChance},
                                               {0x08, terrain->PincerChance}};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t roll = context_.random.Random(100);
    if ((terrain->SpecialFlags & tests[i].first) != 0 && tests[i].second > roll) return i + 1;
  }
  return bcNone;
}

void TLcfFieldScene::StartBattle(TBattleSetup setup) {
  TLcfgSystem& system = context_.system;
  play_.Scripts().hooks.closeMessage();
  // The party stops only when an erase will follow, then one idle frame passes before the music
  // playing is kept for after the battle.
  if (system.Transition(TTransitionKind::BattleStartErase) != ttNone) world_.Party().StandStill();
  IdleFrame();
  system.MusicBeforeBattle = system.CurrentMusic;
  TunewellStopSounds();
  system.PlaySystemSound(TSystemSoundKind::BattleStart);
  system.PlaySystemMusic(TSystemMusicKind::Battle);
  play_.Scripts().hooks.clearMessageFace();
  // A flash happens only on a lit screen; the erase and the switch of SceneIndex to battle come
  // after the battle music starts.
  if (context_.draw.Screen().brightness > 0) Flash();
  EraseScreen(system.Transition(TTransitionKind::BattleStartErase));
  system.SceneIndex = kSceneBattle;
  // The terrain draws a condition whenever the starter gave none; an event's battle
  // still keeps the one its line gave.
  if (setup.Condition <= bcNone) {
    // The terrain's rolls are drawn even for an event battle, which discards the result.
    const int32_t drawn = ConditionFromTerrain(setup.Terrain);
    if (!setup.EventBattle) setup.Condition = drawn;
  }
  if (prepareBattle) prepareBattle(setup);
}

void TLcfFieldScene::Rest() {
  static constexpr int32_t kMaxRestFrames = 600;
  TLcfgSystem& system = context_.system;
  // The music playing now is kept and put back once the night ends.
  const TLcfMusic kept = system.CurrentMusic;
  system.FadeOutMusic(800);
  play_.Scripts().hooks.closeMessage();
  world_.Party().StandStill();
  FadeOut(3);
  system.PlaySystemMusic(TSystemMusicKind::Inn);
  // Every filled slot recovers while the screen is dark.
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (TLcfgPlayerItem* member = partyInfo_.MemberAt(slot)) member->RecoverAll();
  }
  // Idles until the inn's music stops or loops, at most kMaxRestFrames frames, so music that never
  // ends cannot hold the game.
  for (int32_t frame = 0; frame < kMaxRestFrames && TunewellMusicPlaying() && !TunewellMusicLooped(); ++frame) {
    IdleFrame();
  }
  system.PlayMusic(kept);
  FadeIn(3);
}
