#pragma once
// The MIDI output of the program: a General MIDI synthesiser rendered into the sound
// device's mix, so music and sound effects share one output and one clock.

#include <filesystem>
#include <memory>

#include "platform/AudioDevice.h"
#include "platform/MidiOut.h"

namespace platform {

// The General MIDI sound font Debian installs; its "default-GM.sf2" alternative is
// tried when this one is missing.
inline constexpr char kDefaultSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Open loads the sound font and adds the synthesiser to `device` as a source; a
// missing or broken sound font makes Open return kMidiNoDriver with a text naming it.
std::unique_ptr<MidiOut> MakeFluidSynthMidiOut(AudioDevice& device,
                                               const std::filesystem::path& soundFont = kDefaultSoundFont);

}  // namespace platform
