#pragma once
// What the interpreter tests share: a small script builder and a world on a map of
// ground, with switches and variables kept in the test and the main interpreter ready.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "input/MultiInput.h"
#include "interpreter/LGD_Scripter.h"
#include "platform/Clock.h"
#include "platform/InputState.h"
#include "world/LGD_Event.h"
#include "world/LGD_World.h"

// A line that closes a block: a code without a command.
inline constexpr int32_t kCloseBlock = 10;
// The ends of the 32-bit range, the values hostile scripts reach for.
inline constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// One script line: code, indent, text and parameters. `{code, p0, p1, ...}` is a line
// of parameters only at indent 0; with an indent and text, write the text as "" rather
// than {} (which would read as one more parameter).
struct TLine {
  TLine(std::initializer_list<int32_t> codeAndParams)
      : code(codeAndParams.size() > 0 ? *codeAndParams.begin() : 0),
        indent(0),
        params(codeAndParams.begin() + std::min<size_t>(1, codeAndParams.size()), codeAndParams.end()) {}
  TLine(int32_t c, std::vector<int32_t> p = {}, int32_t i = 0, std::string t = {})
      : code(c), indent(i), text(std::move(t)), params(std::move(p)) {}
  TLine(int32_t c, int32_t i, std::string t, std::vector<int32_t> p = {})
      : code(c), indent(i), text(std::move(t)), params(std::move(p)) {}
  int32_t code;
  int32_t indent;
  std::string text;
  std::vector<int32_t> params;
};

// The lines given and a final end line.
inline TLcfEventScriptList Script(const std::vector<TLine>& lines) {
  TLcfEventScriptList script;
  for (const TLine& line : lines) script.AddLine(line.code, line.indent, line.text, line.params);
  script.AddLine(scEnd, 0);
  return script;
}

// Variable `id` = value, += value; switch `id` on or off.
inline TLine SetVar(int32_t id, int32_t value, int32_t indent = 0) {
  return {scVariable, {0, id, 0, 0, 0, value}, indent};
}
inline TLine AddVar(int32_t id, int32_t value, int32_t indent = 0) {
  return {scVariable, {0, id, 0, 1, 0, value}, indent};
}
inline TLine SetSwitch(int32_t id, bool on, int32_t indent = 0) {
  return {scSwitch, {0, id, 0, on ? 0 : 1}, indent};
}

// Event `id` at (x, y) with one page on the hero's layer, facing down; the page is
// returned to be given its script and conditions.
inline TLcfEventPageItem& Page(TLcfEvent& events, int32_t id, int32_t x, int32_t y) {
  TLcfEventItem& event = events.GetOrCreate(id);
  event.X = x;
  event.Y = y;
  TLcfEventPageItem& page = event.Pages.GetOrCreate(1);
  page.Layer = 1;
  page.GraphicDirection = 2;
  return page;
}

class ScripterFixture : public testing::Test {
 protected:
  static constexpr int32_t kGround = 5000;

  explicit ScripterFixture(const std::string& folderName = "scripter-game")
      : folder_(std::filesystem::path(testing::TempDir()) / folderName),
        assets_(folder_.string(), {"", [](const std::string&) { return std::optional<std::string>(); }}),
        input_(devices_, clock_),
        world_(dataBase_, mapTree_, assets_, folder_, &input_),
        context_{world_, {}},
        main_(context_) {
    std::filesystem::create_directories(folder_);
    dataBase_.TileSets.GetOrCreate(1);
    world_.hooks.getSwitch = [this](int32_t id) { return switches_[id]; };
    world_.hooks.setSwitch = [this](int32_t id, bool on) { switches_[id] = on; };
    world_.hooks.getVariable = [this](int32_t id) { return variables_[id]; };
    world_.hooks.interpreterRunning = [this] { return main_.IsRunning(); };
    world_.hooks.makeRunner = [this] { return std::make_unique<TLcfgRegularScripter>(context_); };
    context_.hooks.setVariable = [this](int32_t id, int32_t value) { variables_[id] = value; };
    // The field's teleport in short: asked for, then carried out when performed.
    context_.hooks.requestTeleport = [this](int32_t mapId, int32_t x, int32_t y, int32_t facing) {
      teleport_ = {mapId, x, y, facing};
    };
    context_.hooks.performTeleport = [this] {
      if (teleport_) world_.Party().SetPosition((*teleport_)[0], (*teleport_)[1], (*teleport_)[2]);
      teleport_.reset();
    };
  }

  // Map `id` of ground, `width` x `height`, with the events given, in the game folder.
  void WriteMap(int32_t id, const TLcfEvent& events = TLcfEvent(), int32_t width = 8, int32_t height = 6) {
    TLcfMap map;
    map.ChipSetId = 1;
    map.SetSize(width, height);
    std::fill(map.LowerLayer.Tiles().begin(), map.LowerLayer.Tiles().end(), kGround);
    map.Events.Assign(const_cast<TLcfEvent&>(events));
    map.SaveToFile(folder_ / MapFileName(id));
  }
  // The party enters map `mapId` at (x, y), loading the map.
  void Enter(int32_t mapId, int32_t x, int32_t y) {
    world_.Party().MapId = 0;
    world_.Party().SetPosition(mapId, x, y);
  }
  TLcfgEventItem& Event(int32_t id) { return TLcfgEvent(world_.Map()).ById(id); }

  // Runs a script on the main interpreter line by line to its end, at most `steps` lines.
  void Run(const std::vector<TLine>& lines, int steps = 100000) {
    main_.Start(Script(lines), 0);
    for (int i = 0; i < steps && main_.IsRunning(); ++i) main_.Step();
  }
  // The input of one frame: these keys (vk:: codes) down, every other key up.
  void HoldKeys(std::initializer_list<uint8_t> keys) {
    devices_.ReleaseAllKeys();
    for (uint8_t key : keys) devices_.SetKey(key, true);
    clock_.Sleep(10);
    input_.Poll();
  }
  // Field frames of the main interpreter.
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      ++world_.FrameCounter;
      main_.RunMain();
    }
  }

  std::filesystem::path folder_;
  TLctDataBase dataBase_;
  TLcfMapTree mapTree_;
  TAssetFinder assets_;
  platform::SimulatedClock clock_;
  platform::InputState devices_;
  TMultiInput input_;
  TWorld world_;
  TScripterContext context_;
  TLcfgScripter main_;
  // Hashed: ranges over every switch and variable go through these hooks.
  std::unordered_map<int32_t, bool> switches_;
  std::unordered_map<int32_t, int32_t> variables_;
  // A teleport asked for and not yet carried out: map, x, y and facing.
  std::optional<std::array<int32_t, 4>> teleport_;
};
