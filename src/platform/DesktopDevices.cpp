// The desktop program's devices: an SDL window and sound card, FluidSynth for MIDI,
// mpg123 for MP3, FreeType for text and FFmpeg for movies.
#include "platform/ProgramDevices.h"

#include "platform/FluidSynthMidiOut.h"

namespace platform {

std::unique_ptr<Display> MakeProgramDisplay(InputState& input) { return MakeSdlDisplay(input, SdlDisplayOptions{}); }

std::unique_ptr<AudioDevice> MakeProgramAudio() { return MakeSdlAudioDevice(); }

std::unique_ptr<MidiOut> MakeProgramMidi(AudioDevice& device, const std::string& soundFont) {
  return soundFont.empty() ? MakeFluidSynthMidiOut(device) : MakeFluidSynthMidiOut(device, soundFont);
}

Mp3Opener ProgramMp3Opener() {
  return [](std::vector<uint8_t> bytes) { return OpenMpg123Decoder(std::move(bytes)); };
}

std::unique_ptr<GlyphRenderer> MakeProgramGlyphs(int codePage) { return MakeGlyphRendererFor(codePage); }

MovieOpener ProgramMovieOpener() {
  return [](const std::string& path) { return OpenFfmpegMovie(path); };
}

std::function<void()> ProgramFrameCounter() { return {}; }

}  // namespace platform
