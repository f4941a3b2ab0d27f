#include "scenes/LS_Field.h"

#include <algorithm>
#include <cstdio>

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

constexpr int32_t kGridColumns = 22;  // columns -1 to 20
constexpr int32_t kGridRows = 17;     // rows -1 to 15
constexpr double kFadeStep = 10;
// The message window's closing state at which the frame is drawn even when late.
constexpr int32_t kDrawWhenLatePhase = 7;

// Where the two timers are drawn: at the top, or at the bottom while the message
// window is shown at the top.
constexpr int32_t kTimerX[2] = {4, 276};
constexpr int32_t kTimerTopY = 4;
constexpr int32_t kTimerBottomY = 220;

int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

constexpr uint8_t kTeleportFacing[5] = {0, dirUp, dirRight, dirDown, dirLeft};

}  // namespace

TLcfFieldScene::TLcfFieldScene(TGameContext& context, TAssetFinder& assets, std::filesystem::path gameFolder)
    : TLcfScene(context),
      world_(context.dataBase, context.mapTree, assets, std::move(gameFolder), &context.input),
      partyInfo_(TPartyInfoServices{context.dataBase, FaceLoader(assets), {}, {}}),
      systemCommands_(context, *this, assets) {
  ConnectWorld();
  ConnectScripts();
  ConnectHeroes();
}

// The heroes' rules reach the party, the random source and the scene the game is in.
void TLcfFieldScene::ConnectHeroes() {
  unitWorld_.party = &partyInfo_;
  unitWorld_.random = [this](int32_t n) { return context_.random.Random(n); };
  unitWorld_.sceneIndex = [this] { return static_cast<int32_t>(context_.system.SceneIndex); };
  unitWorld_.getSwitch = [this](int32_t id) { return context_.system.GetSwitch(id); };
  // Teleport and escape skills need the map's permission and the party on foot.
  unitWorld_.menuSkillUsable = [this](const TLcfSkillItem& skill) {
    constexpr uint8_t kTeleport = 1, kEscape = 2;
    const TLcfgSystem& system = context_.system;
    const bool allowed = skill.Type == kTeleport ? system.TeleportAllowed != 0
                         : skill.Type == kEscape ? system.EscapeAllowed != 0
                                                 : true;
    return allowed && !world_.Party().InVehicle;
  };
  partyInfo_.AttachHeroes(&heroes_);
}

void TLcfFieldScene::ConnectWorld() {
  TWorldHooks& hooks = world_.hooks;
  hooks.random = [this](int32_t n) { return context_.random.Random(n); };
  hooks.playSound = [this](const TLcfSound& sound) { context_.system.PlaySound(sound); };
  hooks.playMusic = [this](const TLcfMusic& music) { context_.system.PlayMusic(music); };
  hooks.menuAllowed = [this] { return context_.system.MenuAllowed != 0; };
  hooks.openMenu = [this] {
    if (openMenu) openMenu();
    else context_.system.SceneIndex = kSceneMenu;
  };
  hooks.memoriseMapMusic = [this] { context_.system.MapMusic = context_.system.CurrentMusic; };
  hooks.playMapMusic = [this] {
    context_.system.MapMusic.FadeIn = 0;
    context_.system.PlayMusic(context_.system.MapMusic);
  };
  hooks.setMapMusic = [this](const TLcfMusic& music) { context_.system.MapMusic = music; };
  hooks.mapPermissions = [this](int32_t teleport, int32_t escape, int32_t save) {
    auto apply = [](uint8_t& permission, int32_t setting) {
      if (setting != 0) permission = setting == 1;
    };
    apply(context_.system.TeleportAllowed, teleport);
    apply(context_.system.EscapeAllowed, escape);
    apply(context_.system.SavingAllowed, save);
  };
  hooks.battleBackdrop = [this](const std::string& backdrop) {
    context_.system.BattleBackground = backdrop;
    context_.system.BattleTerrain = 0;
  };
  hooks.drawShadow = [this](TVesperBoard& board, int32_t x, int32_t y, int32_t strength) {
    context_.system.Graphic().DrawShadow(board, x, y, strength);
  };
  // Until battles exist an encounter is only reported, once.
  hooks.startEncounter = [this](int32_t troopId) {
    if (encounterReported_) return;
    encounterReported_ = true;
    std::fprintf(stderr, "yarrow: random encounter with troop %d (battles are not available yet)\n", troopId);
  };
}

void TLcfFieldScene::ConnectScripts() {
  TWorldHooks& hooks = world_.hooks;
  TLcfgSystem& system = context_.system;
  hooks.getSwitch = [&system](int32_t id) { return system.GetSwitch(id); };
  hooks.setSwitch = [&system](int32_t id, bool on) { system.SetSwitch(id, on); };
  hooks.getVariable = [&system](int32_t id) { return system.GetVariable(id); };
  hooks.eventsMoveDuringScripts = [&system] { return system.MessageLetsEventsRun != 0; };
  hooks.refreshPages = [this] { TLcfgEvent(world_.Map()).RefreshPages(); };
  hooks.interpreterRunning = [this] { return interpreter_.IsRunning(); };
  hooks.eventWaitsToStart = [this] {
    return world_.CommonEvents().AnyWantsAutoStart() || TLcfgEvent(world_.Map()).AnyStartRequested();
  };
  hooks.makeRunner = [this] { return std::make_unique<TLcfgRegularScripter>(scripts_); };
  ConnectPartyToWorld(hooks, partyInfo_);
  scripts_.hooks.party = &partyInfo_;
  TScripterHooks& scripts = scripts_.hooks;
  scripts.setVariable = [&system](int32_t id, int32_t value) { system.SetVariable(id, value); };
  scripts.sceneIndex = [&system] { return static_cast<int32_t>(system.SceneIndex); };
  messages_.Connect(scripts);
  hooks.messageShown = [this] { return messages_.Shown(); };
  scripts.requestTeleport = [this](int32_t mapId, int32_t x, int32_t y, int32_t facing) {
    RequestTeleport(mapId, x, y, facing);
  };
  scripts.performTeleport = [this] { PerformTeleport(); };
  scripts.system = &systemCommands_;
  scripts.musicLooped = [] { return TunewellMusicLooped(); };
  scripts.endScriptHeld = [this] { return testPlay && endScriptKeyHeld && endScriptKeyHeld(); };
  hooks.walkThrough = [this] { return testPlay && context_.input.IsHeld(TGameButton::Ctrl); };
  scripts.teleports = &teleports_;
}

void TLcfFieldScene::RunParallelCommonEvents() { world_.CommonEvents().RunParallelSteps(); }

void TLcfFieldScene::Reset() {
  TLcfScene::Reset();
  Entered = TeleportPending = DrawWhenLate = false;
  TeleportMap = TeleportX = TeleportY = TeleportFacing = 0;
  world_.Reset();
  interpreter_.Clear();
  teleports_.Reset();
  messages_.Window().Close();
  messages_.Pool().Clear();
}

void TLcfFieldScene::PlugInto(TLcfgSaveData& saveData, bool loadMaps) {
  PlugWorldRecords(saveData, world_, teleports_, loadMaps);
  saveData.Plug(kSaveHeroesChunk, &heroes_, [this] { heroes_.Reset(); });
  PlugPartyRecord(saveData, partyInfo_);
  saveData.Plug(kSaveInterpreterChunk, &interpreter_, [this] { interpreter_.Clear(); });
  TLcfgCommonEvent& commonEvents = world_.CommonEvents();
  saveData.Plug(kSaveCommonEventsChunk, &commonEvents, [&commonEvents] { commonEvents.Reset(); });
  saveData.moveParty = [this](int32_t mapId, int32_t x, int32_t y) { MoveParty(mapId, x, y); };
  if (loadMaps) saveData.afterLoad = [this] { AfterLoad(); };
}

// The map was loaded when the party's record was read and the map's record gave back
// its scroll and events; the party's looks wait for the party members, read later.
void TLcfFieldScene::AfterLoad() {
  Entered = TeleportPending = false;
  partyInfo_.ReloadFaces();
  world_.Party().RefreshGraphic();
}

// A timer whose shown seconds changed may switch event pages that wait for it.
void TLcfFieldScene::TickTimers() {
  if (partyInfo_.TickTimers()) TLcfgEvent(world_.Map()).RefreshPages();
}

void TLcfFieldScene::MoveParty(int32_t mapId, int32_t x, int32_t y) {
  world_.Party().MapId = 0;  // a new game always loads its first map
  world_.Party().SetPosition(mapId, x, y);
  RefreshAfterTeleport();
}

void TLcfFieldScene::Update() {
  if (!Entered) {
    FadeIn(kFadeStep);
    Entered = true;
  }
  world_.FrameCounter = context_.system.FrameCounter;
  messages_.ClearReopenedMark();
  TLcfgMap& map = world_.Map();
  map.ForEachCharacter([](TLcfgCharacter& c) { c.UpdatedThisFrame = false; });
  RunParallelCommonEvents();
  map.ForEachCharacter([](TLcfgCharacter& c) { c.Update(); });
  UpdateMessageWindow();
  TickTimers();
  UpdateScreenEffectsAndPictures();
  RunMainInterpreter();
  UpdatePanorama();
  PerformTeleport();
  if (messages_.Phase() == kDrawWhenLatePhase) DrawWhenLate = true;
  if (context_.system.SceneIndex != kSceneField) {
    FadeOut(kFadeStep);
    Entered = false;
  } else if (testPlay && debugKeyHeld()) {
    context_.system.SceneIndex = kSceneDebug;  // over the field, no fades either way
  }
}

void TLcfFieldScene::RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) {
  TeleportPending = true;
  TeleportMap = mapId;
  TeleportX = x;
  TeleportY = y;
  TeleportFacing = facing;
}

void TLcfFieldScene::PerformTeleport() {
  TLcfgParty& party = world_.Party();
  if (!TeleportPending || party.Boarding || party.Leaving) return;
  messages_.Window().Close();
  TVesperBoard& screen = context_.draw.Screen();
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
    party.SetPosition(TeleportMap, TeleportX, TeleportY);
    // A new map would stop the screen flash, erase the pictures and stop a battle
    // animation on the map; none of them is kept yet.
    if (screen.brightness <= 0) party.StandStill();
    if (TeleportFacing >= 1 && TeleportFacing <= 4) party.Direction = kTeleportFacing[TeleportFacing];
    party.UpdateFacing();
    RefreshAfterTeleport();
    context_.draw.Resync();
  }
  if (wasShown) ShowScreen(context_.system.Transition(TTransitionKind::TeleportShow));
}

void TLcfFieldScene::RefreshAfterTeleport() {
  for (auto& event : world_.Map().Events) event->UpdatedThisFrame = false;
  RunParallelCommonEvents();
  for (auto& event : world_.Map().Events) event->Update();
}

TPoint TLcfFieldScene::TransitionFocus() const {
  auto& party = const_cast<TWorld&>(world_).Party();
  return {party.ScreenX(), party.ScreenY() - 16};
}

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
    std::stable_sort(layer.begin(), layer.end(), [party](TLcfgCharacter* a, TLcfgCharacter* b) {
      if (a->Layer != b->Layer) return a->Layer < b->Layer;
      if (a->ScreenY() != b->ScreenY()) return a->ScreenY() < b->ScreenY();
      if ((a == party) != (b == party)) return b == party;
      return a->ScreenX() < b->ScreenX();
    });
  }
}

void TLcfFieldScene::DrawTiles(int32_t firstX, int32_t firstY, int32_t offsetX, int32_t offsetY, bool stars) {
  TLcfgMap& map = world_.Map();
  TLcfChipSetGraphic& tiles = map.TilesetGraphic();
  const TChipSetSettings& settings = map.Tiles();
  TVesperBoard& screen = context_.draw.Screen();
  uint32_t counter = world_.FrameCounter;
  for (int32_t row = -1; row < kGridRows - 1; ++row) {
    for (int32_t column = -1; column < kGridColumns - 1; ++column) {
      int32_t lower = map.LowerTileAt(firstX + column, firstY + row);
      if (lower < 0) continue;
      int32_t upper = map.UpperTileAt(firstX + column, firstY + row);
      int32_t x = 16 * column - offsetX, y = 16 * row - offsetY;
      bool lowerStar = (settings.LowerFlagsOf(lower) & kStarTile) != 0;
      bool upperStar = upper >= 0 && settings.IsStarTile(upper);
      if (lowerStar == stars) tiles.DrawTile(screen, x, y, lower, 16, counter);
      if (upper >= 0 && upperStar == stars) tiles.DrawTile(screen, x, y, upper, 16, counter);
    }
  }
}

void TLcfFieldScene::Draw() {
  DrawWhenLate = false;
  std::vector<TLcfgCharacter*> layers[3];
  SortCharacters(layers);
  TVesperBoard& screen = context_.draw.Screen();
  screen.Clear();
  TLcfgMap& map = world_.Map();
  int32_t sx = map.ScrollX - world_.ShakeX * 16, sy = map.ScrollY - world_.ShakeY * 16;
  int32_t firstX = FloorDiv(sx, 256), firstY = FloorDiv(sy, 256);
  // Pixel offsets within the first tile, positive also left of or above the map's origin.
  int32_t offsetX = FloorDiv(sx, 16) - 16 * firstX, offsetY = FloorDiv(sy, 16) - 16 * firstY;
  DrawTiles(firstX, firstY, offsetX, offsetY, false);
  for (TLcfgCharacter* c : layers[0]) c->Draw(screen);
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
