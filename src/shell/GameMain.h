#pragma once
// The main window and the heartbeat of the game: start-up in a fixed order, the main
// loop that updates and draws one scene per frame, the game reset (start-up, F12 and
// every return to the title) and the error hook.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetFinder.h"
#include "audio/MP3Player.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_System.h"
#include "platform/AudioDevice.h"
#include "platform/Glyphs.h"
#include "platform/MidiOut.h"
#include "platform/MovieDecoder.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/InputState.h"
#include "scenes/GameAssembly.h"
#include "scenes/SceneWindows.h"
#include "scenes/SettingsScreen.h"
#include "shell/Options.h"

class TScriptedRun;

// Set once at start-up from the command line and the game folder.
struct TProgramFlags {
  std::string GameFolder;  // with a trailing separator
  std::string GameFolderName;
  std::string ProgramName;  // the program file's name without extension
  bool IsBattleTest = false;
  bool IsTestPlay = false;
  bool ShowLogo = true;
  bool ShowTitle = true;
  // The archive the game was unpacked from; empty for a game in a folder.
  std::string GameArchive;
  // The game cannot be written where it is (an archive, a read-only folder, a program
  // file whose owner-write bit is off): its saves go to the data folder.
  bool SavesInDataFolder = false;
  TScreenMode ScreenMode = smFullScreen;
  std::vector<std::string> arguments;  // the positional arguments, argument 1 first
};

// The devices a run talks to: real ones, or the simulated clock and null display of
// headless runs and tests.
struct TDevices {
  platform::Clock& clock;
  platform::Timers& timers;
  platform::Display& display;
  platform::InputState& input;
  TAssetFinder& assets;
  platform::AudioDevice& audio;
  platform::OfflineAudioDevice* offline;  // set when nothing plays the mix (headless, --mute)
  platform::MidiOut& midi;
  TMp3Opener openMp3;
  platform::GlyphRenderer& glyphs;
  platform::MovieOpener openMovie;  // none: a movie ends the game with "Unable to use DirectShow"
  std::function<void()> frameEnded;  // after every frame of the game, where the platform counts them
};

struct TFrameStats {
  uint64_t passes = 0, draws = 0;
  double updateTotal = 0, updateMax = 0, drawTotal = 0, drawMax = 0;  // milliseconds
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::string Line(uint64_t frames) const;
};

class TFormLcfGameMain {
 public:
  TFormLcfGameMain(TProgramFlags flags, TDevices devices, const TOptions& options, TSettingsStore& settings);
  ~TFormLcfGameMain();

  // The application's message loop: runs until the window closes, a battle test ends or
  // an error ends the program. Returns the process exit code.
  // Runs the game until it ends; a run that goes on afterwards (the game list) passes
  // its scripted run, which then also counts this game's frames.
  int Run(TScriptedRun* sharedScript = nullptr);
  // Whether the game ended itself (the title's quit), not by the window or a limit.
  bool EndedByGame() const;

  TVesperDraw& Draw() { return *draw_; }
  TGameAssembly& Game() { return *game_; }
  const TFrameStats& Stats() const { return stats_; }
  const std::string& GameTitle() const { return gameTitle_; }

 private:
  void FormCreate();
  void FormShow();
  TSaveFolder SaveFolder() const;
  void OpenAudio();
  void FormCloseQuery();
  void VesperDrawMain();
  void ResetGame();
  void SetUpBattleTest();
  // --start-map: a new game on the given map instead of the title.
  void StartOnMap(const TStartPlace& place);
  int ErrorHook(const std::string& message);
  void ApplySettings(const TPlayerSettings& settings);
  // The player's own keys, which act in every scene.
  void PlayerKeyPressed(uint8_t key);
  bool FastForwardHeld() const;
  // Whether the pass just run ends a shown frame: always, unless fast-forward runs
  // more game frames before the next picture.
  bool EndsShownFrame(int passesThisFrame, uint32_t frameStart);
  void SaveScreenshot();
  // One frame of the settings screen, while the scene behind it stands still.
  void RunSettingsFrame();
  // A short note in the window title, taken away again after two seconds.
  void ShowTitleNote(const std::string& note);
  void ExpireTitleNote();

  TProgramFlags flags_;
  TDevices devices_;
  const TOptions& options_;
  TSettingsStore& settings_;
  std::string gameTitle_ = "Untitled";
  std::optional<uint32_t> titleNoteEnds_;  // clock milliseconds
  bool closed_ = false;

  std::unique_ptr<TVesperDraw> draw_;
  std::unique_ptr<TMultiInput> input_;
  std::unique_ptr<TGameAssembly> game_;
  std::unique_ptr<TSystemWindowServices> settingsServices_;
  std::unique_ptr<TSettingsScreen> settingsScreen_;
  bool settingsKeyPressed_ = false;
  TFrameStats stats_;
};

// The program: parses the arguments, finds the game folder, builds the devices and
// runs the game. Returns the exit code (0 normal end, 1 error, 2 wrong arguments).
// The real devices come from the program, so this library never links a window system,
// a synthesiser, a decoder or a font renderer; tests pass fakes.
struct TPlatformFactories {
  std::function<std::unique_ptr<platform::Display>(platform::InputState&)> makeWindow;
  std::function<std::unique_ptr<platform::AudioDevice>()> makeAudio;
  std::function<std::unique_ptr<platform::MidiOut>(platform::AudioDevice&, const std::string& soundFont)> makeMidi;
  TMp3Opener openMp3;
  std::function<std::unique_ptr<platform::GlyphRenderer>(int codePage)> makeGlyphs;
  platform::MovieOpener openMovie;
  std::function<void()> frameEnded;
};
int RunPlayer(const std::vector<std::string>& args, const std::string& programPath, const TPlatformFactories& factories);
