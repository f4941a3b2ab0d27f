// The desktop program's devices: an SDL window and sound card, FluidSynth for MIDI,
// mpg123 for MP3, FreeType for text and FFmpeg for movies.
#include "platform/ProgramDevices.h"

#include <cstdlib>
#include <string>

#include "platform/FluidSynthMidiOut.h"

namespace platform {

namespace {

// YARROW_PRESENT chooses how the picture reaches the window: "surface" (the default) or
// "texture", for a machine whose OpenGL is cheaper than its window system.
SdlDisplayOptions ProgramDisplayOptions() {
  SdlDisplayOptions options;
  const char* asked = std::getenv("YARROW_PRESENT");
  if (!asked || !*asked) return options;
  const std::string name = asked;
  if (name == "texture") {
    options.presentation = Presentation::Texture;
  } else if (name != "surface") {
    ReportToStderr("yarrow", "YARROW_PRESENT is surface or texture, not " + name + "; the surface is used");
  }
  return options;
}

}  // namespace

std::unique_ptr<Display> MakeProgramDisplay(InputState& input) { return MakeSdlDisplay(input, ProgramDisplayOptions()); }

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
