#include "shell/GameMain.h"

#include <array>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>

#include "assets/AssetFinder.h"
#include "assets/GameArchive.h"
#include "assets/GameList.h"
#include "files/LD_DataBase.h"
#include "audio/AudioTunewell.h"
#include "files/IniFile.h"
#include "files/TextToInteger.h"
#include "graphics/BuiltinResources.h"
#include "platform/Error.h"
#include "platform/FileSync.h"
#include "platform/Keys.h"
#include "platform/TextCodec.h"
#include "assets/GameFolderCodePage.h"
#include "platform/CodePage.h"
#include "platform/LibraryMessages.h"
#include "scenes/GameListScreen.h"
#include "scenes/HeadlessRuntime.h"
#include "scenes/LS_Battle.h"
#include "scenes/LS_Field.h"
#include "shell/Screenshot.h"
#include "shell/ScriptedRun.h"
#include "world/LGD_Event.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrameRate = 60;
constexpr int kMaxLag = 20;
constexpr const char* kVersion = YARROW_VERSION;
// Game frames per shown frame while fast-forward is held.
constexpr int kFastForwardFrames = 4;
constexpr uint32_t kTitleNoteMs = 2000;

double MillisecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

std::string TFrameStats::Line(uint64_t frames) const {
  double seconds = MillisecondsSince(start) / 1000.0;
  char line[256];
  std::snprintf(line, sizeof line,
                "stats: frames=%llu fps=%.1f update_ms_mean=%.3f update_ms_max=%.3f draw_ms_mean=%.3f draw_ms_max=%.3f",
                static_cast<unsigned long long>(frames), seconds > 0 ? frames / seconds : 0.0,
                passes ? updateTotal / passes : 0.0, updateMax, draws ? drawTotal / draws : 0.0, drawMax);
  return line;
}

TFormLcfGameMain::TFormLcfGameMain(TProgramFlags flags, TDevices devices, const TOptions& options,
                                   TSettingsStore& settings)
    : flags_(std::move(flags)), devices_(devices), options_(options), settings_(settings) {}

TFormLcfGameMain::~TFormLcfGameMain() = default;

void TFormLcfGameMain::FormCreate() {
  draw_ = std::make_unique<TVesperDraw>(devices_.clock, devices_.display, devices_.input);
  draw_->onMain = [this] { VesperDrawMain(); };
  draw_->SetFrameRate(kFrameRate);
  draw_->SetMaxLag(kMaxLag);
  draw_->SetScreenZoom(true);
  draw_->SetWindowScale(settings_.Run().windowScale);
  draw_->onOtherKey = [this](uint8_t key) { PlayerKeyPressed(key); };
  draw_->useMovie = true;
  draw_->SetScreenMode(flags_.ScreenMode);
  draw_->alwaysActive = options_.alwaysActive;
  draw_->sleepUntilDue = !options_.headless;
  draw_->waitOnClock = platform::TimersTickInClockSleeps();
  draw_->Initialize();

  // The title lives in the ini named after the program file; "FullPackageFlag" is
  // always read from "Yarrow.ini".
  const TIniFile ini = ReadIniFile(devices_.assets.FindGameFile(flags_.ProgramName + ".ini"));
  gameTitle_ = platform::DecodeGameText(ini.ReadString("Yarrow", "GameTitle", "Untitled"));
  devices_.display.SetTitle(gameTitle_);
}

void TFormLcfGameMain::ApplySettings(const TPlayerSettings& settings) {
  draw_->SetWindowScale(settings.windowScale);
  devices_.display.SetSmoothScaling(settings.scaling == TScaling::Smooth);
  TunewellSetPlayerVolumes(settings.musicVolume, settings.soundVolume);
  if (input_) input_->SetBindings(settings.keys, settings.joystick);
}

void TFormLcfGameMain::PlayerKeyPressed(uint8_t key) {
  if (settingsScreen_ && settingsScreen_->KeyPressed(key)) return;
  if (key == settings_.Run().PlayerKey(TPlayerKey::Screenshot)) SaveScreenshot();
  if (key == settings_.Run().PlayerKey(TPlayerKey::Settings)) settingsKeyPressed_ = true;
}

void TFormLcfGameMain::RunSettingsFrame() {
  input_->Poll();
  settingsScreen_->Update();
  settingsScreen_->Draw();
  draw_->Present();
  draw_->WaitFrame();
}

bool TFormLcfGameMain::FastForwardHeld() const {
  return devices_.input.IsActive() && devices_.input.IsKeyDown(settings_.Run().PlayerKey(TPlayerKey::FastForward));
}

// Fast-forward stops short of its frames when they take longer than a shown frame,
// so that the window still answers; on the simulated clock they never do.
bool TFormLcfGameMain::EndsShownFrame(int passesThisFrame, uint32_t frameStart) {
  if (passesThisFrame >= kFastForwardFrames || !FastForwardHeld()) return true;
  return draw_->Elapsed() - frameStart >= static_cast<uint32_t>(1000 / kFrameRate);
}

void TFormLcfGameMain::SaveScreenshot() {
  if (!draw_->Screen().HasImage()) return;
  try {
    const std::string path = TakeScreenshot(draw_->Screen(), GetPicturesFolder(SystemEnvironment()), gameTitle_,
                                            std::time(nullptr));
    ShowTitleNote("screenshot " + fs::path(path).filename().string());
  } catch (const std::exception& e) {
    platform::ReportToStderr("yarrow", e.what());
    ShowTitleNote("screenshot not saved");
  }
}

void TFormLcfGameMain::ShowTitleNote(const std::string& note) {
  devices_.display.SetTitle(gameTitle_ + " - " + note);
  titleNoteEnds_ = devices_.clock.Milliseconds() + kTitleNoteMs;
}

void TFormLcfGameMain::ExpireTitleNote() {
  if (!titleNoteEnds_ || static_cast<int32_t>(devices_.clock.Milliseconds() - *titleNoteEnds_) < 0) return;
  titleNoteEnds_.reset();
  devices_.display.SetTitle(gameTitle_);
}

void TFormLcfGameMain::OpenAudio() {
  TunewellCreate();
  TAudioDevices audio;
  audio.Audio = &devices_.audio;
  audio.Clock = &devices_.clock;
  audio.MainTimers = &draw_->MainTimers();
  audio.Midi = &devices_.midi;
  audio.MidiTimers = &devices_.timers;
  audio.MainQueue = &draw_->MainQueue();
  audio.OpenMp3 = devices_.openMp3;
  TunewellSetDevices(audio);
  // The front reports failure instead of raising: a game without sound still plays.
  if (!TunewellOpenMidi()) platform::ReportToStderr("yarrow", "MIDI music is not available: " + TunewellLastError());
  if (!TunewellOpenWave()) platform::ReportToStderr("yarrow", "wave sound is not available");
  // A movie's sound plays in the front's mixer, which stays open while the wave output
  // is closed around the movie.
  draw_->movies = {devices_.openMovie,
                   [](platform::MovieDecoder& decoder) { return TunewellStartMovieSound(decoder); }};
  if (devices_.offline) {
    // Nothing plays a silent mix, so pull one frame of it per frame: sounds then end
    // and loop on time, the same on every run.
    int frames = devices_.offline->SampleRate() / 60;
    draw_->hooks.frameEnded = [this, frames](uint64_t) { devices_.offline->Render(frames); };
  }
  if (devices_.frameEnded) {
    draw_->hooks.frameEnded = [earlier = draw_->hooks.frameEnded, counter = devices_.frameEnded](uint64_t frame) {
      if (earlier) earlier(frame);
      counter();
    };
  }
}

TSaveFolder TFormLcfGameMain::SaveFolder() const {
  TSaveFolder folder{flags_.GameFolder, flags_.SavesInDataFolder, {}, flags_.GameArchive};
  if (options_.verbose) {
    try {
      std::fprintf(stderr, "yarrow: saves go to %s\n", SaveFolderOf(folder).c_str());
    } catch (const EGameError& e) {
      std::fprintf(stderr, "yarrow: %s\n", e.what());
    }
  }
  return folder;
}

void TFormLcfGameMain::FormShow() {
  input_ = std::make_unique<TMultiInput>(devices_.input, devices_.timers);
  std::function<double()> saveClock;
  if (options_.headless) saveClock = [] { return kHeadlessSaveTime; };
  game_ = std::make_unique<TGameAssembly>(TGameAssemblyLinks{*draw_, *input_, devices_.assets, devices_.glyphs,
                                                             flags_.GameFolder,
                                                             SaveFolder(),
                                                             saveClock, [this] { draw_->Resync(); }});
  game_->random.Seed(options_.seed ? *options_.seed : devices_.clock.Milliseconds());
  game_->LoadProject();
  game_->saveData.ResetAll();
  TSceneFlags sceneFlags;
  sceneFlags.testPlay = flags_.IsTestPlay;
  sceneFlags.testCard = options_.testCard;
  sceneFlags.showLogo = flags_.ShowLogo;
  sceneFlags.showTitle = flags_.ShowTitle;
  sceneFlags.endScriptKeyHeld = [this] { return devices_.input.IsKeyDown(vk::F10); };
  sceneFlags.debugKeyHeld = [this] { return devices_.input.IsKeyDown(vk::F9); };
  // A script held back by the frame's work limit would puzzle the game's maker.
  if (flags_.IsTestPlay || options_.verbose) {
    sceneFlags.reportScriptLimit = [](const std::string& message) { platform::ReportToStderr("yarrow", message); };
  }
  game_->MakeScenes(sceneFlags);
  settings_.applied = [this](const TPlayerSettings& settings) { ApplySettings(settings); };
  settingsServices_ = std::make_unique<TSystemWindowServices>(game_->system, game_->dataBase);
  settingsScreen_ = std::make_unique<TSettingsScreen>(TSettingsScreenLinks{
      *draw_, *input_, devices_.input, game_->system.Graphic(), *settingsServices_, settings_});
  ApplySettings(settings_.Run());
}

void TFormLcfGameMain::ResetGame() {
  TunewellStopMusic();
  TunewellStopSounds();
  if (settingsScreen_ && settingsScreen_->IsOpen()) settingsScreen_->Close();
  settingsKeyPressed_ = false;
  TVesperBoard& screen = draw_->Screen();
  screen.Clear();
  screen.brightness = 0;
  draw_->Present();
  game_->saveData.ResetAll();
  for (int i = 0; i < kSceneDebug; ++i) game_->Scene(i).Reset();  // the debug scene keeps its state
  while (devices_.input.IsKeyDown(vk::F12)) draw_->WaitFrame();
  for (int i = 0; i < 20; ++i) draw_->WaitFrame();
  if (flags_.IsBattleTest) SetUpBattleTest();
  else if (options_.startMap) StartOnMap(*options_.startMap);
  else game_->system.SceneIndex = kSceneTitle;
}

void TFormLcfGameMain::StartOnMap(const TStartPlace& place) {
  // The state was reset just now, so this is a new game in all but its place.
  TLcfFieldScene& field = game_->Field();
  field.MoveParty(place.mapId, place.x, place.y);
  if (!game_->Play().World().Map().IsInside(place.x, place.y)) {
    throw EGameError("--start-map: tile (" + std::to_string(place.x) + ", " + std::to_string(place.y) +
                     ") is outside map " + std::to_string(place.mapId) + ".");
  }
  game_->system.SceneIndex = kSceneField;
}

void TFormLcfGameMain::SetUpBattleTest() {
  game_->system.SceneIndex = kSceneBattle;
  std::array<int32_t, 4> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) {
    const size_t at = i + 3;
    const std::optional<int32_t> number = at < flags_.arguments.size() ? TextToInteger(flags_.arguments[at]) : std::nullopt;
    if (!number) throw EGameError("Event script referenced a monster group that does not exist.");
    numbers[i] = *number;
  }
  const auto [troop, formation, condition, terrain] = numbers;
  const TLctDataBase& db = game_->dataBase;
  if (terrain > 0 && !db.Terrain.Find(terrain)) {
    throw EGameError("Event script referenced a monster group that does not exist.");
  }
  TLcfBattleScene& battle = game_->Battle();
  battle.BattleTest = true;
  battle.Setup.CanEscape = true;
  battle.Setup.TroopId = troop;
  battle.Setup.Formation = formation;
  battle.Setup.Condition = condition;
  battle.Setup.Terrain = terrain;
  const bool terrainBackdrop = formation == 0 && db.BattleSystem.Placement == 1 && terrain >= 1;
  battle.Setup.BackdropName = terrainBackdrop ? db.Terrain.ById(terrain).BackdropFile : db.System.TestBackdrop;
  game_->Play().PartyInfo().SetUpTestParty();
  game_->system.PlaySystemMusic(TSystemMusicKind::Battle);
  game_->system.PlaySystemSound(TSystemSoundKind::BattleStart);
}

void TFormLcfGameMain::VesperDrawMain() {
  ResetGame();
  int passesThisFrame = 0;
  uint32_t frameStart = draw_->Elapsed();
  while (!flags_.IsBattleTest || game_->system.SceneIndex == kSceneBattle) {
    if (std::exchange(settingsKeyPressed_, false)) {
      if (settingsScreen_->IsOpen()) settingsScreen_->Close();
      else settingsScreen_->Open();
    }
    if (settingsScreen_->IsOpen()) {
      RunSettingsFrame();
      frameStart = draw_->Elapsed();
      ExpireTitleNote();
      continue;
    }
    uint8_t scene = game_->system.SceneIndex;
    auto updateStart = std::chrono::steady_clock::now();
    game_->Scene(scene).RunFrame();
    double updateMs = MillisecondsSince(updateStart);
    stats_.updateTotal += updateMs;
    stats_.updateMax = std::max(stats_.updateMax, updateMs);
    ++stats_.passes;
    if (game_->system.SceneIndex != scene) continue;  // the new scene updates at once, nothing drawn
    // Fast-forward runs whole game frames, each exactly as it would run unhurried;
    // only the pictures between them are never drawn.
    if (!EndsShownFrame(++passesThisFrame, frameStart)) continue;
    passesThisFrame = 0;
    // The field asks for the frame in which the message window finishes closing.
    const bool drawWhenLate = scene == kSceneField && game_->Field().DrawWhenLate;
    if (draw_->Lag() < draw_->MaxLag() / 2 || drawWhenLate) {
      auto drawStart = std::chrono::steady_clock::now();
      game_->Scene(scene).Draw();
      draw_->Present();
      double drawMs = MillisecondsSince(drawStart);
      stats_.drawTotal += drawMs;
      stats_.drawMax = std::max(stats_.drawMax, drawMs);
      ++stats_.draws;
    }
    draw_->WaitFrame();
    frameStart = draw_->Elapsed();
    ExpireTitleNote();
  }
  closed_ = true;  // a battle test ends with its battle
}

void TFormLcfGameMain::FormCloseQuery() {
  for (int i = 0; i < 2; ++i) {
    draw_->Screen().Clear();
    draw_->Present();
  }
  TunewellFree();
  draw_->Shutdown();
}

int TFormLcfGameMain::ErrorHook(const std::string& message) {
  // Leave full screen first so that the message can be seen.
  if (draw_ && draw_->ScreenMode() == smFullScreen) {
    try {
      draw_->SetScreenMode(smWindow);
    } catch (const std::exception&) {
    }
  }
  devices_.display.ShowMessage(gameTitle_, message);
  return 1;
}

bool TFormLcfGameMain::EndedByGame() const { return draw_ && draw_->ClosedByGame(); }

int TFormLcfGameMain::Run(TScriptedRun* sharedScript) {
  std::unique_ptr<TScriptedRun> ownScript;
  TScriptedRun* scripted = sharedScript;
  int exitCode = 0;
  try {
    FormCreate();
    OpenAudio();
    if (!scripted) scripted = (ownScript = std::make_unique<TScriptedRun>(options_, devices_.input)).get();
    scripted->Attach(*draw_);
    FormShow();
    scripted->SetStateSource([this] { return SaveDataToJson(game_->saveData); });
    while (!closed_) draw_->Idle();
  } catch (const EVesperDrawAbort&) {
    // the window was closed: end quietly
  } catch (const std::bad_alloc&) {
    exitCode = ErrorHook("Insufficient memory.");
  } catch (const EOptionError& e) {
    std::fprintf(stderr, "yarrow: %s\n", e.what());
    exitCode = 2;
  } catch (const std::exception& e) {
    exitCode = ErrorHook(e.what());
  }
  if (draw_ && draw_->Screen().HasImage()) {
    try {
      FormCloseQuery();
    } catch (const std::exception&) {
    }
  }
  if (scripted) scripted->SetStateSource({});  // the game's state goes with the form
  if (options_.stats && draw_) {
    std::printf("%s presents=%llu unchanged=%llu\n", stats_.Line(draw_->FrameNumber()).c_str(),
                static_cast<unsigned long long>(draw_->DisplayPresents()),
                static_cast<unsigned long long>(draw_->UnchangedPresents()));
  }
  return exitCode;
}

namespace {

// The folder of the program file as it was called, not the resolved link target, so
// that a link placed in a game folder plays that game.
fs::path ProgramFolder(const std::string& programPath) {
  fs::path path(programPath);
  if (!path.has_parent_path()) {
    const char* pathList = std::getenv("PATH");
    std::string list = pathList ? pathList : "";
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      fs::path candidate = fs::path(list.substr(start, end - start)) / path;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return fs::absolute(candidate).parent_path();
      start = end + 1;
    }
    return fs::current_path();
  }
  return fs::absolute(path).parent_path();
}

bool OwnerCannotWrite(const std::string& programPath) {
  std::error_code ec;
  auto status = fs::status(programPath, ec);
  if (ec) return false;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

TProgramFlags FlagsFromArguments(const TOptions& options, const TPlayerSettings& settings, const fs::path& folder,
                                 const std::string& programPath) {
  TProgramFlags flags;
  flags.GameFolder = folder.string();
  if (flags.GameFolder.empty() || flags.GameFolder.back() != '/') flags.GameFolder += '/';
  flags.GameFolderName = folder.filename().string();
  flags.ProgramName = fs::path(programPath).stem().string();
  const auto& args = options.positional;
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
  flags.IsBattleTest = arg(0) == "BattleTest";
  flags.IsTestPlay = flags.IsBattleTest || arg(0) == "TestPlay";
  flags.ShowLogo = !flags.IsTestPlay;
  flags.ShowTitle = arg(1) != "HideTitle";
  flags.ScreenMode = (arg(2) == "Window" || options.window || !settings.fullScreen) ? smWindow : smFullScreen;
  flags.SavesInDataFolder = OwnerCannotWrite(programPath) || !platform::IsWritableFolder(flags.GameFolder);
  flags.arguments = args;
  return flags;
}

// The game folder in the cache that the archive unpacks to, unpacked now unless an
// earlier start did; nothing, after one line saying why, for an archive that is refused.
std::optional<fs::path> UnpackArchive(const fs::path& archive, const TOptions& options) {
  TArchiveUnpackOptions unpack;
  if (options.encoding) unpack.codePage = platform::ParseCodePage(*options.encoding);
  unpack.detectCodePage = [&options](const std::string& gameFolder) {
    TAssetFinder gameFiles(gameFolder);
    try {
      return ChooseGameCodePage(gameFiles, options.encoding).codePage;
    } catch (const ECodePageError&) {
      return platform::kDefaultCodePage;  // the same error comes again where it is reported
    }
  };
  const auto start = std::chrono::steady_clock::now();
  try {
    const TUnpackedGame game = UnpackGameArchive(archive.string(), GetGameCacheFolder(SystemEnvironment()), unpack);
    if (options.verbose) {
      std::fprintf(stderr, "yarrow: %s %s in %.0f ms\n", game.unpackedNow ? "unpacked the archive into" : "playing the archive from",
                   game.gameFolder.c_str(), MillisecondsSince(start));
    }
    return fs::path(game.gameFolder).parent_path();
  } catch (const platform::EArchiveError& e) {
    std::fprintf(stderr, "yarrow: %s: %s\n", archive.string().c_str(), e.what());
    return std::nullopt;
  }
}

fs::path ChooseGameFolder(const TOptions& options, const std::string& programPath) {
  if (options.gameFolder) return fs::absolute(*options.gameFolder);
  if (const char* env = std::getenv("YARROW_GAME_DIR"); env && *env) return fs::absolute(env);
  return ProgramFolder(programPath);
}

}  // namespace

namespace {

// Everything a run talks to, made once: real devices for a person, or a simulated clock,
// no window and a silent mixer for headless runs.
struct TRunDevices {
  platform::InputState input;
  std::unique_ptr<platform::Clock> systemClock;
  std::unique_ptr<platform::Timers> threadTimers;
  std::unique_ptr<platform::SimulatedClock> simulated;
  std::unique_ptr<platform::Display> display;
  std::unique_ptr<platform::AudioDevice> audio;
  platform::OfflineAudioDevice* offline = nullptr;  // set when nothing plays the mix
  std::unique_ptr<platform::MidiOut> midi;
  std::unique_ptr<platform::GlyphRenderer> glyphs;

  platform::Clock& Clock() { return simulated ? static_cast<platform::Clock&>(*simulated) : *systemClock; }
  platform::Timers& Timers() { return simulated ? static_cast<platform::Timers&>(*simulated) : *threadTimers; }
};

void MakeSilentAudio(TRunDevices& d) {
  auto offline = std::make_unique<platform::OfflineAudioDevice>();
  d.offline = offline.get();
  d.audio = std::move(offline);
  d.midi = platform::MakeNullMidiOut();
}

void MakeRunDevices(TRunDevices& d, const TOptions& options, const TPlatformFactories& factories, int codePage) {
  if (options.headless) {
    d.simulated = std::make_unique<platform::SimulatedClock>();
    d.display = platform::MakeNullDisplay(d.input);
  } else {
    d.systemClock = platform::MakeSystemClock();
    d.threadTimers = platform::MakeThreadTimers();
    d.display = factories.makeWindow(d.input);
  }
  if (options.headless || options.mute || !factories.makeAudio) {
    MakeSilentAudio(d);
  } else {
    try {
      d.audio = factories.makeAudio();
      d.midi = factories.makeMidi(*d.audio, options.soundFont.value_or(""));
    } catch (const std::exception& e) {
      // A machine without a sound card still plays the game, silently.
      platform::ReportToStderr("yarrow", std::string("no sound: ") + e.what());
      MakeSilentAudio(d);
    }
  }
  d.glyphs = factories.makeGlyphs ? factories.makeGlyphs(codePage) : std::make_unique<platform::BoxGlyphRenderer>();
}

}  // namespace

namespace {

// What a game's run shares with the game list it was chosen from: one window, one
// input state and one scripted run, so the frames of a test count on across both.
struct TListSession {
  TRunDevices& devices;
  TScriptedRun& scripted;
};

// Plays the game in folder (or archive); with a session, on its devices. endedByGame
// tells whether the game ended itself (its title's quit) rather than by the window or
// a frame limit.
int PlayGame(const TOptions& options, const std::string& programPath, const TPlatformFactories& factories,
             TSettingsStore& settings, fs::path folder, TListSession* session, bool& endedByGame) {
  std::error_code ec;
  std::optional<fs::path> archive;
  if (IsGameArchiveName(folder.string()) && fs::is_regular_file(folder, ec)) {
    archive = folder;
    std::optional<fs::path> unpacked = UnpackArchive(*archive, options);
    if (!unpacked) return 1;
    folder = *unpacked;
  }
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "yarrow: game folder not found: %s\n", folder.string().c_str());
    return 1;
  }
  TProgramFlags flags = FlagsFromArguments(options, settings.Run(), folder, programPath);
  if (archive) {
    flags.GameArchive = archive->string();
    flags.GameFolderName = archive->stem().string();
    flags.SavesInDataFolder = true;
  }

  // The code page holds for the whole run: every window, the fonts and the asset
  // lookup read the game's text in it. The folders are read for it with a finder of its
  // own, as the game's finder keeps listings whose keys follow the code page.
  TCodePageChoice codePage;
  try {
    TAssetFinder gameFiles(flags.GameFolder);
    codePage = ChooseGameCodePage(gameFiles, options.encoding);
  } catch (const ECodePageError& e) {
    std::fprintf(stderr, "yarrow: %s\n", e.what());
    return 2;
  }
  platform::SetGameCodePage(codePage.codePage);
  if (options.verbose) std::fprintf(stderr, "yarrow: %s\n", codePage.Line().c_str());
  if (const std::string note = ShapingNote(codePage.codePage); !note.empty()) std::fprintf(stderr, "yarrow: %s\n", note.c_str());

  TRunDevices own;
  TRunDevices& d = session ? session->devices : own;
  try {
    if (session) d.glyphs = factories.makeGlyphs ? factories.makeGlyphs(codePage.codePage) : std::make_unique<platform::BoxGlyphRenderer>();
    else MakeRunDevices(d, options, factories, codePage.codePage);
  } catch (const std::exception& e) {
    platform::ReportToStderr("yarrow", e.what());
    return 1;
  }
  // A game that does not declare itself complete needs the shared runtime package.
  TAssetFinder assets(flags.GameFolder, TRuntimePackageSettings{options.runtimePackage.value_or(""), SystemEnvironment()});
  if (IsRuntimePackageMissing(assets)) {
    d.display->ShowMessage(std::string(kRuntimePackageMissingCaption), std::string(kRuntimePackageMissingText));
    return 1;
  }
  TDevices devices{d.Clock(), d.Timers(), *d.display, d.input, assets, *d.audio, d.offline, *d.midi,
                   options.headless ? TMp3Opener() : factories.openMp3, *d.glyphs, factories.openMovie,
                   factories.frameEnded};
  TFormLcfGameMain form(std::move(flags), devices, options, settings);
  const int exitCode = form.Run(session ? &session->scripted : nullptr);
  settings.applied = nullptr;  // the form that applied them is gone
  endedByGame = form.EndedByGame();
  return exitCode;
}

bool HoldsGame(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / kDataBaseFileName, ec);
}

// The game list's folder: --games, else the one last listed, else the current folder.
fs::path ChooseGamesFolder(const TOptions& options, const TPlayerSettings& settings) {
  std::error_code ec;
  if (options.gamesFolder) return fs::absolute(*options.gamesFolder);
  if (!settings.gamesFolder.empty() && fs::is_directory(settings.gamesFolder, ec)) return settings.gamesFolder;
  return fs::current_path();
}

// One showing of the list on the session's devices: the chosen game, or nothing for
// Cancel. Throws EVesperDrawAbort when the window closes or the frame limit is reached.
std::optional<TListedGame> ChooseFromList(const TOptions& options, TSettingsStore& settings, TListSession& session,
                                          const TPlatformFactories& factories, const fs::path& folder) {
  TRunDevices& d = session.devices;
  platform::SetGameCodePage(platform::kDefaultCodePage);
  d.glyphs = factories.makeGlyphs ? factories.makeGlyphs(platform::kDefaultCodePage) : std::make_unique<platform::BoxGlyphRenderer>();
  TVesperDraw draw(d.Clock(), *d.display, d.input);
  draw.SetFrameRate(kFrameRate);
  draw.SetMaxLag(kMaxLag);
  draw.SetScreenZoom(true);
  draw.SetWindowScale(settings.Run().windowScale);
  draw.SetScreenMode(options.window || !settings.Run().fullScreen ? smWindow : smFullScreen);
  draw.alwaysActive = options.alwaysActive;
  draw.sleepUntilDue = !options.headless;
  draw.waitOnClock = platform::TimersTickInClockSleeps();
  draw.Initialize();
  d.display->SetTitle("Yarrow");
  TMultiInput input(d.input, d.Timers());
  input.SetBindings(settings.Run().keys, settings.Run().joystick);
  session.scripted.Attach(draw);
  std::vector<TListedGame> games = ListGames(folder.string());
  if (options.verbose) std::fprintf(stderr, "yarrow: %zu games in %s\n", games.size(), folder.string().c_str());
  TGameListScreen screen({draw, input, *d.glyphs}, folder.string(), games);
  screen.Select(settings.Run().lastGame);
  const std::optional<size_t> choice = screen.Run();
  draw.Shutdown();
  if (!choice) return std::nullopt;
  return games[*choice];
}

// The game list, and each game chosen from it, until Cancel on the list, the window
// closing or the frame limit; a game ended from its title comes back to the list.
int RunGameList(const TOptions& options, const std::string& programPath, const TPlatformFactories& factories,
                TSettingsStore& settings) {
  const fs::path folder = ChooseGamesFolder(options, settings.Run());
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "yarrow: games folder not found: %s\n", folder.string().c_str());
    return 1;
  }
  TRunDevices d;
  std::unique_ptr<TScriptedRun> scripted;
  try {
    MakeRunDevices(d, options, factories, platform::kDefaultCodePage);
    scripted = std::make_unique<TScriptedRun>(options, d.input);
  } catch (const EOptionError& e) {
    std::fprintf(stderr, "yarrow: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    platform::ReportToStderr("yarrow", e.what());
    return 1;
  }
  TListSession session{d, *scripted};
  while (true) {
    std::optional<TListedGame> game;
    try {
      game = ChooseFromList(options, settings, session, factories, folder);
    } catch (const EVesperDrawAbort&) {
      return 0;
    }
    if (!game) return 0;
    settings.Change([&](TPlayerSettings& s) {
      s.gamesFolder = folder.string();
      s.lastGame = game->path;
    });
    if (options.verbose) std::fprintf(stderr, "yarrow: playing %s\n", game->path.c_str());
    bool endedByGame = false;
    const int exitCode = PlayGame(options, programPath, factories, settings, game->path, &session, endedByGame);
    if (!endedByGame) return exitCode;
    d.input.ClearCloseRequest();
    d.input.ReleaseAllKeys();
  }
}

}  // namespace

int RunPlayer(const std::vector<std::string>& args, const std::string& programPath, const TPlatformFactories& factories) {
  TOptions options;
  try {
    options = ParseOptions(args);
  } catch (const EOptionError& e) {
    std::fprintf(stderr, "yarrow: %s\n%s", e.what(), UsageText().c_str());
    return 2;
  }
  if (options.showHelp) {
    std::printf("%s", UsageText().c_str());
    return 0;
  }
  if (options.showVersion) {
    std::printf("yarrow %s\n", kVersion);
    return 0;
  }
  platform::ShowLibraryMessages(options.verbose);
  // A headless run is a test or a measurement: the person's settings stay out of it.
  TSettingsStore settings(options.settingsFile           ? *options.settingsFile
                          : options.headless             ? std::string()
                                                         : PlayerSettingsPath(SystemEnvironment()));
  for (const std::string& warning : settings.Warnings()) platform::ReportToStderr("yarrow", warning);
  for (const TSettingValue& value : options.settingOverrides) settings.Override(value);  // checked when parsed
  RegisterBuiltinResources();

  const fs::path folder = ChooseGameFolder(options, programPath);
  const bool gameGiven = options.gameFolder || std::getenv("YARROW_GAME_DIR");
  if (options.gamesFolder || (!gameGiven && !HoldsGame(folder))) return RunGameList(options, programPath, factories, settings);
  bool endedByGame = false;
  return PlayGame(options, programPath, factories, settings, folder, nullptr, endedByGame);
}
