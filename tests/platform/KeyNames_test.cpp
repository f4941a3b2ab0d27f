/*
 * Checks the mapping between key names, as input scripts write them, and the 8-bit codes of the vk
 * namespace. It covers names to codes, the refusal of unknown names, and names read back from
 * codes. KeyFromName accepts several spellings for a key, while KeyName gives one canonical
 * spelling that KeyFromName must read back.
 */
#include "platform/KeyNames.h"

#include <gtest/gtest.h>

#include "platform/Keys.h"

namespace platform {
namespace {

struct NamedCase {
  const char* name;
  uint8_t key;
};

// Names as input scripts write them, in any letter case.
constexpr NamedCase kNames[] = {
    {"Return", vk::Return},      {"enter", vk::Return},        {"Keypad Enter", vk::Return},
    {"ESCAPE", vk::Escape},      {"Space", vk::Space},         {"Up", vk::Up},
    {"down", vk::Down},          {"Left", vk::Left},           {"Right", vk::Right},
    {"Z", vk::Letter('Z')},      {"x", vk::Letter('X')},       {"A", vk::A},
    {"0", vk::Digit0},           {"9", vk::Digit(9)},          {"F1", vk::F1},
    {"f12", vk::F12},            {"Left Shift", vk::LShift},   {"Right Shift", vk::RShift},
    {"Left Ctrl", vk::LControl}, {"Right Ctrl", vk::RControl}, {"Left Alt", vk::LMenu},
    {"Right Alt", vk::RMenu},    {"Shift", vk::Shift},         {"Ctrl", vk::Control},
    {"alt", vk::Menu},           {"Insert", vk::Insert},       {"Delete", vk::Delete},
    {"Home", vk::Home},          {"End", vk::End},             {"PageUp", vk::Prior},
    {"PageDown", vk::Next},      {"Backspace", vk::Back},      {"Tab", vk::Tab},
    {"Keypad 0", vk::Numpad0},   {"keypad 8", vk::Numpad(8)},  {"Keypad +", vk::Add},
    {"Keypad -", vk::Subtract},  {"Keypad *", vk::Multiply},   {"Keypad /", vk::Divide},
    {"Keypad .", vk::Decimal},   {"Mouse Left", vk::LButton},  {"Mouse Right", vk::RButton},
};

TEST(KeyNames, NamesMapToKeyCodes) {
  for (const NamedCase& c : kNames) {
    EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
  }
}

TEST(KeyNames, UnknownNamesHaveNoKey) {
  // Spacing must match exactly, so a trailing or doubled space fails, and "Numpad" is no synonym
  // for "Keypad". A bare "Keypad" and a key past F12 have no code.
  for (const char* name : {"", "Keypad", "F13", "Shift ", "AB", "Left  Shift", "Numpad 1"}) {
    EXPECT_EQ(KeyFromName(name), std::nullopt) << '"' << name << '"';
  }
}

TEST(KeyNames, EveryNamedCodeReadsBackToItself) {
  // All 256 byte values are tried. KeyName gives an empty string for a code it has no name for, so
  // only named codes are checked.
  for (int code = 0; code < 256; ++code) {
    std::string name = KeyName(static_cast<uint8_t>(code));
    if (!name.empty()) {
      EXPECT_EQ(KeyFromName(name), code) << name;
    }
  }
}

TEST(KeyNames, CanonicalNames) {
  // Where several names share a code, KeyName picks one, such as "Return" rather than "enter" or
  // "Keypad Enter".
  EXPECT_EQ(KeyName(vk::Return), "Return");
  EXPECT_EQ(KeyName(vk::Shift), "Shift");
  EXPECT_EQ(KeyName(vk::Letter('Q')), "Q");
  EXPECT_EQ(KeyName(vk::Numpad(5)), "Keypad 5");
  EXPECT_EQ(KeyName(vk::Function(10)), "F10");
  EXPECT_EQ(KeyName(0xFF), "");
}

}  // namespace
}  // namespace platform
