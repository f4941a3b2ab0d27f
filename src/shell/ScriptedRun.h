#pragma once
// What a test or a benchmark asks of a run: scripted input, screen dumps at chosen
// frames and a frame limit. Frames are counted by the display's frame schedule, so the
// numbers line up with what a person sees whatever runs inside a main-loop pass.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/VesperSheet.h"
#include "shell/Options.h"

class TVesperDraw;
namespace platform {
class InputState;
}

struct TScriptedKey {
  uint64_t frame = 0;
  bool joystick = false;
  uint8_t key = 0;  // virtual-key code, or the joystick button number
  bool down = false;
  bool operator==(const TScriptedKey&) const = default;
};

// Parses "FRAME KEY down|up" lines; '#' starts a comment. Raises EOptionError naming the
// line for anything else. Events come back in frame order (stable within a frame).
std::vector<TScriptedKey> ParseInputScript(const std::string& text);

// Writes a board as a 24-bit PNG (5-6-5 widened by bit replication).
void WriteBoardPng(const TVesperBoard& board, const std::string& path);
// Writes the runtime state's JSON to a file.
void WriteStateJson(const std::string& json, const std::string& path);

class TScriptedRun {
 public:
  TScriptedRun(const TOptions& options, platform::InputState& input);
  // Hooks into the display; events for frame 1 and before take effect at once. A run
  // that shows several displays in turn (the game list, then a game) attaches each: the
  // frames go on counting from where the one before stopped.
  void Attach(TVesperDraw& draw);
  // What --dump-state writes: the runtime state as JSON. Set once the state exists;
  // until then the state dumps are skipped.
  void SetStateSource(std::function<std::string()> stateJson) { stateJson_ = std::move(stateJson); }

 private:
  void FrameEnded(uint64_t frame);
  void ApplyEventsUpTo(uint64_t frame);

  platform::InputState& input_;
  std::vector<TScriptedKey> events_;
  size_t nextEvent_ = 0;
  std::multimap<uint64_t, std::string> dumps_;
  std::multimap<uint64_t, std::string> stateDumps_;
  std::function<std::string()> stateJson_;
  uint64_t frameLimit_ = 0;  // 0: none
  uint64_t framesBefore_ = 0;  // frames of the displays attached before
  uint64_t lastFrame_ = 0;
  TVesperBoard presented_;
};
