// Feeds arbitrary bytes to the player's settings reader: whatever a settings file holds,
// it gives settings and warnings, never a crash. What it reads writes out as text that
// reads back to the same settings with no warning.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/PlayerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TSettingsReading reading = ParsePlayerSettings(text, "fuzz.ini");
  const TSettingsReading again = ParsePlayerSettings(PlayerSettingsText(reading.settings), "fuzz.ini");
  if (!again.warnings.empty() || !(again.settings == reading.settings)) __builtin_trap();
  return 0;
}
