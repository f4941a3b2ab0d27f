// yarrow-tool: commands for game makers and for the tests.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/Commands.h"

namespace {

// One line per command; each command lives in its own cmd_*.cpp.
const ToolCommand kCommands[] = {
    {"make-demo", "[--language fr|ru|zh | --big] DIR", "write the demo game into DIR (in English, or that language; or the big game)", RunMakeDemo},
    {"dump", "[--encoding CP] FILE", "print a project or save file as JSON", RunDump},
    {"resave", "IN OUT", "load a project file and write it again", RunResave},
    {"pack", "[--encoding CP] FILE.json OUT", "write the JSON dump of a database, map tree or map back as the file", RunPack},
    {"check", "[--encoding CP] GAMEDIR", "list missing assets, broken references and unmatched blocks of a game", RunCheck},
    {"generate", "MAPFILE OUT.lmu [SEED]", "write a map with the layout the player would generate for it", RunGenerate},
    {"image", "IN OUT.png", "decode a picture as the player does and write it as an indexed PNG", RunImage},
    {"midi-events", "FILE", "print the MIDI messages one pass through FILE sends, with their times in ms", RunMidiEvents},
    {"wave", "IN OUT.raw", "decode a wave or MP3 file as the player does and write its raw samples", RunWave},
    {"icon", "SIZE OUT.png", "draw the program's icon, SIZE pixels square (16 to 1024)", RunIcon},
    {"make-resources", "DIR", "write the built-in pictures as BuiltinResources.cpp into DIR", RunMakeResources},
    {"help", "", "this text", nullptr},
};

// Prints the command table as usage text to the given stream; main sends it to stdout when help is
// asked for and to stderr after an unknown command.
void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: yarrow-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& c : kCommands) {
    // A space goes between name and usage only when usage is non-empty, so the help row prints as
    // its bare name; the pair is left-aligned in 34 columns before the summary.
    std::string head = std::string(c.name) + (c.usage[0] ? " " : "") + c.usage;
    std::fprintf(out, "  %-34s %s\n", head.c_str(), c.summary);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "-h")) {
    PrintUsage(stdout);
    // No command at all is a usage error and exits 2, while an explicit help request exits 0.
    return argc < 2 ? 2 : 0;
  }
  for (const auto& c : kCommands) {
    // The help row has no run function, so it is never dispatched here and is reached only through
    // the check above.
    if (c.run && std::strcmp(argv[1], c.name) == 0) {
      try {
        // The command sees only the arguments after its name, and its return value becomes the
        // exit status.
        return c.run(ToolArgs(argv + 2, argv + argc));
      } catch (const std::exception& e) {
        // Any std::exception escaping a command becomes a one-line message on stderr and exit
        // status 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
      }
    }
  }
  // An unknown command exits 2, the same as a missing one.
  std::fprintf(stderr, "yarrow-tool: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
