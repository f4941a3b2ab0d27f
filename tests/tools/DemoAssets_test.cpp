/*
 * Checks the demo asset set that WriteDemoAssets produces. It is generated once per test process
 * into a temporary folder that every test then reads. The tests cover byte-for-byte repeatability,
 * the size and format each picture folder needs, regions of the world tile sheet, song and wave
 * headers, an ADPCM round trip, and whether the committed built-in resources source matches its
 * generator. Small helpers read whole files, little-endian integers, four-character tags and wave
 * chunks.
 */
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/BuiltinResources.h"
#include "graphics/ImageLoader.h"
#include "graphics/Resources.h"
#include "support/TestPaths.h"
#include "tools/demo_assets.h"
#include "tools/demo_audio.h"
#include "tools/demo_builtin.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every file under a folder, by its path relative to the folder.
std::map<std::string, Bytes> FilesUnder(const fs::path& dir) {
  // Keys use generic_string, so separators are '/' on every platform, which the picture test
  // relies on when it splits off the folder; the ordered map lets two trees compare equal whatever
  // order the directory walk visits them in.
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).generic_string()] = ReadBytes(entry.path());
  return files;
}

// Written once for all tests: the assets are pure functions of the code.
const fs::path& DemoAssets() {
  // As a function-local static, the lambda runs on the first call only and later tests in the same
  // process reuse the folder; remove_all clears any leftover folder of that name so stale files
  // cannot join the set.
  static const fs::path dir = [] {
    // CTest runs each test in its own process, side by side: one folder per process.
    const fs::path d = fs::path(testing::TempDir()) / ("yarrow_demo_assets_" + std::to_string(std::random_device{}()));
    fs::remove_all(d);
    WriteDemoAssets(d);
    return d;
  }();
  return dir;
}

// Little-endian read; the top byte is widened to uint32_t before the 24-bit shift. None of these
// helpers check bounds, so callers assert the file is long enough first.
uint32_t U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24; }
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
std::string Tag(const Bytes& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// The chunks of a wave file after "WAVE", by id.
std::map<std::string, Bytes> WaveChunks(const Bytes& file) {
  std::map<std::string, Bytes> chunks;
  // Starts at 12, past "RIFF", its size and "WAVE"; each chunk has an 8-byte id-and-size header
  // and an odd size is followed by one pad byte, so a 17-byte chunk at 12 puts the next at 12 + 8
  // + 17 + 1 = 38. A size running past the file is cut at its end, and a repeated id keeps the
  // last chunk.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = U32(file, at + 4);
    chunks[Tag(file, at)] = Bytes(file.begin() + at + 8, file.begin() + std::min(file.size(), at + 8 + size));
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// What the player's sheets need of each picture folder: a fixed size, or a fixed width
// and a height made of whole rows.
struct Layout {
  int width, height;  // 0: free, up to the screen's size
  // Checked only when nonzero: Battle takes any height that is a multiple of 96, so 192 passes and
  // 100 fails.
  int rowHeight;      // when height is 0 and rows matter
};
const std::map<std::string, Layout> kLayouts = {
    {"ChipSet", {480, 256, 0}},  {"CharSet", {288, 256, 0}},     {"FaceSet", {192, 192, 0}},
    {"System", {160, 80, 0}},    {"System2", {80, 96, 0}},       {"Frame", {320, 240, 0}},
    {"Title", {320, 240, 0}},    {"GameOver", {320, 240, 0}},    {"Backdrop", {320, 240, 0}},
    {"Panorama", {0, 0, 0}},     {"Monster", {0, 0, 0}},         {"Battle", {480, 0, 96}},
    {"BattleCharSet", {144, 0, 48}}, {"BattleWeapon", {192, 0, 64}},
};

}  // namespace

TEST(DemoAssets, WritingTwiceGivesTheSameFiles) {
  const fs::path again = DemoAssets().string() + "_again";
  fs::remove_all(again);
  WriteDemoAssets(again);
  const auto first = FilesUnder(DemoAssets()), second = FilesUnder(again);
  ASSERT_FALSE(first.empty());
  // Every file of the first run must exist in the second with equal bytes; the size check after
  // the loop then rules out extra files in the second.
  for (const auto& [name, bytes] : first) {
    ASSERT_TRUE(second.count(name)) << name;
    EXPECT_TRUE(second.at(name) == bytes) << name << " differs between two runs";
  }
  EXPECT_EQ(first.size(), second.size());
}

TEST(DemoAssets, EveryPictureIsAPaletteSheetOfItsLayout) {
  std::set<std::string> seen;
  for (const auto& [path, bytes] : FilesUnder(DemoAssets())) {
    // The first path segment names the folder; a top-level file has no '/', so its whole name
    // becomes the folder and fails the lookup below.
    const std::string folder = path.substr(0, path.find('/'));
    if (folder == "Music" || folder == "Sound" || folder == "Movie") continue;
    SCOPED_TRACE(path);
    ASSERT_TRUE(kLayouts.count(folder)) << "a picture in an unexpected folder";
    seen.insert(folder);
    const TVesperImage image = DecodePicture(bytes);
    EXPECT_EQ(image.format, TVesperPixelFormat::Indexed8);
    const Layout& layout = kLayouts.at(folder);
    if (layout.width) {
      EXPECT_EQ(image.width, layout.width);
    }
    if (layout.height) {
      EXPECT_EQ(image.height, layout.height);
    }
    if (layout.rowHeight) {
      EXPECT_EQ(image.height % layout.rowHeight, 0);
    }
    EXPECT_LE(image.width, 480);
    EXPECT_LE(image.height, 48 * 12);
  }
  for (const auto& [folder, layout] : kLayouts) EXPECT_TRUE(seen.count(folder)) << "nothing in " << folder;
}

TEST(DemoAssets, TileSetKeepsTheEmptyUpperTileEmpty) {
  // Upper tile 0 (id 10000) is the upper layer's empty value: it must draw nothing.
  const TVesperImage tiles = DecodePicture(ReadBytes(DemoAssets() / "ChipSet" / "World.png"));
  // This 16 by 16 block spans x 288 to 303 and y 128 to 143; every palette index in it must be 0.
  for (int y = 128; y < 144; ++y)
    for (int x = 288; x < 304; ++x) ASSERT_EQ(tiles.Row(y)[x], 0) << x << "," << y;
  // The water block is opaque everywhere, so open sea never shows the panorama.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_NE(tiles.Row(y)[x], 0) << x << "," << y;
}

TEST(DemoAssets, SongsAreMidiFilesAndOneLoopsFromAMarker) {
  int songs = 0, withMarker = 0;
  for (const auto& entry : fs::directory_iterator(DemoAssets() / "Music")) {
    const Bytes song = ReadBytes(entry.path());
    ASSERT_GE(song.size(), 14u);
    EXPECT_EQ(Tag(song, 0), "MThd") << entry.path();
    // A MIDI header chunk takes 14 bytes (tag, length and six data bytes), so the first track
    // chunk starts at offset 14.
    EXPECT_EQ(Tag(song, 14), "MTrk") << entry.path();
    const Bytes marker = {0xB0, 111, 0};
    // A song counts as looping when the three marker bytes occur anywhere in it.
    if (std::search(song.begin(), song.end(), marker.begin(), marker.end()) != song.end()) ++withMarker;
    ++songs;
  }
  EXPECT_GE(songs, 7);
  EXPECT_GE(withMarker, 1);
}

TEST(DemoAssets, SoundsAreWavesInSeveralFormats) {
  std::set<std::pair<int, int>> pcmFormats;  // (bits, rate)
  int adpcm = 0;
  for (const auto& entry : fs::directory_iterator(DemoAssets() / "Sound")) {
    SCOPED_TRACE(entry.path().string());
    const Bytes wave = ReadBytes(entry.path());
    ASSERT_GE(wave.size(), 44u);
    EXPECT_EQ(Tag(wave, 0), "RIFF");
    EXPECT_EQ(Tag(wave, 8), "WAVE");
    EXPECT_EQ(U32(wave, 4), wave.size() - 8);
    const auto chunks = WaveChunks(wave);
    ASSERT_TRUE(chunks.count("fmt ") && chunks.count("data"));
    const Bytes& fmt = chunks.at("fmt ");
    // Format tag 2 takes the ADPCM branch; the samples-per-block formula is the one-channel form,
    // so 256-byte blocks hold (256 - 7) * 2 + 2 = 500 samples and 512-byte blocks hold 1012.
    if (U16(fmt, 0) == 2) {
      ++adpcm;
      EXPECT_TRUE(U16(fmt, 12) == 256 || U16(fmt, 12) == 512);
      EXPECT_EQ(U16(fmt, 18), (U16(fmt, 12) - 7) * 2 + 2);  // samples per block
      EXPECT_EQ(U16(fmt, 20), 7);                           // coefficient pairs
      ASSERT_TRUE(chunks.count("fact"));
      EXPECT_EQ(chunks.at("data").size() % U16(fmt, 12), 0u);
    } else {
      EXPECT_EQ(U16(fmt, 0), 1);
      pcmFormats.insert({U16(fmt, 14), static_cast<int>(U32(fmt, 4))});
    }
  }
  EXPECT_GE(adpcm, 1);
  for (const auto& format : {std::pair{8, 11025}, std::pair{16, 22050}}) EXPECT_TRUE(pcmFormats.count(format));
}

TEST(DemoAssets, AdpcmEncoderFollowsTheSignal) {
  // A 440 Hz tone over several blocks, decoded as the player decodes it.
  std::vector<int16_t> tone(3000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 22050));
  for (const int blockAlign : {256, 512}) {
    // The 3000 samples fill 6 blocks of 500 at align 256 and 3 blocks of 1012 at align 512, so
    // decoding can yield more samples than the tone has, hence the at-least check below.
    const Bytes file = demo::AdpcmWaveFile(tone, 22050, blockAlign);
    const auto chunks = WaveChunks(file);
    EXPECT_EQ(U32(chunks.at("fact"), 0), tone.size());
    const auto heard = demo::DecodeAdpcmBlocks(chunks.at("data"), blockAlign);
    ASSERT_GE(heard.size(), tone.size());
    double error = 0;
    for (size_t i = 0; i < tone.size(); ++i) error += std::abs(heard[i] - tone[i]);
    EXPECT_LT(error / tone.size(), 300) << "block align " << blockAlign;
    EXPECT_EQ(heard[0], tone[0]);  // the block header carries the first two samples
  }
}

TEST(DemoAssets, BuiltInPicturesMatchTheirGenerator) {
  const fs::path committed = ProjectSourceDir() / "src" / "graphics" / "BuiltinResources.cpp";
  const Bytes text = ReadBytes(committed);
  const std::string generated = demo::BuiltinResourcesSource();
  // The committed source must equal the generator's text exactly; the failure message names the
  // command that rewrites it.
  EXPECT_TRUE(std::string(text.begin(), text.end()) == generated)
      << "run: yarrow-tool make-resources src/graphics";

  RegisterBuiltinResources();
  const auto font = FindResource("EXFONT"), logo = FindResource("logo1");
  EXPECT_TRUE(Bytes(font.begin(), font.end()) == demo::ExtraFontBitmap());
  const TVesperImage glyphs = DecodePicture(font), picture = DecodePicture(logo);
  EXPECT_EQ(glyphs.format, TVesperPixelFormat::Indexed8);
  EXPECT_EQ(glyphs.width, 156);
  EXPECT_EQ(glyphs.height, 48);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 240);
  // Each of the 52 cells holds a glyph, on black.
  for (int cell = 0; cell < 52; ++cell) {
    int lit = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) lit += glyphs.Row(12 * (cell / 13) + y)[12 * (cell % 13) + x] != 0;
    EXPECT_GT(lit, 4) << "glyph " << cell;
  }
  EXPECT_EQ(glyphs.palette[0], (TVesperPaletteEntry{0, 0, 0, 0}));
}
