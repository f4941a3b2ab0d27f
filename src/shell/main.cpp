// The player program: plays the game in the game folder.
#include <string>
#include <vector>

#include "platform/ProgramDevices.h"
#include "shell/GameMain.h"

// Passes RunPlayer three things: the arguments after the program name, the program name itself
// ("yarrow" when argc is zero), and this platform's window, audio, MIDI, MP3, glyph, movie and
// frame-counter factories. RunPlayer's result is the exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  TPlatformFactories factories;
  factories.makeWindow = [](platform::InputState& input) { return platform::MakeProgramDisplay(input); };
  factories.makeAudio = [] { return platform::MakeProgramAudio(); };
  factories.makeMidi = [](platform::AudioDevice& device, const std::string& soundFont) {
    return platform::MakeProgramMidi(device, soundFont);
  };
  factories.openMp3 = platform::ProgramMp3Opener();
  factories.makeGlyphs = [](int codePage) { return platform::MakeProgramGlyphs(codePage); };
  factories.openMovie = platform::ProgramMovieOpener();
  factories.frameEnded = platform::ProgramFrameCounter();
  return RunPlayer(args, argc > 0 ? argv[0] : "yarrow", factories);
}
