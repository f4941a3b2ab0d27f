// The player program: plays the game in the game folder.
#include <string>
#include <vector>

#include "platform/Display.h"
#include "shell/GameMain.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunPlayer(args, argc > 0 ? argv[0] : "yarrow", [](platform::InputState& input) {
    return platform::MakeSdlDisplay(input, platform::SdlDisplayOptions{});
  });
}
