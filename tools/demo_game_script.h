#pragma once
// A small script writer for the demo game's events: one named method per command, so a
// reader sees "Say", "Teleport" and "Battle" rather than codes and parameter lists.
// Blocks (branches, choices, loops, battle outcomes) take the lines of their body as a
// function, and the writer closes each block the way stored scripts do: an empty line
// at the body's depth, then the branch's closing line.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "files/LD_Event.h"

namespace demo {

class Script {
 public:
  using Body = std::function<void(Script&)>;

  // Any command by its code.
  Script& Line(int32_t code, std::vector<int32_t> params = {}, std::string text = {});

  // --- Messages ---
  Script& Face(const std::string& sheet, int32_t index, bool right = false);
  Script& NoFace();
  // One message; '\n' separates its lines (four at most).
  Script& Say(const std::string& text);
  // Options with their branches; `cancel` is 0 (no cancel) or the 1-based option chosen
  // by the cancel key.
  Script& Choices(std::vector<std::pair<std::string, Body>> options, int32_t cancel);
  Script& InputNumber(int32_t digits, int32_t variable);

  // --- Flow ---
  Script& IfSwitch(int32_t id, bool on, const Body& then, const Body& otherwise = {});
  // compare: 0 =, 1 >=, 2 <=, 3 >, 4 <, 5 !=
  Script& IfVariable(int32_t id, int32_t compare, int32_t value, const Body& then, const Body& otherwise = {});
  Script& IfVariableIsVariable(int32_t id, int32_t compare, int32_t other, const Body& then, const Body& otherwise = {});
  Script& IfGoldAtLeast(int32_t gold, const Body& then, const Body& otherwise = {});
  Script& IfHasItem(int32_t item, const Body& then, const Body& otherwise = {});
  Script& Label(int32_t number);
  Script& JumpToLabel(int32_t number);
  Script& Loop(const Body& body);
  Script& BreakLoop();
  Script& Wait(int32_t tenths);
  Script& CallCommonEvent(int32_t id);
  Script& EraseEvent();
  Script& Comment(const std::string& text);

  // --- Game state ---
  Script& SetSwitch(int32_t id, bool on);
  // op: 0 set, 1 add, 2 subtract, 3 multiply, 4 divide, 5 modulo
  Script& Variable(int32_t id, int32_t op, int32_t value);
  Script& RandomVariable(int32_t id, int32_t low, int32_t high);
  Script& GainGold(int32_t amount);
  Script& LoseGold(int32_t amount);
  Script& GiveItem(int32_t item, int32_t count);
  Script& TakeItem(int32_t item, int32_t count);
  Script& JoinParty(int32_t hero);
  Script& LeaveParty(int32_t hero);
  Script& RecoverAll();
  // Hero commands; hero 0 is every party member.
  Script& GainLevels(int32_t hero, int32_t levels, bool showMessage);
  Script& LearnSkill(int32_t hero, int32_t skill);
  // Into the slot of the item's kind.
  Script& Equip(int32_t hero, int32_t item);
  Script& Inflict(int32_t hero, int32_t condition);
  Script& DamageHp(int32_t hero, int32_t amount);
  Script& Timer(int32_t seconds);

  // --- Map and movement ---
  Script& Teleport(int32_t map, int32_t x, int32_t y, int32_t facing = 2);
  // vehicle: 0 boat, 1 ship, 2 airship
  Script& PlaceVehicle(int32_t vehicle, int32_t map, int32_t x, int32_t y);
  // A destination of the menu's teleport skill, turning the switch on on arrival.
  Script& TeleportDestination(int32_t map, int32_t x, int32_t y, int32_t switchId);
  Script& BoardOrLeaveVehicle();
  // A route of move codes without parameters, for a target code (kTargetPartyWalker...).
  // frequency: 1 (a long pause between steps) to 8 (none).
  Script& MoveRoute(int32_t target, std::vector<int32_t> codes, bool repeat = false, int32_t frequency = 4);
  Script& WaitForMovement();

  // --- Screen and sound ---
  Script& EraseScreen(int32_t transition = -1);
  Script& ShowScreen(int32_t transition = -1);
  Script& Tint(int32_t red, int32_t green, int32_t blue, int32_t gray, int32_t tenths, bool wait);
  Script& Flash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t tenths, bool wait);
  Script& Shake(int32_t power, int32_t speed, int32_t tenths, bool wait);
  // type: 0 none, 1 rain, 2 snow
  Script& Weather(int32_t type, int32_t strength);
  Script& ShowPicture(int32_t number, const std::string& file, int32_t x, int32_t y, int32_t magnify, int32_t transparency);
  Script& MovePicture(int32_t number, int32_t x, int32_t y, int32_t magnify, int32_t transparency, int32_t tenths, bool wait);
  Script& ErasePicture(int32_t number);
  // A picture turning (effect 1) or waving (effect 2) with the power given.
  Script& ShowPictureWithEffect(int32_t number, const std::string& file, int32_t x, int32_t y, int32_t magnify,
                                int32_t effect, int32_t power);
  Script& MapAnimation(int32_t animation, int32_t target, bool wait);
  Script& PlayMusic(const std::string& name, int32_t fadeIn = 0);
  Script& FadeOutMusic(int32_t milliseconds);
  Script& MemoriseMusic();
  Script& PlayMemorisedMusic();
  Script& PlaySound(const std::string& name);

  // --- Scenes ---
  // A battle the party may flee and may lose without the game ending: the bodies run on
  // victory, escape and defeat.
  Script& Battle(int32_t troop, const Body& victory, const Body& escape, const Body& defeat);
  // A battle with no escape whose defeat ends the game: only victory has a body.
  Script& BossBattle(int32_t troop, const Body& victory);
  // In a battle page: the monster at a troop position (from 0) recovers or loses HP, and
  // a battle animation plays on it.
  Script& MonsterHp(int32_t position, int32_t change);
  Script& MonsterAnimation(int32_t animation, int32_t position, bool wait);
  Script& Shop(std::vector<int32_t> items);
  // A shop of kind 0 buy and sell, 1 buy only, 2 sell only, with a message set and what
  // follows a deal and no deal.
  Script& Shop(int32_t kind, int32_t messageSet, std::vector<int32_t> items, const Body& deal, const Body& none);
  Script& Inn(int32_t price, const Body& stayed, const Body& left);
  Script& NameInput(int32_t hero);
  Script& SaveScreen();
  Script& GameOver();

  // The script's lines and the closing end line, in place of the record's script.
  void WriteTo(TLcfBaseEventPageItem& record) const;
  const std::vector<TLcfEventScriptLine>& Lines() const { return lines_; }

 private:
  // A block: its body one level deeper, closed by an empty line at that depth.
  void Block(const Body& body);
  Script& Conditional(std::vector<int32_t> params, const Body& then, const Body& otherwise);

  std::vector<TLcfEventScriptLine> lines_;
  int32_t indent_ = 0;
};

}  // namespace demo
