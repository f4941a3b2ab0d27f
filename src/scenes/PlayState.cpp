/*
 * Holds the running game's world, party, heroes, interpreter, teleport list and messages, and
 * wires them to each other and to the shared context through callback hooks. The constructor
 * builds the members and then fills in the world, script and hero hooks. The lambdas capture this
 * or the context's system, so the play state and the context must outlive the world and the
 * scripts that hold them. Reset clears the world and script state, and PlugInto registers each
 * piece with the save data as its own chunk, together with a reset for that piece.
 */
#include "scenes/PlayState.h"

#include <utility>

#include "audio/AudioTunewell.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_System.h"
#include "input/MultiInput.h"
#include "scenes/FieldParty.h"
#include "state/GameContext.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"
#include "state/SaveData.h"
#include "state/WorldSaves.h"
#include "world/LGD_Event.h"

TPlayState::TPlayState(TGameContext& context, TAssetFinder& assets, std::filesystem::path gameFolder)
    : context_(context),
      world_(context.dataBase, context.mapTree, assets, std::move(gameFolder), &context.input),
      partyInfo_(TPartyInfoServices{context.dataBase, FaceLoader(assets), {}, {}}),
      unitWorld_(context.dataBase),
      messages_(context, world_),
      systemCommands_(context, assets) {
  ConnectWorld();
  ConnectScripts();
  ConnectHeroes();
}

// This clears the map-side state and the messages; the party and the heroes are left as they are.
void TPlayState::Reset() {
  world_.Reset();
  interpreter_.Clear();
  teleports_.Reset();
  messages_.Window().Close();
  messages_.Pool().Clear();
}

void TPlayState::RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) {
  // Without a requestTeleport hook, the request is dropped.
  if (scripts_.hooks.requestTeleport) scripts_.hooks.requestTeleport(mapId, x, y, facing);
}

// The heroes reach the party, the random source, the scene index and the message pool;
// the party, the walker, the save header and the messages reach the heroes.
void TPlayState::ConnectHeroes() {
  unitWorld_.party = &partyInfo_;
  unitWorld_.random = [this](int32_t n) { return context_.random.Random(n); };
  unitWorld_.sceneIndex = [this] { return static_cast<int32_t>(context_.system.SceneIndex); };
  unitWorld_.postMessage = [this](const std::string& line) { messages_.Pool().Add(line); };
  unitWorld_.getSwitch = [this](int32_t id) { return context_.system.GetSwitch(id); };
  unitWorld_.menuSkillUsable = [this](const TLcfSkillItem& skill) { return MenuSkillUsable(skill); };
  // Hurting ground and hurting conditions flash the screen red.
  unitWorld_.flashHurt = [this] { world_.Screen().StartFlash(31, 10, 10, 20, 6, 0); };
  partyInfo_.AttachHeroes(&heroes_);
  messages_.ConnectHeroes(heroes_, partyInfo_);
  scripts_.hooks.heroes = &heroes_;
  scripts_.hooks.checkGameOver = [this] { CheckGameOver(); };
  TWorldHooks& hooks = world_.hooks;
  hooks.terrainDamage = [this](int32_t damage) { return TerrainDamage(damage); };
  // The party's step count goes up first, and then each member's step effects get the new count;
  // empty slots are skipped.
  hooks.countStep = [this] {
    partyInfo_.CountStep();
    for (int32_t slot = 0; slot < partyInfo_.MemberCount; ++slot) {
      if (TLcfgPlayerItem* hero = partyInfo_.MemberAt(slot)) hero->StepEffects(partyInfo_.StepCount);
    }
  };
  // When no hero has the id, file, index and transparent keep whatever values the caller set.
  hooks.heroSprite = [this](int32_t heroId, std::string& file, int32_t& index, bool& transparent) {
    if (const TLcfgPlayerItem* hero = heroes_.Find(heroId)) {
      const THeroSprite sprite = hero->GetSprite();
      file = sprite.file;
      index = sprite.index;
      transparent = sprite.transparent;
    }
  };
}

// Teleporting needs a destination besides the escape point, escaping an escape point;
// neither works from the airship.
bool TPlayState::MenuSkillUsable(const TLcfSkillItem& skill) {
  const TLcfgParty& walker = world_.Party();
  if (walker.InVehicle && walker.Vehicle == vkAirship) return false;
  // A teleport needs more than one entry in the teleport list; with a single stored point the
  // result is false.
  if (skill.Type == TSkillType::Teleport) return context_.system.TeleportAllowed != 0 && teleports_.Count() > 1;
  if (skill.Type == TSkillType::Escape) return context_.system.EscapeAllowed != 0 && teleports_.EscapePoint().DestMapId > 0;
  // Skill types other than teleport and escape are never usable here.
  return false;
}

bool TPlayState::TerrainDamage(int32_t damage) {
  bool hurt = false;
  for (int32_t slot = 0; slot < partyInfo_.MemberCount; ++slot) {
    TLcfgPlayerItem* hero = partyInfo_.MemberAt(slot);
    if (!hero) continue;
    // A negative damage heals each member: -5 restores 5 HP and does not count as hurt. Otherwise,
    // including a damage of 0, every member without terrain immunity loses HP, the hurt flash runs
    // once for each such member, and the result tells whether any member was hurt.
    if (damage < 0) {
      hero->HealHp(-damage);
    } else if (!hero->NoTerrainDamage()) {
      hero->LoseHp(damage, false);
      if (unitWorld_.flashHurt) unitWorld_.flashHurt();
      hurt = true;
    }
  }
  return hurt;
}

void TPlayState::CheckGameOver() {
  // The game ends only when everyone is dead and the field scene is current; in any other scene
  // the check does nothing.
  if (!partyInfo_.AllDead() || context_.system.SceneIndex != kSceneField) return;
  // The message window closes before the game-over command runs.
  messages_.Window().Close();
  systemCommands_.GameOver();
}

// The save slots show the leader's name, level and HP and every member's face.
void TPlayState::DescribeParty(TLcfgSaveHeader& header) {
  // With no leader, the name, level and HP fields are left as they were.
  if (const TLcfgPlayerItem* leader = partyInfo_.MemberAt(0)) {
    header.LeaderName = leader->GetName();
    header.LeaderLevel = leader->Level;
    header.LeaderHp = leader->Hp;
  }
  // Faces fill at most kFaceSlots slots, in party order; an empty slot gets no face.
  for (int32_t slot = 0; slot < partyInfo_.MemberCount && slot < TLcfgSaveHeader::kFaceSlots; ++slot) {
    if (const TLcfgPlayerItem* hero = partyInfo_.MemberAt(slot)) {
      const THeroFace face = hero->GetFace();
      header.SetFace(slot, face.file, face.index);
    }
  }
}

void TPlayState::ConnectWorld() {
  TWorldHooks& hooks = world_.hooks;
  hooks.random = [this](int32_t n) { return context_.random.Random(n); };
  hooks.playSound = [this](const TLcfSound& sound) { context_.system.PlaySound(sound); };
  hooks.playMusic = [this](const TLcfMusic& music) { context_.system.PlayMusic(music); };
  hooks.menuAllowed = [this] { return context_.system.MenuAllowed != 0; };
  hooks.openMenu = [this] { context_.system.SceneIndex = kSceneMenu; };
  hooks.memoriseMapMusic = [this] { context_.system.MapMusic = context_.system.CurrentMusic; };
  hooks.playMapMusic = [this] {
    // The stored map music is played without its fade-in.
    context_.system.MapMusic.FadeIn = 0;
    context_.system.PlayMusic(context_.system.MapMusic);
  };
  hooks.setMapMusic = [this](const TLcfMusic& music) { context_.system.MapMusic = music; };
  hooks.mapPermissions = [this](int32_t teleport, int32_t escape, int32_t save) {
    // A setting of 0 leaves the permission as it is, 1 allows it and any other value forbids it;
    // for example, settings (0, 1, 2) keep teleport as it was, allow escape and forbid saving.
    auto apply = [](uint8_t& permission, int32_t setting) {
      if (setting != 0) permission = setting == 1;
    };
    apply(context_.system.TeleportAllowed, teleport);
    apply(context_.system.EscapeAllowed, escape);
    apply(context_.system.SavingAllowed, save);
  };
  hooks.battleBackdrop = [this](const std::string& backdrop) {
    context_.system.BattleBackground = backdrop;
    // A new backdrop sets the terrain back to 0.
    context_.system.BattleTerrain = 0;
  };
  hooks.drawShadow = [this](TVesperBoard& board, int32_t x, int32_t y, int32_t strength) {
    context_.system.Graphic().DrawShadow(board, x, y, strength);
  };
  hooks.battleStarted = [this] { return context_.system.SceneIndex == kSceneBattle; };
}

void TPlayState::ConnectScripts() {
  TWorldHooks& hooks = world_.hooks;
  TLcfgSystem& system = context_.system;
  // These lambdas hold a reference to the context's system, not to this state.
  hooks.getSwitch = [&system](int32_t id) { return system.GetSwitch(id); };
  hooks.setSwitch = [&system](int32_t id, bool on) { system.SetSwitch(id, on); };
  hooks.getVariable = [&system](int32_t id) { return system.GetVariable(id); };
  hooks.eventsMoveDuringScripts = [&system] { return system.MessageLetsEventsRun != 0; };
  // Each call wraps the current map in a fresh TLcfgEvent.
  hooks.refreshPages = [this] { TLcfgEvent(world_.Map()).RefreshPages(); };
  hooks.interpreterRunning = [this] { return interpreter_.IsRunning(); };
  hooks.eventWaitsToStart = [this] {
    return world_.CommonEvents().AnyWantsAutoStart() || TLcfgEvent(world_.Map()).AnyStartRequested();
  };
  // Every runner made this way shares scripts_, whose hooks are filled in below and in
  // ConnectHeroes.
  hooks.makeRunner = [this] { return std::make_unique<TLcfgRegularScripter>(scripts_); };
  ConnectPartyToWorld(hooks, partyInfo_);
  scripts_.hooks.party = &partyInfo_;
  TScripterHooks& scripts = scripts_.hooks;
  scripts.setVariable = [&system](int32_t id, int32_t value) { system.SetVariable(id, value); };
  scripts.sceneIndex = [&system] { return static_cast<int32_t>(system.SceneIndex); };
  scripts.variableCount = [&system] { return system.VariableCount(); };
  messages_.Connect(scripts);
  hooks.messageShown = [this] { return messages_.Shown(); };
  scripts.system = &systemCommands_;
  scripts.musicLooped = [] { return TunewellMusicLooped(); };
  // The end-script key counts only in test play and only when a key reader is attached.
  scripts.endScriptHeld = [this] { return testPlay && endScriptKeyHeld && endScriptKeyHeld(); };
  // walkThrough is true only in test play while Ctrl is held.
  hooks.walkThrough = [this] { return testPlay && context_.input.IsHeld(TGameButton::Ctrl); };
  scripts.teleports = &teleports_;
  scripts.frameCounter = [&system] { return static_cast<uint32_t>(system.FrameCounter); };
  scripts.workLimitReached = [this](const std::string& where) { ReportScriptLimit(where); };
}

void TPlayState::ReportScriptLimit(const std::string& where) {
  // std::exchange sets the flag and returns its old value, so only the first limit is reported.
  // With no reporter attached, the flag stays clear, so a reporter attached later still gets that
  // first report.
  if (!reportScriptLimit || std::exchange(scriptLimitReported_, true)) return;
  reportScriptLimit("the event scripts did more costly work in one frame than a game needs (ranges over many ids, "
                    "copies of long scripts, page checks or teleports), first on " + where +
                    "; such scripts now go on a frame later (said once)");
}

void TPlayState::PlugInto(TLcfgSaveData& saveData, bool loadMaps) {
  PlugWorldRecords(saveData, world_, teleports_, loadMaps);
  // AsSaved is set when the maps are not loaded, both here and for the common events below.
  heroes_.AsSaved = !loadMaps;
  // Each chunk is registered with the object it fills and a reset for that object; the lambdas
  // capture members of this state or of the world by reference.
  saveData.Plug(kSaveHeroesChunk, &heroes_, [this] { heroes_.Reset(); });
  PlugPartyRecord(saveData, partyInfo_);
  TLcfgScreen& screen = world_.Screen();
  saveData.Plug(kSaveScreenChunk, &screen, [&screen] { screen.Reset(); });
  TLcfgPicture& pictures = world_.Pictures();
  saveData.Plug(kSavePicturesChunk, &pictures, [&pictures] { pictures.Reset(); });
  TLcfgPanorama& panorama = world_.Panorama();
  saveData.Plug(kSavePanoramaChunk, &panorama, [&panorama] { panorama.Reset(); });
  // The save header's party details are filled in through DescribeParty.
  saveData.describeParty = [this](TLcfgSaveHeader& header) { DescribeParty(header); };
  saveData.Plug(kSaveInterpreterChunk, &interpreter_, [this] { interpreter_.Clear(); });
  TLcfgCommonEvent& commonEvents = world_.CommonEvents();
  commonEvents.AsSaved = !loadMaps;
  saveData.Plug(kSaveCommonEventsChunk, &commonEvents, [&commonEvents] { commonEvents.Reset(); });
}
