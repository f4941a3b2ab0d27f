/*
 * Drives a run from the command line. The input script is parsed into key events sorted by frame.
 * TScriptedRun hooks the display's end-of-frame callback to press and release those keys, write
 * screen and state dumps at their frames, and ask the window to close at the frame limit.
 * framesBefore_ lets the frame numbers run on across several displays attached in turn.
 */
#include "shell/ScriptedRun.h"

#include <algorithm>
#include <span>
#include <sstream>

#include "files/SafeWrite.h"
#include "graphics/VesperDraw.h"
#include "graphics/VesperPng.h"
#include "platform/Error.h"
#include "platform/InputState.h"
#include "platform/KeyNames.h"
#include "platform/RegularFile.h"
#include "state/PlayerSettings.h"

namespace {

// Far beyond any recorded run (a line is a few bytes a key change), and still a size
// that is read at once.
constexpr uint64_t kMaxInputScriptBytes = 64 << 20;

// For "120 Left Shift down", the words are 120, Left, Shift and down, giving frame 120, key "Left
// Shift", pressed. Words are split on any blanks, so several spaces inside a key name collapse to
// one.
TScriptedKey ParseLine(const std::string& line, int number) {
  auto fail = [&](const std::string& why) -> EOptionError {
    return EOptionError("input script line " + std::to_string(number) + ": " + why + ": '" + EchoedValue(line) + "'");
  };
  // Key names may hold blanks ("Left Shift"): the frame is the first word, the state
  // the last, the key everything between.
  std::istringstream words(line);
  std::vector<std::string> parts;
  for (std::string w; words >> w;) parts.push_back(w);
  if (parts.size() < 3) throw fail("expected FRAME KEY down|up");
  TScriptedKey event;
  try {
    size_t used = 0;
    event.frame = std::stoull(parts.front(), &used);
    if (used != parts.front().size()) throw fail("bad frame number");
  } catch (const std::logic_error&) {
    throw fail("bad frame number");
  }
  const std::string& state = parts.back();
  if (state != "down" && state != "up") throw fail("the state must be down or up");
  event.down = state == "down";
  std::string key = parts[1];
  for (size_t i = 2; i + 1 < parts.size(); ++i) key += " " + parts[i];
  if (key.rfind("joy:", 0) == 0) {
    int button = 0;
    try {
      button = std::stoi(key.substr(4));
    } catch (const std::logic_error&) {
      throw fail("bad joystick button");
    }
    if (button < 1 || button > 32) throw fail("joystick buttons run from 1 to 32");
    event.joystick = true;
    event.key = static_cast<uint8_t>(button);
  } else {
    auto code = platform::KeyFromName(key);
    if (!code) throw fail("unknown key name");
    event.key = *code;
  }
  return event;
}

}  // namespace

std::vector<TScriptedKey> ParseInputScript(const std::string& text) {
  std::vector<TScriptedKey> events;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment-only lines are skipped but still counted, so an error names the real line of
  // the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    events.push_back(ParseLine(line, number));
  }
  // stable_sort keeps file order within a frame, so a key pressed and then released on the same
  // frame ends up released.
  std::stable_sort(events.begin(), events.end(),
                   [](const TScriptedKey& a, const TScriptedKey& b) { return a.frame < b.frame; });
  return events;
}

// Each 5-6-5 pixel is widened by repeating its top bits: red 31 becomes (31<<3)|(31>>2) = 255 and
// green 63 becomes (63<<2)|(63>>4) = 255, so full intensity stays full. Bytes are written blue,
// green, red to match Bgr24.
void WriteBoardPng(const TVesperBoard& board, const std::string& path) {
  TVesperImage image;
  image.Resize(board.Width(), board.Height(), TVesperPixelFormat::Bgr24);
  for (int32_t y = 0; y < board.Height(); ++y) {
    const uint16_t* in = board.Row(y);
    uint8_t* out = image.Row(y);
    for (int32_t x = 0; x < board.Width(); ++x) {
      int r = (in[x] >> 11) & 31, g = (in[x] >> 5) & 63, b = in[x] & 31;
      out[3 * x + 0] = static_cast<uint8_t>((b << 3) | (b >> 2));
      out[3 * x + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
      out[3 * x + 2] = static_cast<uint8_t>((r << 3) | (r >> 2));
    }
  }
  WriteFileBytes(path, TVesperPng::Encode(image));
}

void WriteStateJson(const std::string& json, const std::string& path) {
  WriteFileBytes(path, std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
}

TScriptedRun::TScriptedRun(const TOptions& options, platform::InputState& input)
    : input_(input), presented_(TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight) {
  if (options.inputScript) {
    const platform::TFileContents script = platform::ReadRegularFile(*options.inputScript, kMaxInputScriptBytes);
    if (script.status != platform::TFileOpenStatus::Opened) throw EOptionError("--input: " + script.problem);
    events_ = ParseInputScript(std::string(script.bytes.begin(), script.bytes.end()));
  }
  for (const auto& dump : options.dumps) dumps_.emplace(dump.frame, dump.path);
  for (const auto& dump : options.stateDumps) stateDumps_.emplace(dump.frame, dump.path);
  // Zero stands for no limit, so --frames 0 runs without one.
  frameLimit_ = options.frameLimit.value_or(0);
  bool usesJoystick = std::any_of(events_.begin(), events_.end(), [](const TScriptedKey& e) { return e.joystick; });
  if (usesJoystick) input_.ConnectJoystick(platform::JoystickRange{});
}

void TScriptedRun::Attach(TVesperDraw& draw) {
  // If the display before stopped at frame 300, this display's frame 1 counts as 301, and events
  // due by then are applied before that frame runs.
  framesBefore_ = lastFrame_;
  ApplyEventsUpTo(framesBefore_ + 1);
  // A frameEnded hook already in place is kept and called first.
  auto earlier = draw.hooks.frameEnded;
  draw.hooks.frameEnded = [this, earlier](uint64_t frame) {
    if (earlier) earlier(frame);
    lastFrame_ = framesBefore_ + frame;
    FrameEnded(lastFrame_);
  };
  if (!dumps_.empty()) {
    // Keeps the last presented picture, so a dump at a frame that presented nothing writes what
    // was last on screen.
    draw.hooks.presented = [this](const TVesperBoard& screen) {
      presented_.CopyFrom(0, 0, TRect{0, 0, screen.Width(), screen.Height()}, screen);
    };
  }
}

void TScriptedRun::ApplyEventsUpTo(uint64_t frame) {
  for (; nextEvent_ < events_.size() && events_[nextEvent_].frame <= frame; ++nextEvent_) {
    const TScriptedKey& e = events_[nextEvent_];
    if (e.joystick) input_.SetJoystickButton(e.key, e.down);
    else input_.SetKey(e.key, e.down);
  }
}

void TScriptedRun::FrameEnded(uint64_t frame) {
  auto [first, last] = dumps_.equal_range(frame);
  for (auto it = first; it != last; ++it) WriteBoardPng(presented_, it->second);
  auto [firstState, lastState] = stateDumps_.equal_range(frame);
  // State dumps that fall due before SetStateSource are skipped, not held back.
  for (auto it = firstState; it != lastState && stateJson_; ++it) WriteStateJson(stateJson_(), it->second);
  // Checked after the dumps, so a dump at the limit frame is still written; no further events are
  // applied once the limit is reached.
  if (frameLimit_ != 0 && frame >= frameLimit_) {
    input_.RequestClose();  // the pump in this very wait ends the run quietly
    return;
  }
  // The next frame's input is in place before the wait, so the input sampler sees it
  // before the next frame polls.
  ApplyEventsUpTo(frame + 1);
}
