#pragma once
// Key names for input scripts and state dumps: the names the SDL keyboard layer gives
// its keys ("Return", "Left Shift", "Keypad 5"), plus the side-less aliases "Enter",
// "Shift", "Ctrl" and "Alt", mapped to the virtual-key codes of Keys.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Case-insensitive; nullopt for a name no key has.
std::optional<uint8_t> KeyFromName(std::string_view name);

// The canonical name of a key code ("Return" for Enter, "Shift" for either Shift);
// empty for a code no name maps to.
std::string KeyName(uint8_t key);

}  // namespace platform
