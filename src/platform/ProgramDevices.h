#pragma once
// The devices of the player program, chosen when it is built: the desktop's window,
// sound card, synthesiser and decoders (DesktopDevices.cpp), or a web page's canvas and
// Web Audio (web/WebDevices.cpp). The program asks for them by these names only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Display.h"
#include "platform/Glyphs.h"
#include "platform/InputState.h"
#include "platform/MidiOut.h"
#include "platform/MovieDecoder.h"
#include "platform/Mpg123Decoder.h"

namespace platform {

using Mp3Opener = std::function<std::unique_ptr<Mp3Decoder>(std::vector<uint8_t> bytes)>;

std::unique_ptr<Display> MakeProgramDisplay(InputState& input);
std::unique_ptr<AudioDevice> MakeProgramAudio();
// An empty `soundFont` is the build's own.
std::unique_ptr<MidiOut> MakeProgramMidi(AudioDevice& device, const std::string& soundFont);
// None where the build decodes no MP3: MP3 music is then silent.
Mp3Opener ProgramMp3Opener();
std::unique_ptr<GlyphRenderer> MakeProgramGlyphs(int codePage);
// None where the build plays no movies.
MovieOpener ProgramMovieOpener();
// Called after every frame of the game where the build counts them (the page, for its
// frame times); none on the desktop.
std::function<void()> ProgramFrameCounter();

}  // namespace platform
