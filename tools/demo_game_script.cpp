/*
 * Builds event scripts as a flat list of command lines, each holding a code, an indent depth, a
 * text and integer parameters. Every command method appends through Line, which stamps the current
 * indent_. Methods that take bodies call Block, which runs the body one level deeper and closes it
 * with an end line. Branching commands write an opening line, then a header line and a block for
 * each outcome, then a closing line. WriteTo copies the list into a record and adds a final code-0
 * line; nothing here ever clears lines_, so calls keep accumulating.
 */
#include "tools/demo_game_script.h"

#include <sstream>

namespace demo {

namespace {

// Command codes, named once.
enum Code : int32_t {
  // The empty line that Block writes at the body's depth to close every block, including a block
  // whose body writes nothing.
  kEndOfBlock = 10,
  kMessage = 10110, kMessageLine = 20110, kFace = 10130, kChoices = 10140, kChoice = 20140, kChoicesEnd = 20141,
  kNumberInput = 10150, kSwitch = 10210, kVariable = 10220, kTimer = 10230, kGold = 10310, kItems = 10320,
  kParty = 10330, kLevel = 10420, kSkills = 10440, kEquipment = 10450, kHp = 10460, kCondition = 10480,
  kRecover = 10490, kBattle = 10710, kMonsterHp = 13110, kBattleAnimation = 13260, kVictory = 20710, kEscaped = 20711, kDefeated = 20712,
  kBattleEnd = 20713, kShop = 10720, kInn = 10730, kInnStayed = 20730, kInnLeft = 20731, kInnEnd = 20732, kShopDeal = 20720, kShopNoDeal = 20721, kShopEnd = 20722,
  kNameInput = 10740, kTeleport = 10810, kTeleportDestination = 11810, kBoard = 10840, kVehiclePlace = 10850, kEraseScreen = 11010,
  kShowScreen = 11020, kTint = 11030, kFlash = 11040, kShake = 11050, kWeather = 11070, kShowPicture = 11110,
  kMovePicture = 11120, kErasePicture = 11130, kMapAnimation = 11210, kMoveRoute = 11330, kWaitMoves = 11340,
  kWait = 11410, kMusic = 11510, kFadeOut = 11520, kMemoriseMusic = 11530, kPlayMemorised = 11540,
  kSound = 11550, kSaveScreen = 11910, kIf = 12010, kElse = 22010, kIfEnd = 22011, kLabel = 12110,
  kJump = 12120, kLoop = 12210, kLoopEnd = 22210, kBreak = 12220, kEraseEvent = 12320, kCall = 12330,
  kComment = 12410, kGameOver = 12420,
};

constexpr int32_t kNormal = 100;   // volume, tempo, colour and saturation in percent
constexpr int32_t kCentred = 50;   // balance

}  // namespace

// Sizes the parameter list first, then copies the values in order. The indent is read when the
// line is written, so lines added from inside a body callback land one level deeper. Returning
// *this lets calls chain.
Script& Script::Line(int32_t code, std::vector<int32_t> params, std::string text) {
  TLcfEventScriptLine line;
  line.Code = code;
  line.Indent = indent_;
  line.Text = std::move(text);
  line.SetParamCount(static_cast<int32_t>(params.size()));
  for (size_t i = 0; i < params.size(); ++i) line.SetParam(static_cast<int64_t>(i), params[i]);
  lines_.push_back(std::move(line));
  return *this;
}

// The end line is written before the decrement so it sits at the body's depth. For a Loop at depth
// 0, the loop line is at 0, the body lines and the end line are at 1, and the loop end is back at
// 0. An empty Body still produces the end line.
void Script::Block(const Body& body) {
  ++indent_;
  if (body) body(*this);
  Line(kEndOfBlock);
  --indent_;
}

// --- Messages ---

Script& Script::Face(const std::string& sheet, int32_t index, bool right) { return Line(kFace, {index, right ? 1 : 0, 0}, sheet); }
// Writes the face command with three zero parameters and no sheet name.
Script& Script::NoFace() { return Line(kFace, {0, 0, 0}); }

// Nothing here enforces the four-line limit. An empty text writes no line at all, because getline
// fails at once. A trailing '\n' adds no empty line.
Script& Script::Say(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  // Only the first line gets kMessage; each later line gets kMessageLine. For "Hi\nThere" this
  // writes 10110 "Hi" and then 20110 "There".
  for (int32_t code = kMessage; std::getline(lines, line); code = kMessageLine) Line(code, {}, line);
  return *this;
}

Script& Script::Choices(std::vector<std::pair<std::string, Body>> options, int32_t cancel) {
  std::string joined;
  // The options are joined with '/', so {"Yes", "No"} gives "Yes/No" as the opening line's text.
  for (const auto& [option, body] : options) joined += (joined.empty() ? "" : "/") + option;
  Line(kChoices, {cancel}, joined);
  for (size_t i = 0; i < options.size(); ++i) {
    // Each choice header carries its 0-based index and its own text, while `cancel` counts options
    // from 1.
    Line(kChoice, {static_cast<int32_t>(i)}, options[i].first);
    Block(options[i].second);
  }
  return Line(kChoicesEnd);
}

Script& Script::InputNumber(int32_t digits, int32_t variable) { return Line(kNumberInput, {digits, variable}); }

// --- Flow ---

Script& Script::Conditional(std::vector<int32_t> params, const Body& then, const Body& otherwise) {
  // The else line and its block are written only when `otherwise` is non-empty. Each caller sets
  // the sixth parameter to 1 in exactly that case, so the two stay in step.
  Line(kIf, std::move(params));
  Block(then);
  if (otherwise) {
    Line(kElse);
    Block(otherwise);
  }
  return Line(kIfEnd);
}

Script& Script::IfSwitch(int32_t id, bool on, const Body& then, const Body& otherwise) {
  // The first parameter selects the kind of condition (0 here, 1 for variables, 3 for gold, 4 for
  // items). Asking for "on" writes 0 in the third slot, and asking for "off" writes 1.
  return Conditional({0, id, on ? 0 : 1, 0, 0, otherwise ? 1 : 0}, then, otherwise);
}
// The third slot is 0 to compare with the constant `value`. IfVariableIsVariable writes 1 there
// instead, so the fourth slot holds another variable's id.
Script& Script::IfVariable(int32_t id, int32_t compare, int32_t value, const Body& then, const Body& otherwise) {
  return Conditional({1, id, 0, value, compare, otherwise ? 1 : 0}, then, otherwise);
}
Script& Script::IfVariableIsVariable(int32_t id, int32_t compare, int32_t other, const Body& then, const Body& otherwise) {
  return Conditional({1, id, 1, other, compare, otherwise ? 1 : 0}, then, otherwise);
}
Script& Script::IfGoldAtLeast(int32_t gold, const Body& then, const Body& otherwise) {
  return Conditional({3, gold, 0, 0, 0, otherwise ? 1 : 0}, then, otherwise);
}
Script& Script::IfHasItem(int32_t item, const Body& then, const Body& otherwise) {
  return Conditional({4, item, 0, 0, 0, otherwise ? 1 : 0}, then, otherwise);
}

Script& Script::Label(int32_t number) { return Line(kLabel, {number}); }
Script& Script::JumpToLabel(int32_t number) { return Line(kJump, {number}); }

// A loop line, the body as a block, then the loop end. BreakLoop and JumpToLabel are just lines
// and check nothing about where they sit.
Script& Script::Loop(const Body& body) {
  Line(kLoop);
  Block(body);
  return Line(kLoopEnd);
}

Script& Script::BreakLoop() { return Line(kBreak); }
// A single parameter carries the duration, followed by a fixed 0.
Script& Script::Wait(int32_t tenths) { return Line(kWait, {tenths, 0}); }
Script& Script::CallCommonEvent(int32_t id) { return Line(kCall, {0, id, 0}); }
Script& Script::EraseEvent() { return Line(kEraseEvent); }
Script& Script::Comment(const std::string& text) { return Line(kComment, {}, text); }

// --- Game state ---

Script& Script::SetSwitch(int32_t id, bool on) { return Line(kSwitch, {0, id, id, on ? 0 : 1}); }
// The id fills both the second and third slots, as it does in SetSwitch. `op` takes the values
// listed in the header, and the operand sits in the sixth slot.
Script& Script::Variable(int32_t id, int32_t op, int32_t value) { return Line(kVariable, {0, id, id, op, 0, value, 0}); }
// Uses op 0, which the header lists as set, with operand kind 3. The low and high bounds fill the
// last two slots.
Script& Script::RandomVariable(int32_t id, int32_t low, int32_t high) { return Line(kVariable, {0, id, id, 0, 3, low, high}); }
// The first parameter is 0 for a gain and 1 for a loss, and the amount is passed unchanged in both
// cases. GiveItem/TakeItem and JoinParty/LeaveParty follow the same split.
Script& Script::GainGold(int32_t amount) { return Line(kGold, {0, 0, amount}); }
Script& Script::LoseGold(int32_t amount) { return Line(kGold, {1, 0, amount}); }
Script& Script::GiveItem(int32_t item, int32_t count) { return Line(kItems, {0, 0, item, 0, count}); }
Script& Script::TakeItem(int32_t item, int32_t count) { return Line(kItems, {1, 0, item, 0, count}); }
Script& Script::JoinParty(int32_t hero) { return Line(kParty, {0, 0, hero}); }
Script& Script::LeaveParty(int32_t hero) { return Line(kParty, {1, 0, hero}); }
Script& Script::RecoverAll() { return Line(kRecover, {0, 0}); }

namespace {
// The target parameters of a hero command: every member, or one hero.
int32_t TargetKind(int32_t hero) { return hero == 0 ? 0 : 1; }
}  // namespace

// TargetKind sets the first two slots. Hero 0 gives {0, 0}, meaning the whole party, and hero 5
// gives {1, 5}.
Script& Script::GainLevels(int32_t hero, int32_t levels, bool showMessage) {
  return Line(kLevel, {TargetKind(hero), hero, 0, 0, levels, showMessage ? 1 : 0});
}
Script& Script::LearnSkill(int32_t hero, int32_t skill) { return Line(kSkills, {TargetKind(hero), hero, 0, 0, skill}); }
Script& Script::Equip(int32_t hero, int32_t item) { return Line(kEquipment, {TargetKind(hero), hero, 0, 0, item}); }
Script& Script::Inflict(int32_t hero, int32_t condition) { return Line(kCondition, {TargetKind(hero), hero, 0, condition}); }
Script& Script::DamageHp(int32_t hero, int32_t amount) { return Line(kHp, {TargetKind(hero), hero, 1, 0, amount, 0}); }
// Set, then start it visible and running in battles.
Script& Script::Timer(int32_t seconds) { return Line(kTimer, {0, 0, seconds, 0, 0, 0}).Line(kTimer, {1, 0, 0, 1, 1, 0}); }

// --- Map and movement ---

Script& Script::Teleport(int32_t map, int32_t x, int32_t y, int32_t facing) { return Line(kTeleport, {map, x, y, facing}); }
Script& Script::PlaceVehicle(int32_t vehicle, int32_t map, int32_t x, int32_t y) {
  return Line(kVehiclePlace, {vehicle, 0, map, x, y});
}
Script& Script::BoardOrLeaveVehicle() { return Line(kBoard); }
Script& Script::TeleportDestination(int32_t map, int32_t x, int32_t y, int32_t switchId) {
  return Line(kTeleportDestination, {0, map, x, y, 1, switchId});
}

// Codes below 128 are one byte each in the route encoding, which the command carries
// one byte per parameter.
Script& Script::MoveRoute(int32_t target, std::vector<int32_t> codes, bool repeat, int32_t frequency) {
  // Four header parameters come first, then the codes in order. For codes {1, 2} with defaults
  // this gives {target, 4, 0, 0, 1, 2}.
  std::vector<int32_t> params{target, frequency, repeat ? 1 : 0, 0};
  params.insert(params.end(), codes.begin(), codes.end());
  return Line(kMoveRoute, std::move(params));
}
Script& Script::WaitForMovement() { return Line(kWaitMoves); }

// --- Screen and sound ---

Script& Script::EraseScreen(int32_t transition) { return Line(kEraseScreen, {transition}); }
Script& Script::ShowScreen(int32_t transition) { return Line(kShowScreen, {transition}); }
Script& Script::Tint(int32_t red, int32_t green, int32_t blue, int32_t gray, int32_t tenths, bool wait) {
  return Line(kTint, {red, green, blue, gray, tenths, wait ? 1 : 0});
}
Script& Script::Flash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t tenths, bool wait) {
  return Line(kFlash, {red, green, blue, strength, tenths, wait ? 1 : 0});
}
Script& Script::Shake(int32_t power, int32_t speed, int32_t tenths, bool wait) {
  return Line(kShake, {power, speed, tenths, wait ? 1 : 0});
}
Script& Script::Weather(int32_t type, int32_t strength) { return Line(kWeather, {type, strength}); }

Script& Script::ShowPicture(int32_t number, const std::string& file, int32_t x, int32_t y, int32_t magnify,
                            int32_t transparency) {
  // `transparency` is written twice, in the seventh and fifteenth slots. The four kNormal values
  // are the colour and saturation percentages.
  return Line(kShowPicture, {number, 0, x, y, 0, magnify, transparency, 1, kNormal, kNormal, kNormal, kNormal, 0, 0,
                             transparency, 0},
              file);
}
Script& Script::MovePicture(int32_t number, int32_t x, int32_t y, int32_t magnify, int32_t transparency, int32_t tenths,
                            bool wait) {
  // Unlike ShowPicture, this writes seventeen parameters. The duration and the wait flag follow
  // the effect slots, and `transparency` repeats at the end.
  return Line(kMovePicture, {number, 0, x, y, 0, magnify, transparency, 0, kNormal, kNormal, kNormal, kNormal, 0, 0,
                             tenths, wait ? 1 : 0, transparency});
}
Script& Script::ErasePicture(int32_t number) { return Line(kErasePicture, {number, 0}); }
Script& Script::ShowPictureWithEffect(int32_t number, const std::string& file, int32_t x, int32_t y,
                                      int32_t magnify, int32_t effect, int32_t power) {
  // The transparency slots are 0 here, and `effect` and `power` take the two slots that are 0 in
  // ShowPicture.
  return Line(kShowPicture, {number, 0, x, y, 0, magnify, 0, 1, kNormal, kNormal, kNormal, kNormal, effect, power, 0, 0},
              file);
}
Script& Script::MapAnimation(int32_t animation, int32_t target, bool wait) {
  return Line(kMapAnimation, {animation, target, wait ? 1 : 0, 0});
}
// The fade-in comes first, followed by volume and tempo at 100 and balance at 50. PlaySound uses
// the same three values without the fade.
Script& Script::PlayMusic(const std::string& name, int32_t fadeIn) { return Line(kMusic, {fadeIn, kNormal, kNormal, kCentred}, name); }
Script& Script::FadeOutMusic(int32_t milliseconds) { return Line(kFadeOut, {milliseconds}); }
Script& Script::MemoriseMusic() { return Line(kMemoriseMusic); }
Script& Script::PlayMemorisedMusic() { return Line(kPlayMemorised); }
Script& Script::PlaySound(const std::string& name) { return Line(kSound, {kNormal, kNormal, kCentred}, name); }

// --- Scenes ---

Script& Script::Battle(int32_t troop, const Body& victory, const Body& escape, const Body& defeat) {
  // Escape and defeat take their own branches (2 and 1), the backdrop comes from the terrain.
  Line(kBattle, {0, troop, 0, 2, 1, 0, 0, 1, 1});
  // Each outcome gets a header line and a block, and each block gets its end line even when its
  // body is empty.
  Line(kVictory);
  Block(victory);
  Line(kEscaped);
  Block(escape);
  Line(kDefeated);
  Block(defeat);
  return Line(kBattleEnd);
}

Script& Script::BossBattle(int32_t troop, const Body& victory) {
  // No escape; a defeat goes to the game over screen, so no defeat branch is written.
  Line(kBattle, {0, troop, 0, 0, 0, 0, 0, 1, 1});
  // Only the victory header and block sit between the battle line and kBattleEnd.
  Line(kVictory);
  Block(victory);
  return Line(kBattleEnd);
}

// The sign is split into a direction and a magnitude. A change of -30 writes {position, 1, 0, 30,
// 0}, and +20 writes {position, 0, 0, 20, 0}.
Script& Script::MonsterHp(int32_t position, int32_t change) {
  // A loss here never kills: the battle's own blows decide that.
  return Line(kMonsterHp, {position, change < 0 ? 1 : 0, 0, change < 0 ? -change : change, 0});
}

Script& Script::MonsterAnimation(int32_t animation, int32_t position, bool wait) {
  return Line(kBattleAnimation, {animation, position, wait ? 1 : 0, 0, 0});
}

// Items follow the four header values. With no outcome branches, no deal lines are written.
Script& Script::Shop(std::vector<int32_t> items) {
  std::vector<int32_t> params{0, 0, 0, 0};  // buy and sell, first message set, no outcome branches
  params.insert(params.end(), items.begin(), items.end());
  return Line(kShop, std::move(params));
}

// The third header value is 1, which is what the two branch headers and their blocks that follow
// correspond to.
Script& Script::Shop(int32_t kind, int32_t messageSet, std::vector<int32_t> items, const Body& deal, const Body& none) {
  std::vector<int32_t> params{kind, messageSet, 1, 0};  // with outcome branches
  params.insert(params.end(), items.begin(), items.end());
  Line(kShop, std::move(params));
  Line(kShopDeal);
  Block(deal);
  Line(kShopNoDeal);
  Block(none);
  return Line(kShopEnd);
}

Script& Script::Inn(int32_t price, const Body& stayed, const Body& left) {
  // The third parameter is 1, matching the stayed and left branches written after it.
  Line(kInn, {0, price, 1});
  Line(kInnStayed);
  Block(stayed);
  Line(kInnLeft);
  Block(left);
  return Line(kInnEnd);
}

Script& Script::NameInput(int32_t hero) { return Line(kNameInput, {hero, 0, 1}); }
Script& Script::SaveScreen() { return Line(kSaveScreen); }
Script& Script::GameOver() { return Line(kGameOver); }

// The record's script is cleared first, so writing twice does not duplicate lines. Because the
// method is const, the same Script can be written into several records. The final AddLine adds a
// code-0 line at depth 0 after every built line.
void Script::WriteTo(TLcfBaseEventPageItem& record) const {
  record.Script.Clear();
  for (const auto& line : lines_)
    record.Script.AddLine(line.Code, line.Indent, line.Text, std::vector<int32_t>(line.Params().begin(), line.Params().end()));
  record.Script.AddLine(0, 0);
}

}  // namespace demo
