// yarrow-tool as game makers and scripts call it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "graphics/VesperXyz.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

TVesperImage Checker(TVesperPixelFormat format) {
  TVesperImage image;
  image.Resize(5, 3, format);
  for (int i = 0; i < 256; ++i) image.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  for (int64_t i = 0; i < int64_t(image.pixels.size()); ++i) image.pixels[i] = uint8_t(i * 37);
  return image;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ToolImage, DecodesAsThePlayerLoadsASheet) {
  fs::path dir = FreshFolder("tool_image");
  TVesperImage indexed = Checker(TVesperPixelFormat::Indexed8);
  WriteBytes(dir / "a.png", TVesperPng::Encode(indexed));
  WriteBytes(dir / "a.xyz", TVesperXyz::Encode(indexed));
  for (const char* name : {"a.png", "a.xyz"}) {
    fs::path out = dir / (std::string(name) + ".out.png");
    ProgramResult r = RunProgram(ToolPath(), "image '" + (dir / name).string() + "' '" + out.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, "5 3\n");
    TVesperImage back = LoadPictureFile(out.string());
    EXPECT_EQ(back.format, TVesperPixelFormat::Indexed8);
    EXPECT_EQ(back.pixels, indexed.pixels) << name;
    EXPECT_EQ(back.palette, indexed.palette) << name;
  }
}

TEST(ToolImage, RefusesWithTheSystemsMessages) {
  fs::path dir = FreshFolder("tool_image_bad");
  WriteBytes(dir / "true.png", TVesperPng::Encode(Checker(TVesperPixelFormat::Bgr24)));
  WriteBytes(dir / "junk.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {{"true.png", "Inavlid image format"}, {"junk.png", "Invalid PNG Image"}};
  for (const auto& c : cases) {
    ProgramResult r = RunProgram(ToolPath(), "image '" + (dir / c.file).string() + "' '" + (dir / "o.png").string() + "'");
    EXPECT_EQ(r.exitCode, 1) << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunProgram(ToolPath(), "image only-one-argument").exitCode, 2);
}

}  // namespace

namespace {

// A song in SMPTE time (25 frames of 40 ticks, a tick a millisecond) whose tempo
// event would halve its speed if it were timed in quarter notes.
TEST(ToolMidiEvents, SmpteSongsAreTimedInSeconds) {
  const fs::path file = FreshFolder("tool_midi") / "smpte.mid";
  const std::vector<uint8_t> track = {0x00, 0x90, 0x3C, 0x40,                    // note on at 0
                                      0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // tempo 1000000
                                      0x8F, 0x50, 0x90, 0x3E, 0x40,              // note on 2000 ticks later
                                      0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x28,
                                'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())};
  bytes.insert(bytes.end(), track.begin(), track.end());
  WriteBytes(file, bytes);
  ProgramResult r = RunProgram(ToolPath(), "midi-events '" + file.string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\n0.000 90 3c 40\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n2000.000 90 3e 40\n"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A save made by playing the demo game: a new game, the welcome messages, the menu key,
// the menu's save command (the fourth) and slot 1.
fs::path SaveInACopyOfTheDemo() {
  fs::path game = FreshFolder("tool_dump_save") / "Demo";
  fs::copy(DemoGame(), game, fs::copy_options::recursive);
  const fs::path input = game.parent_path() / "input.txt";
  std::ofstream(input) << "60 Z down\n62 Z up\n240 Z down\n242 Z up\n300 Z down\n302 Z up\n"
                          "470 Escape down\n472 Escape up\n500 Down down\n502 Down up\n510 Down down\n512 Down up\n"
                          "520 Down down\n522 Down up\n540 Z down\n542 Z up\n600 Z down\n602 Z up\n";
  ProgramResult r = RunProgram(PlayerPath(), "--game '" + game.string() + "' --headless --frames 680 --seed 1 --input '" +
                                                 input.string() + "' TestPlay HideTitle Window");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return game / "Save01.lsd";
}

}  // namespace

// The dump reads a save as the player does, with the interpreter's and the common
// events' records and the game's own database beside it.
TEST(ToolDump, ASaveOfTheDemoGameShowsEveryRecord) {
  const fs::path save = SaveInACopyOfTheDemo();
  ASSERT_TRUE(fs::exists(save));
  ProgramResult r = RunProgram(ToolPath(), "dump '" + save.string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* expected : {"\"Interpreter\": {", "\"CommonEvents\": [", "\"PartyWalker\": {", "\"MapId\": 2"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(r.out.find("\"Interpreter\": null"), std::string::npos);
  EXPECT_EQ(r.out.find("\"CommonEvents\": null"), std::string::npos);
}
