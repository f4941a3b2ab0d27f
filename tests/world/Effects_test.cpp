// The screen effects, the pictures and the panorama: their updates, their drawing
// (golden pictures), their save records and what they do with damaged saves and
// missing files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "files/LD_Animation.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/SystemGraphicFixture.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "support/RecordBytes.h"
#include "world/LGD_World.h"

namespace {

// The map as map 1 of the world, every tile passable; the file must outlive its use.
std::unique_ptr<TLcfMap> UseOpenMap(TWorld& world, TLcfMap& map) {
  // The map is copied into a heap file that is handed back to the caller, who keeps it alive while
  // the world still reads from it; every lower tile kind and upper tile gets the same flags, and
  // every lower kind gets terrain 1.
  auto file = std::make_unique<TLcfMap>();
  file->Assign(map);
  world.Party().MapId = 1;
  TChipSetSettings tiles;
  tiles.lowerFlags.assign(kLowerTileKindCount, 15);
  tiles.upperFlags.assign(kUpperTileCount, 15);
  tiles.terrainIds.assign(kLowerTileKindCount, 1);
  world.Map().UseMap(*file, tiles);
  return file;
}

using testsupport::Bytes;
using testsupport::Read;
using testsupport::Write;
namespace fs = std::filesystem;

// A record body with one chunk replaced (or added): a number, or the raw bytes given.
Bytes WithChunk(const Bytes& bytes, int32_t wanted, const Bytes& body) {
  // Walks the id, length and body chunks until the id-0 terminator, copying each chunk and putting
  // body in place of chunk wanted. If wanted never appears, it is appended just before the
  // terminator; for example, chunks 11 and 15 with wanted 99 come out as 11, 15, 99 and then 0.
  TMemoryStream in(bytes), out;
  bool written = false;
  for (int32_t id = ReadNumber(in); id != 0; id = ReadNumber(in)) {
    const int64_t length = ReadLength(in);
    Bytes old(static_cast<size_t>(length));
    in.Read(old.data(), length);
    WriteChunk(out, id, id == wanted ? body : old);
    written = written || id == wanted;
  }
  if (!written) WriteChunk(out, wanted, body);
  WriteNumber(out, 0);
  auto result = out.Bytes();
  return {result.begin(), result.end()};
}

// The body is the number written in the same encoding the save records use for chunk ids.
Bytes NumberBody(int32_t value) {
  TMemoryStream out;
  WriteNumber(out, value);
  auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The double's eight raw bytes, in the host's byte order.
Bytes DoubleBody(double value) {
  Bytes body(8);
  std::memcpy(body.data(), &value, 8);
  return body;
}

// A 48 x 32 picture: a white frame, red, green and blue bands, and holes of index 0.
TVesperImage TestPicture(int32_t width = 48, int32_t height = 32) {
  TVesperImage image;
  image.Resize(width, height, TVesperPixelFormat::Indexed8);
  image.palette[1] = {230, 40, 40, 0};
  image.palette[2] = {40, 200, 60, 0};
  image.palette[3] = {50, 80, 230, 0};
  image.palette[4] = {250, 250, 250, 0};
  image.palette[5] = {240, 200, 40, 0};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Diagonal bands of width 8 cycle through indexes 1 to 3; for example x 10, y 5 gives (15 /
      // 8) % 3 + 1 = 2. The border is 4, holes of 0 sit where x / 6 and y / 6 are both odd (x and
      // y 6 to 11, for instance), and the middle row is 5.
      uint8_t index = static_cast<uint8_t>(1 + (x + y) / 8 % 3);
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) index = 4;
      else if ((x / 6) % 2 == 1 && (y / 6) % 2 == 1) index = 0;
      else if (y == height / 2) index = 5;
      image.Row(y)[x] = index;
    }
  }
  return image;
}

class EffectsTest : public testing::Test {
 protected:
  EffectsTest()
      : folder_(fs::path(testing::TempDir()) / "yarrow-effects-game"),
        assets_(folder_.string(), fixture::NoPackage()),
        world_(dataBase_, mapTree_, assets_, folder_, nullptr) {
    // The picture file is written first and the asset finder's listings are forgotten after it, so
    // later lookups can find card.png.
    fs::create_directories(folder_ / "Picture");
    fs::create_directories(folder_ / "Panorama");
    SavePictureFile((folder_ / "Picture" / "card.png").string(), TVesperPng::Encode(TestPicture()));
    assets_.ForgetListings();
  }

  void MakeMap(int32_t width, int32_t height, uint8_t loopKind = lkNone) {
    TLcfMap map;
    map.SetSize(width, height);
    map.LoopKind = loopKind;
    // file_ holds the copied map for as long as the fixture lives, which the world needs.
    file_ = UseOpenMap(world_, map);
  }

  TLcfgScreen& Screen() { return world_.Screen(); }
  TLcfgPictureItem& Picture(int32_t n) { return *world_.Pictures().Picture(n); }
  void Updates(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Screen().Update();
  }

  fs::path folder_;
  TLctDataBase dataBase_;
  TLcfMapTree mapTree_;
  TAssetFinder assets_;
  TWorld world_;
  std::unique_ptr<TLcfMap> file_;
};

// --- Screen -----------------------------------------------------------------------------

TEST_F(EffectsTest, TintChangesAtOnceOrReachesItsTargetOnTheLastFrame) {
  // With 0 frames the tint is applied at once: channel 0 reads 50 and channel 3 reads 20.
  Screen().SetTint(50, 150, 0, 20, 0);
  EXPECT_EQ(Screen().Tint(0), 50);
  EXPECT_EQ(Screen().Tint(3), 20);
  // Over 60 frames the red channel is still short of 100 after 59 updates and lands exactly on it
  // on the 60th, when TintFrames reaches 0.
  Screen().SetTint(100, 100, 100, 100, 60);
  Updates(59);
  EXPECT_NE(Screen().CurrentRed, 100.0);
  Updates(1);
  EXPECT_DOUBLE_EQ(Screen().CurrentRed, 100.0);
  EXPECT_DOUBLE_EQ(Screen().CurrentBlue, 100.0);
  EXPECT_EQ(Screen().TintFrames, 0);
}

TEST_F(EffectsTest, FlashFadesRepeatsAndStops) {
  Screen().StartFlash(31, 31, 0, 30, 10, 0);
  Updates(10);
  EXPECT_EQ(Screen().FlashStrength(), 0);
  // A flash of 0 frames shows for one drawn frame and is gone after the next update.
  Screen().StartFlash(31, 31, 31, 20, 0, 0);
  EXPECT_EQ(Screen().FlashStrength(), 20);
  Updates(1);
  EXPECT_EQ(Screen().FlashStrength(), 0);
  // A continuous flash starts again from its level whenever its frames run out.
  Screen().StartFlash(31, 0, 0, 24, 4, 1);
  Updates(4);
  EXPECT_EQ(Screen().FlashStrength(), 24);
  Updates(2);
  EXPECT_LT(Screen().FlashStrength(), 24);
  Screen().StopFlash();
  Updates(1);
  EXPECT_EQ(Screen().FlashStrength(), 0);
  Updates(10);
  EXPECT_EQ(Screen().FlashStrength(), 0);
}

TEST_F(EffectsTest, ShakeMovesByAtMostItsStepAndStops) {
  Screen().StartShake(5, 5, 120, 0);
  // For power 5 and speed 5 the largest move per frame is 5 × 5 / 4 + 1 = 7 pixels; ShakeX must
  // also stay within ±11 and reach past 5.
  const int32_t step = 5 * 5 / 4 + 1;
  int32_t previous = 0, widest = 0;
  for (int32_t frame = 0; frame < 60; ++frame) {
    Updates(1);
    EXPECT_LE(std::abs(Screen().ShakeX - previous), step);
    EXPECT_EQ(Screen().ShakeY, 0);
    EXPECT_LE(std::abs(Screen().ShakeX), 11);
    widest = std::max(widest, std::abs(Screen().ShakeX));
    previous = Screen().ShakeX;
  }
  EXPECT_GT(widest, 5);
  Screen().StopShake();
  Updates(1);
  EXPECT_EQ(Screen().ShakeX, 0);
}

TEST_F(EffectsTest, WeatherKeepsToItsKindsAndStrengths) {
  // Strengths are kept within 0 to 2, so 9 becomes 2 and -3 becomes 0; a weather value of 12
  // leaves no weather at all.
  Screen().SetWeather(wtSnow, 9);
  EXPECT_EQ(Screen().WeatherStrength, 2);
  Screen().SetWeather(wtFog, -3);
  EXPECT_EQ(Screen().WeatherStrength, 0);
  EXPECT_EQ(Screen().FogOpacityA, 32);
  Screen().SetWeather(12, 1);
  EXPECT_EQ(Screen().WeatherType, wtNone);
}

TEST_F(EffectsTest, WeatherLayerFollowsTheMapScroll) {
  MakeMap(60, 40);
  // The weather scroll moves against the map and wraps: scrolling right by 32 gives kWeatherWidth
  // - 32, and then scrolling left by 64 gives kWeatherWidth - 32 + 64, which wraps to 32.
  world_.Map().ScrollRight(32);
  EXPECT_EQ(Screen().WeatherScrollX, TLcfgScreen::kWeatherWidth - 32);
  world_.Map().ScrollDown(48);
  EXPECT_EQ(Screen().WeatherScrollY, TLcfgScreen::kWeatherHeight - 48);
  world_.Map().ScrollLeft(64);
  EXPECT_EQ(Screen().WeatherScrollX, 32);
}

TEST_F(EffectsTest, ScreenRecordReadsBackWhatItWrote) {
  TLcfgScreen& s = Screen();
  s.SetTint(40, 120, 80, 10, 30);
  s.Update();
  s.StartFlash(31, 2, 3, 25, 12, 1);
  s.StartShake(4, 6, 50, 1);
  s.Update();
  s.SetWeather(wtYellowFog, 1);
  s.WeatherScrollX = 1234;
  s.WeatherScrollY = 77;
  s.MapAnimationId = 3;
  s.MapAnimationTarget = 10001;
  s.MapAnimationCount = 5;
  s.MapAnimationPlaying = 1;
  // The record must read back into a new screen and write out the same bytes, and it must differ
  // from a fresh screen's record, so the set values really reach the bytes.
  const Bytes bytes = Write(s);
  TLcfgScreen copy(world_);
  Read(copy, bytes);
  EXPECT_EQ(Write(copy), bytes);
  EXPECT_EQ(copy.FogOpacityB, 80);  // the fog is prepared again
  EXPECT_NE(bytes, Write(*std::make_unique<TLcfgScreen>(world_)));
}

// One damaged case: the chunk to replace, its new body, and a check that the value read back was
// brought into range.
struct DamagedScreenCase {
  int32_t chunk;
  Bytes body;
  std::function<bool(const TLcfgScreen&)> holds;
};

TEST_F(EffectsTest, DamagedScreenValuesAreKeptInRange) {
  const Bytes blank = Write(Screen());
  // Each case damages one chunk of an otherwise blank record: for example, weather strength 5
  // reads as 2, a scroll Y of -1 reads as 2559, a NaN red reads as 100, a flash level of 1e300 is
  // cut to 2147483647, and a shake of 2000000000 is cut to 320.
  const std::vector<DamagedScreenCase> cases = {
      {15, NumberBody(-1), [](const TLcfgScreen& s) { return s.TintFrames == 0; }},
      {25, NumberBody(-1), [](const TLcfgScreen& s) { return s.FlashFrames == 0; }},
      {35, NumberBody(-7), [](const TLcfgScreen& s) { return s.ShakeFrames == 0; }},
      {45, NumberBody(-2), [](const TLcfgScreen& s) { return s.MapAnimationCount == 0; }},
      {48, NumberBody(77), [](const TLcfgScreen& s) { return s.WeatherType == wtNone; }},
      {49, NumberBody(5), [](const TLcfgScreen& s) { return s.WeatherStrength == 2; }},
      {49, NumberBody(-5), [](const TLcfgScreen& s) { return s.WeatherStrength == 0; }},
      {41, NumberBody(99999), [](const TLcfgScreen& s) { return s.WeatherScrollX >= 0 && s.WeatherScrollX < 5120; }},
      {42, NumberBody(-1), [](const TLcfgScreen& s) { return s.WeatherScrollY == 2559; }},
      {11, DoubleBody(NAN), [](const TLcfgScreen& s) { return s.CurrentRed == 100.0; }},
      {24, DoubleBody(1e300), [](const TLcfgScreen& s) { return s.FlashLevel == 2147483647.0; }},
      {14, DoubleBody(-INFINITY), [](const TLcfgScreen& s) { return s.CurrentGray == 100.0; }},
      {33, NumberBody(2000000000), [](const TLcfgScreen& s) { return s.ShakeX == 320; }},
  };
  for (const auto& c : cases) {
    TLcfgScreen screen(world_);
    Read(screen, WithChunk(blank, c.chunk, c.body));
    EXPECT_TRUE(c.holds(screen)) << "chunk " << c.chunk;
    screen.Update();  // and nothing divides by zero or runs off a table
    TVesperBoard board(320, 240);
    screen.DrawWeather(board);
  }
}

// --- Golden pictures of the screen ------------------------------------------------------

// A bar of 16 colours, 20 pixels each, to show tints and flashes on.
void FillColourBar(TVesperSheet& sheet) {
  // Entry i gets red i × 17, green 255 - 12i and blue 53i mod 256; entry 15, for example, is 255,
  // 75, 27. Each entry fills a block 20 pixels wide.
  sheet.SetSize(320, 16);
  for (int i = 0; i < 16; ++i) {
    sheet.SetPaletteEntry(i, static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 12),
                          static_cast<uint8_t>((i * 53) % 256));
    sheet.FillRect(TRect::FromSize(20 * i, 0, 20, 16), static_cast<uint8_t>(i));
  }
  sheet.UpdateColors();
}

TEST_F(EffectsTest, TintFlashAndShakeGolden) {
  TVesperSheet bar;
  FillColourBar(bar);
  // Twelve rows of 16 pixels: five tint steps, three flash frames and four shake offsets.
  TVesperBoard board(320, 16 * 12);
  int32_t row = 0;
  // Applies the screen's current effects to the bar's colours and blits the bar at x on the next
  // row, so each row shows the effect as it was at that moment.
  auto drawRow = [&](int32_t x) {
    Screen().ApplyTo(bar);
    board.Blit(x, 16 * row++, bar.Bounds(), bar);
  };
  // Each step of a tint to a dim, greyed blue over four frames.
  Screen().SetTint(60, 80, 160, 30, 4);
  drawRow(0);
  for (int i = 0; i < 4; ++i) {
    Updates(1);
    drawRow(0);
  }
  // A yellow flash fading over three frames.
  Screen().StartFlash(31, 28, 0, 28, 3, 0);
  for (int i = 0; i < 3; ++i) {
    drawRow(0);
    Updates(1);
  }
  // The tint back to normal, then the shake's offsets.
  Screen().SetTint(100, 100, 100, 100, 0);
  Screen().StartShake(6, 4, 30, 0);
  for (int i = 0; i < 4; ++i) {
    Updates(2);
    // Each row is shifted by the shake's horizontal offset at that moment, so the golden picture
    // records the shake path.
    drawRow(Screen().ShakeX);
  }
  fixture::ExpectGolden(board, "effects_tint_flash_shake");
}

// A three-frame animation on "Battle/burst": one cell a frame, a screen flash and a
// target flash over frames 1 to 6, and a sound on frame 1.
TLcfAnimationItem& MakeMapAnimation(TLctDataBase& dataBase, const fs::path& folder, uint8_t scope) {
  // Animation 1 uses a 96 by 96 picture and has three one-cell frames zoomed to 50, 75 and 100.
  // Animation 2 names a picture that is never written and has four frames without cells.
  fs::create_directories(folder / "Battle");
  SavePictureFile((folder / "Battle" / "burst.png").string(), TVesperPng::Encode(TestPicture(96, 96)));
  dataBase.BattleAnimations.Resize(2);
  TLcfAnimationItem& animation = *dataBase.BattleAnimations.Find(1);
  animation.SheetFile = "burst";
  animation.Scope = scope;
  animation.Position = 1;
  for (int32_t f = 0; f < 3; ++f) {
    TLcfAnimationCellItem& cell = animation.Frames.Append().Cells.Append();
    cell.Visible = 1;
    cell.Zoom = 50 + 25 * f;
    cell.Red = cell.Green = cell.Blue = cell.Saturation = 100;
  }
  // Both timings fall on frame 2, one with flash scope 2 and one with flash scope 1; only the
  // scope-2 timing has a sound name other than "(OFF)", so at most one sound can play.
  for (const uint8_t flashScope : {uint8_t{2}, uint8_t{1}}) {
    TLcfAnimationTimingItem& timing = animation.Timings.Append();
    timing.Frame = 2;
    timing.FlashScope = flashScope;
    timing.FlashRed = 31;
    timing.FlashGreen = timing.FlashBlue = 0;
    timing.FlashStrength = 12;
    timing.Sound.Name = flashScope == 2 ? "Boom" : "(OFF)";
  }
  dataBase.BattleAnimations.Find(2)->SheetFile = "nowhere";
  dataBase.BattleAnimations.Find(2)->Frames.Resize(4);
  return animation;
}

TEST_F(EffectsTest, MapAnimationFlashesPlaysItsSoundsAndEnds) {
  MakeMapAnimation(dataBase_, folder_, 0);
  assets_.ForgetListings();
  MakeMap(20, 15);
  std::vector<std::string> sounds;
  world_.hooks.playSound = [&](const TLcfSound& sound) { sounds.push_back(sound.Name); };
  Screen().StartMapAnimation(1, TLcfgScreen::kTargetParty, false);
  Updates(2);  // count 2: frame 1, 12 × 7 / 6
  EXPECT_EQ(Screen().FlashLevel, 14);
  EXPECT_EQ(Screen().FlashRed, 31);
  EXPECT_EQ(world_.Party().FlashLevel, 14);
  EXPECT_TRUE(sounds.empty());
  Updates(1);  // count 3: frame 1's sound
  EXPECT_EQ(sounds, std::vector<std::string>{"Boom"});
  Updates(2);
  EXPECT_EQ(Screen().FlashLevel, 12) << "frame 2";
  EXPECT_TRUE(Screen().MapAnimationPlaying);
  Updates(1);
  // Each animation frame lasts two updates, so three frames end after the sixth.
  EXPECT_FALSE(Screen().MapAnimationPlaying) << "three frames last six updates";
  EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(EffectsTest, MapAnimationWithAMissingPictureOrRecordKeepsItsTimingAndDrawsNothing) {
  MakeMapAnimation(dataBase_, folder_, 0);
  assets_.ForgetListings();
  MakeMap(20, 15);
  EXPECT_NO_THROW(Screen().StartMapAnimation(2, TLcfgScreen::kTargetParty, false));
  TVesperBoard board(320, 240);
  // With no picture, the animation still runs on its own timing: four frames take eight updates (3
  // here and 5 below), and the board stays black throughout.
  Updates(3);
  EXPECT_NO_THROW(Screen().DrawMapAnimation(board));
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(board.Row(y)[x], 0);
  }
  Updates(5);
  EXPECT_FALSE(Screen().MapAnimationPlaying) << "four frames";

  // An animation the database lacks ends at its first update, having drawn nothing.
  EXPECT_NO_THROW(Screen().StartMapAnimation(99, TLcfgScreen::kTargetParty, false));
  EXPECT_NO_THROW(Screen().DrawMapAnimation(board));
  // An id the database lacks plays for no frames, so one update ends it.
  Updates(1);
  EXPECT_FALSE(Screen().MapAnimationPlaying);
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(board.Row(y)[x], 0);
  }
}

// Frame 1 (zoom 75) on the walker, lifted 12 for the middle; over the whole screen at its
// centre; and global, repeated over the view from the weather scroll.
TEST_F(EffectsTest, MapAnimationGolden) {
  MakeMap(20, 15);
  TVesperBoard board(320, 240 * 3);
  TVesperBoard part(320, 240);
  TLcfAnimationItem& animation = MakeMapAnimation(dataBase_, folder_, 0);
  assets_.ForgetListings();
  // Pass 0 uses scope 0, pass 1 scope 1 and pass 2 scope 0 made global by the last argument; each
  // pass is drawn into its own 240-pixel band of the board.
  for (int32_t i = 0; i < 3; ++i) {
    animation.Scope = i == 1 ? 1 : 0;
    world_.Party().X = 3;
    world_.Party().Y = 4;
    Screen().WeatherScrollX = 16 * 40;
    Screen().WeatherScrollY = 16 * 30;
    Screen().StartMapAnimation(1, TLcfgScreen::kTargetParty, i == 2);
    Updates(3);
    part.Clear();
    Screen().DrawMapAnimation(part);
    board.CopyFrom(0, 240 * i, part.Bounds(), part);
  }
  fixture::ExpectGolden(board, "effects_map_animation");
}

class WeatherGoldenTest : public EffectsTest, public testing::WithParamInterface<int32_t> {};

// The three strengths of one weather kind, one above the other, after 40 frames.
TEST_P(WeatherGoldenTest, EachStrength) {
  // Names are looked up by the weather value itself; entry 0 is never used by the kinds
  // instantiated below.
  static const char* const kNames[] = {"", "rain", "snow", "fog", "yellow_fog"};
  TVesperBoard board(320, 3 * 240);
  for (int32_t strength = 0; strength <= 2; ++strength) {
    Screen().Reset();
    Screen().SetWeather(GetParam(), strength);
    for (int i = 0; i < 40; ++i) {
      Screen().Update();
      TVesperBoard scratch(320, 240);
      Screen().DrawWeather(scratch);  // the fog moves on every draw
      if (i == 39) {
        TVesperBoard frame(320, 240);
        frame.FillRect(frame.Bounds(), 20, 30, 60);
        Screen().FogCounterA -= 1;
        Screen().FogCounterB -= 1;
        Screen().DrawWeather(frame);
        board.CopyFrom(0, 240 * strength, frame.Bounds(), frame);
      }
    }
  }
  fixture::ExpectGolden(board, std::string("effects_weather_") + kNames[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WeatherGoldenTest, testing::Values(wtRain, wtSnow, wtFog, wtYellowFog));

// --- Pictures ---------------------------------------------------------------------------

TPictureLook LookAt(double x, double y) {
  // Every field other than the position keeps the default of TPictureLook.
  TPictureLook look;
  look.x = x;
  look.y = y;
  return look;
}

TEST_F(EffectsTest, PictureMovesToItsTargetOverItsFrames) {
  TLcfgPictureItem& p = Picture(1);
  p.Show("card", LookAt(10, 20), false, false);
  ASSERT_TRUE(p.Shown());
  TPictureLook to = LookAt(70, 80);
  to.magnify = 200;
  to.topTransparency = to.bottomTransparency = 50;
  to.red = 0;
  p.MoveTo(to, 6);
  // Halfway through a 6-frame move, x has gone from 10 to 40 (on the way to 70) and magnify from
  // 100 to 150 (on the way to 200).
  for (int i = 0; i < 3; ++i) p.Update();
  EXPECT_DOUBLE_EQ(p.X, 40);
  EXPECT_DOUBLE_EQ(p.Magnify, 150);
  for (int i = 0; i < 3; ++i) p.Update();
  EXPECT_DOUBLE_EQ(p.X, 70);
  EXPECT_DOUBLE_EQ(p.Y, 80);
  EXPECT_DOUBLE_EQ(p.TopTransparency, 50);
  EXPECT_DOUBLE_EQ(p.Red, 0);
}

TEST_F(EffectsTest, RotationSwitchedOffTurnsWhileTheMoveLastsAndEndsUpright) {
  TLcfgPictureItem& p = Picture(2);
  TPictureLook look = LookAt(160, 120);
  look.effect = peRotation;
  look.effectPower = 8;
  p.Show("card", look, false, false);
  // Power 8 turns the picture by 8 degrees per update, so 10 updates reach 80.
  for (int i = 0; i < 10; ++i) p.Update();
  EXPECT_DOUBLE_EQ(p.RotationAngle, 80);
  p.MoveTo(LookAt(160, 120), 60);
  double previous = p.RotationAngle;
  bool turnedDuringMove = false;
  for (int i = 0; i < 60; ++i) {
    p.Update();
    turnedDuringMove = turnedDuringMove || p.RotationAngle != previous;
    previous = p.RotationAngle;
  }
  EXPECT_TRUE(turnedDuringMove);
  for (int i = 0; i < 40; ++i) p.Update();
  EXPECT_DOUBLE_EQ(p.RotationAngle, 0);
}

TEST_F(EffectsTest, PictureScrollingWithTheMapKeepsTheUnfinishedDistance) {
  MakeMap(60, 40);
  TLcfgPictureItem& p = Picture(3);
  p.Show("card", LookAt(100, 100), true, false);
  p.MoveTo(LookAt(200, 100), 10);
  for (int i = 0; i < 5; ++i) p.Update();
  EXPECT_DOUBLE_EQ(p.X, 150);
  // 160 map units are 10 pixels, so the picture and its target both shift left by 10: 150 becomes
  // 140 and 200 becomes 190.
  world_.Map().ScrollRight(160);  // 10 pixels
  EXPECT_DOUBLE_EQ(p.X, 140);
  EXPECT_DOUBLE_EQ(p.TargetX, 190);
  // Moved again to 100: it still has 50 to go beyond, the unfinished part of the first.
  p.MoveTo(LookAt(100, 100), 10);
  EXPECT_DOUBLE_EQ(p.TargetX, 150);
}

TEST_F(EffectsTest, AMissingPictureShowsNothingAndTheGameGoesOn) {
  TLcfgPictureItem& p = Picture(4);
  EXPECT_NO_THROW(p.Show("no such picture", LookAt(10, 10), false, false));
  EXPECT_FALSE(p.Shown());
  EXPECT_EQ(p.PictureFile, "no such picture");
  TVesperBoard board(320, 240);
  EXPECT_NO_THROW(world_.Pictures().DrawAll(board));
  // Only pictures 1 to 100 exist, so 0 and 101 both give nullptr.
  EXPECT_EQ(world_.Pictures().Picture(0), nullptr);
  EXPECT_EQ(world_.Pictures().Picture(101), nullptr);
}

TEST_F(EffectsTest, PictureOfMagnifyZeroOrLessDrawsNothing) {
  for (double magnify : {0.0, -50.0}) {
    TPictureLook look = LookAt(160, 120);
    look.magnify = magnify;
    Picture(5).Show("card", look, false, false);
    TVesperBoard board(320, 240);
    Picture(5).Draw(board);
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(board.Row(y)[x], 0) << magnify;
    }
  }
}

// Script values at the ends of the 32-bit range: drawn (or not) without overflow.
TEST_F(EffectsTest, PicturesAtTheEndsOfTheRangeDrawWithoutHarm) {
  MakeMap(60, 40);
  constexpr double kMax = 2147483647.0, kMin = -2147483648.0;
  // Each value is shown with every field at that extreme, moved to its negation over 3 frames with
  // the map scrolled 256 units, then updated and drawn four times.
  for (double value : {kMax, kMin}) {
    TPictureLook look = LookAt(value, value);
    look.magnify = value;
    look.topTransparency = look.bottomTransparency = value;
    look.red = look.saturation = value;
    look.effect = peRotation;
    look.effectPower = value;
    Picture(6).Show("card", look, true, true);
    Picture(6).MoveTo(LookAt(-value, value), 3);
    world_.Map().ScrollRight(256);
    TVesperBoard board(320, 240);
    for (int i = 0; i < 4; ++i) {
      world_.Pictures().UpdateAll();
      world_.Pictures().DrawAll(board);
    }
    EXPECT_TRUE(std::isfinite(Picture(6).X));
  }
}

TEST_F(EffectsTest, PicturesGolden) {
  TVesperBoard board(320, 240);
  board.FillRect(board.Bounds(), 60, 60, 70);
  TPictureLook zoomed = LookAt(70, 60);
  zoomed.magnify = 180;
  Picture(1).Show("card", zoomed, false, false);
  // Transparent colour: the upper half half-transparent, the lower half solid.
  TPictureLook halves = LookAt(230, 60);
  halves.topTransparency = 50;
  halves.bottomTransparency = 0;
  halves.red = 150;
  halves.saturation = 40;
  Picture(2).Show("card", halves, false, true);
  TPictureLook turning = LookAt(70, 180);
  turning.effect = peRotation;
  turning.effectPower = 5;
  Picture(3).Show("card", turning, false, true);
  TPictureLook waving = LookAt(230, 180);
  waving.effect = peWave;
  waving.effectPower = 3;
  waving.magnify = 150;
  Picture(4).Show("card", waving, false, false);
  // Seven updates let the rotation and the wave move off their starting state before the frame is
  // drawn.
  for (int i = 0; i < 7; ++i) world_.Pictures().UpdateAll();
  world_.Pictures().DrawAll(board);
  fixture::ExpectGolden(board, "effects_pictures");
}

TEST_F(EffectsTest, PictureRecordsReadBackWhatTheyWroteAndReloadTheirPictures) {
  TPictureLook look = LookAt(12.5, -3);
  look.magnify = 150;
  look.topTransparency = 20;
  look.bottomTransparency = 60;
  look.red = 130;
  look.effect = peWave;
  look.effectPower = 4;
  Picture(7).Show("card", look, true, true);
  Picture(7).MoveTo(LookAt(40, 50), 30);
  Picture(7).Update();
  Picture(100).Show("card", LookAt(1, 2), false, false);
  TPictureLook turning = LookAt(3, 4);
  turning.effect = peRotation;
  turning.effectPower = 100;
  Picture(8).Show("card", turning, false, false);
  // Power 100 over 5 updates gives 500 degrees, which the record keeps without reducing it below
  // 360.
  for (int i = 0; i < 5; ++i) Picture(8).Update();  // past a whole turn, kept as it is
  const Bytes bytes = Write(world_.Pictures());
  TLcfgPicture copy(assets_, Screen());
  Read(copy, bytes);
  EXPECT_EQ(Write(copy), bytes);
  EXPECT_TRUE(copy.Picture(7)->Shown());
  EXPECT_TRUE(copy.Picture(100)->Shown());
  EXPECT_DOUBLE_EQ(copy.Picture(8)->RotationAngle, 500);
  // Picture 9 was never shown, so it reads back as not shown.
  EXPECT_FALSE(copy.Picture(9)->Shown());
}

TEST_F(EffectsTest, DamagedPictureRecordsAreKeptInRange) {
  TLcfgPictureItem& p = Picture(9);
  p.Show("card", LookAt(5, 5), false, false);
  const Bytes item = Write(p);
  // A move of -1 frames would divide by zero; a NaN would poison every later value.
  Read(p, WithChunk(WithChunk(item, 51, NumberBody(-1)), 4, DoubleBody(NAN)));
  EXPECT_EQ(p.MoveFrames, 0);
  EXPECT_EQ(p.X, 0.0);
  p.Update();
  EXPECT_TRUE(std::isfinite(p.X));
  // An effect number of 9 reads back as no effect.
  Read(p, WithChunk(item, 15, NumberBody(9)));
  EXPECT_EQ(p.Effect, peNone);
  // A list naming pictures outside 1 to 100 loads the others and drops those.
  TMemoryStream list;
  // The list is a count, then each picture's number followed by its record: here 0, 9 and 1000, of
  // which only 9 is within 1 to 100.
  WriteNumber(list, 3);
  for (int32_t n : {0, 9, 1000}) {
    WriteNumber(list, n);
    list.Write(item.data(), static_cast<int64_t>(item.size()));
  }
  auto listBytes = list.Bytes();
  TLcfgPicture pictures(assets_, Screen());
  Read(pictures, Bytes(listBytes.begin(), listBytes.end()));
  EXPECT_TRUE(pictures.Picture(9)->Shown());
  EXPECT_FALSE(pictures.Picture(1)->Shown());
}

// --- Panorama ---------------------------------------------------------------------------

// A picture of 16-pixel checks in four colours, numbered so that each block differs.
void WritePanorama(const fs::path& folder, const std::string& name, int32_t width, int32_t height) {
  TVesperImage image;
  image.Resize(width, height, TVesperPixelFormat::Indexed8);
  for (int i = 0; i < 16; ++i) {
    image.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(40 + i * 12), static_cast<uint8_t>(200 - i * 9),
                                             static_cast<uint8_t>((i * 71) % 256), 0};
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Check index ((x / 16) + 3 × (y / 16)) % 16, so the block at column 1, row 2 is 7; where x
      // % 16 equals y % 16, a diagonal of index 15 runs through each block.
      image.Row(y)[x] = static_cast<uint8_t>(((x / 16) + 3 * (y / 16)) % 16);
      if (x % 16 == y % 16) image.Row(y)[x] = 15;
    }
  }
  SavePictureFile((folder / "Panorama" / (name + ".png")).string(), TVesperPng::Encode(image));
}

class PanoramaTest : public EffectsTest {
 protected:
  void UsePanorama(int32_t mapWidth, int32_t mapHeight, uint8_t loopKind, bool repeatX, int32_t imageWidth,
                   int32_t imageHeight) {
    // The picture is written and the listings forgotten before the map names it, so the map can
    // find sky.png when it loads.
    WritePanorama(folder_, "sky", imageWidth, imageHeight);
    assets_.ForgetListings();
    TLcfMap map;
    map.SetSize(mapWidth, mapHeight);
    map.LoopKind = loopKind;
    map.PanoramaEnabled = 1;
    map.PanoramaFile = "sky";
    map.PanoramaLoopX = repeatX ? 1 : 0;
    file_ = UseOpenMap(world_, map);
  }
  TLcfgPanorama& Panorama() { return world_.Panorama(); }

  // The panorama as the field draws it behind a screen of see-through ground.
  void DrawBehindScreen(TVesperBoard& board, int32_t top) {
    // Twenty columns by fifteen rows of 16-pixel cells fill the whole 320 by 240 frame.
    TVesperBoard frame(320, 240);
    for (int32_t row = 0; row < 15; ++row) {
      for (int32_t column = 0; column < 20; ++column) Panorama().DrawCell(frame, 16 * column, 16 * row, 0, 0);
    }
    board.CopyFrom(0, top, frame.Bounds(), frame);
  }
};

TEST_F(PanoramaTest, AWidePanoramaSlidesFromEdgeToEdgeWithTheMap) {
  UsePanorama(40, 15, lkNone, false, 640, 240);
  EXPECT_EQ(Panorama().OffsetX, 0);
  // A 40-tile map is 640 pixels against a 320-pixel screen; twenty scrolls of 256 units (16 pixels
  // each) reach the far end at 320 pixels, and OffsetX is in 1/32 pixel, so 640 - 320 = 320.
  for (int i = 0; i < 20; ++i) world_.Map().ScrollRight(256);  // 320 pixels, the far end
  EXPECT_EQ(Panorama().OffsetX / 32, 320);
}

TEST_F(PanoramaTest, ARepeatingPanoramaMovesHalfAsFastAsTheMap) {
  UsePanorama(40, 15, lkNone, true, 128, 128);
  // 320 units are 20 pixels of map scroll, which moves the repeating panorama by 10 pixels.
  world_.Map().ScrollRight(16 * 20);  // 20 pixels
  EXPECT_EQ(Panorama().OffsetX / 32, 10);
}

TEST_F(PanoramaTest, AutoScrollMovesBySpeedSquaredEachFrame) {
  UsePanorama(20, 15, lkNone, true, 128, 128);
  TPanoramaSettings settings = Panorama().Settings();
  settings.autoX = true;
  settings.speedX = -4;
  Panorama().Configure(settings);
  // Speed -4 squared is 16/32 pixel a frame, so four updates make 64 units, 2 pixels.
  for (int i = 0; i < 4; ++i) Panorama().Update();
  EXPECT_EQ(Panorama().OffsetX, 64);  // 16 / 32 pixel per frame
}

TEST_F(PanoramaTest, WithoutNameABlackBlockWithoutImageNothingAndAMissingFileNothing) {
  UsePanorama(20, 15, lkNone, false, 64, 64);
  TPanoramaSettings settings = Panorama().Settings();
  settings.name.clear();
  Panorama().Configure(settings);
  Panorama().LoadImage();
  // With no name a 16-pixel-wide block stands in for the image; a missing file leaves ImageWidth
  // 0, and a disabled panorama leaves the white board untouched.
  EXPECT_EQ(Panorama().ImageWidth, 16);
  settings.name = "missing";
  Panorama().Configure(settings);
  EXPECT_NO_THROW(Panorama().LoadImage());
  EXPECT_EQ(Panorama().ImageWidth, 0);
  settings.enabled = false;
  settings.name = "sky";
  Panorama().Configure(settings);
  Panorama().LoadImage();
  TVesperBoard board(16, 16);
  board.FillRect(board.Bounds(), 255, 255, 255);
  Panorama().DrawCell(board, 0, 0, 0, 0);
  EXPECT_EQ(board.Row(8)[8], 0xFFFF);
}

TEST_F(PanoramaTest, AnyAutoScrollSpeedKeepsTheOffsetInRange) {
  UsePanorama(20, 15, lkNone, true, 48, 32);
  TPanoramaSettings settings = Panorama().Settings();
  settings.repeatY = settings.autoX = settings.autoY = true;
  // The extremes of the 32-bit range and -46341, whose square overflows 32 bits, must all leave
  // both offsets within the image size in 1/32 pixel.
  for (int32_t speed : {INT32_MIN, INT32_MAX, -46341, 3}) {
    settings.speedX = settings.speedY = speed;
    Panorama().Configure(settings);
    Panorama().OffsetX = Panorama().OffsetY = 0;
    for (int i = 0; i < 3; ++i) Panorama().Update();
    EXPECT_GE(Panorama().OffsetX, 0) << speed;
    EXPECT_LT(Panorama().OffsetX, 48 * 32) << speed;
    EXPECT_GE(Panorama().OffsetY, 0) << speed;
    EXPECT_LT(Panorama().OffsetY, 32 * 32) << speed;
  }
  // Speed 3 moves 9 units a frame, so three updates from 0 wrap to 48 × 32 - 27.
  EXPECT_EQ(Panorama().OffsetX, 48 * 32 - 27);  // speed 3: 9 / 32 pixel a frame
}

TEST_F(PanoramaTest, Golden) {
  TVesperBoard board(320, 3 * 240);
  UsePanorama(40, 30, lkNone, false, 400, 300);
  DrawBehindScreen(board, 0);
  // Scrolls of 20 × 16 and 15 × 16 pixels bring the 40 by 30 tile map to its bottom-right corner
  // before the second band is drawn.
  for (int i = 0; i < 20; ++i) world_.Map().ScrollRight(256);
  for (int i = 0; i < 15; ++i) world_.Map().ScrollDown(256);
  DrawBehindScreen(board, 240);
  // On a map that loops both ways, scrolled past its origin.
  UsePanorama(30, 20, lkBoth, true, 96, 80);
  world_.Map().ScrollLeft(16 * 40);
  world_.Map().ScrollUp(16 * 24);
  DrawBehindScreen(board, 480);
  fixture::ExpectGolden(board, "effects_panorama");
}

}  // namespace
