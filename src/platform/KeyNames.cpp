/*
 * One table, built on first use, maps names to key codes both ways: KeyFromName returns the first
 * entry whose name matches regardless of case, and KeyName the first entry with the code, so the
 * order of entries decides which name is canonical. For example "Enter" and "Keypad Enter" both
 * give 0x0D, while KeyName(0x0D) gives "Return", which comes first.
 */
#include "platform/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/Keys.h"

namespace platform {
namespace {

struct NamedKey {
  std::string name;
  uint8_t key;
};

// The first name of a code is its canonical one; aliases come after it.
const std::vector<NamedKey>& NameTable() {
  // A function-local static is initialised once, on the first call, even with several threads
  // calling.
  static const std::vector<NamedKey> table = [] {
    std::vector<NamedKey> t = {
        {"Return", vk::Return},       {"Enter", vk::Return},          {"Escape", vk::Escape},
        {"Space", vk::Space},         {"Backspace", vk::Back},        {"Tab", vk::Tab},
        {"Up", vk::Up},               {"Down", vk::Down},             {"Left", vk::Left},
        {"Right", vk::Right},         {"Insert", vk::Insert},         {"Delete", vk::Delete},
        {"Home", vk::Home},           {"End", vk::End},               {"PageUp", vk::Prior},
        {"PageDown", vk::Next},       {"Pause", vk::Pause},           {"Shift", vk::Shift},
        {"Ctrl", vk::Control},        {"Alt", vk::Menu},              {"Left Shift", vk::LShift},
        {"Right Shift", vk::RShift},  {"Left Ctrl", vk::LControl},    {"Right Ctrl", vk::RControl},
        {"Left Alt", vk::LMenu},      {"Right Alt", vk::RMenu},       {"Keypad +", vk::Add},
        {"Keypad -", vk::Subtract},   {"Keypad *", vk::Multiply},     {"Keypad /", vk::Divide},
        {"Keypad .", vk::Decimal},    {"Keypad Enter", vk::Return},   {"Mouse Left", vk::LButton},
        {"Mouse Right", vk::RButton},
    };
    // Generated names follow the fixed ones, so none of them shadows an alias above.
    for (char c = 'A'; c <= 'Z'; ++c) t.push_back({std::string(1, c), vk::Letter(c)});
    for (int n = 0; n <= 9; ++n) t.push_back({std::to_string(n), vk::Digit(n)});
    // Appended rather than prefixed: g++ 12 at -O3 warns falsely about a prefix's copy.
    const auto numbered = [](std::string prefix, int n) { return prefix.append(std::to_string(n)); };
    // "Keypad 5" maps to 0x65, the numeric pad starting at 0x60.
    for (int n = 0; n <= 9; ++n) t.push_back({numbered("Keypad ", n), vk::Numpad(n)});
    // "F4" maps to 0x73, since F1 is 0x70.
    for (int n = 1; n <= 12; ++n) t.push_back({numbered("F", n), vk::Function(n)});
    return t;
  }();
  return table;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The four-iterator form also compares lengths, so "Up" does not match "Upper"; casting to
  // unsigned char keeps tolower defined for bytes above 0x7F.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<uint8_t> KeyFromName(std::string_view name) {
  for (const NamedKey& entry : NameTable()) {
    if (EqualIgnoringCase(entry.name, name)) return entry.key;
  }
  return std::nullopt;
}

std::string KeyName(uint8_t key) {
  for (const NamedKey& entry : NameTable()) {
    if (entry.key == key) return entry.name;
  }
  // A code no entry has, such as 0x03, gets the empty string.
  return {};
}

}  // namespace platform
