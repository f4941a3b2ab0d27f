// The player program: plays the game in the game folder.
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Display.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/Glyphs.h"
#include "platform/MovieDecoder.h"
#include "platform/Mpg123Decoder.h"
#include "shell/GameMain.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  TPlatformFactories factories;
  factories.makeWindow = [](platform::InputState& input) {
    return platform::MakeSdlDisplay(input, platform::SdlDisplayOptions{});
  };
  factories.makeAudio = [] { return platform::MakeSdlAudioDevice(); };
  factories.makeMidi = [](platform::AudioDevice& device, const std::string& soundFont) {
    return soundFont.empty() ? platform::MakeFluidSynthMidiOut(device)
                             : platform::MakeFluidSynthMidiOut(device, soundFont);
  };
  factories.openMp3 = [](std::vector<uint8_t> bytes) { return platform::OpenMpg123Decoder(std::move(bytes)); };
  factories.makeGlyphs = [](int codePage) { return platform::MakeGlyphRendererFor(codePage); };
  factories.openMovie = [](const std::string& path) { return platform::OpenFfmpegMovie(path); };
  return RunPlayer(args, argc > 0 ? argv[0] : "yarrow", factories);
}
