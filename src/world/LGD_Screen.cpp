/*
 * Holds the screen-wide state that is saved with the game and advances it each frame. This covers
 * a tint that glides to its target, a flash that fades (and refills in mode 1), a horizontal
 * shake, a battle animation played over the map, and the weather: rain, snow, fog, and yellow fog
 * with sparks. Update first counts down the frame counters and then advances each effect;
 * DrawWeather and DrawMapAnimation only read that state, while DrawFog also moves its own
 * counters. Pictures take the flash through ApplyFlashTo. The weather particles draw from their
 * own generator, reseeded on every Reset, and the weather sheets are built in code at
 * construction.
 */
#include "world/LGD_Screen.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "files/LD_DataBase.h"
#include "files/LD_TableRecordMembers.h"
#include "graphics/Shake.h"
#include "graphics/VesperDraw.h"
#include "world/LGD_Character.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_World.h"
#include "world/RealField.h"

namespace {

using R = TLcfgScreen;
using F = TFieldRows<R>;

// Rain and snow each use the first 100 particles.
constexpr int32_t kRainParticles = 100;
// Sparks are numbered from 3, and spark i lives in slot i - 1.
constexpr int32_t kFirstSpark = 3;
// Life lengths in frames; DrawFalling skips particles whose life lies outside 1 to the weather's
// own life length.
constexpr int32_t kRainLife = 12;
constexpr int32_t kSnowLife = 30;
constexpr int32_t kSparkLife = 80;
// Rain and snow fill one tile the width of the screen and 160 pixels high.
constexpr int32_t kWeatherTileHeight = 160;
// A shake beyond a screen's width shows nothing more; a damaged save could hold any.
constexpr int32_t kMaxShakeOffset = 320;

// Seeds both the fog grain and, in Reset, the weather generator.
constexpr uint32_t kWeatherSeed = 20261213;

// Regions of the weather sheet: the 6 by 24 rain streak in the top rows, and the 2 by 2 flake in
// rows 24 and 25.
constexpr TRect kStreak{0, 0, 6, 24};
constexpr TRect kFlake{0, 24, 2, 26};
// The 16 by 16 grain of the fog sheet; rows 16 and 17 hold the spark pixels.
constexpr TRect kFogTile{0, 0, 16, 16};

struct TFogStrength {
  int32_t opacityA, opacityB;
};
// The opacities of the two fog layers, indexed by strength 0 to kStrongest.
constexpr TFogStrength kFogStrengths[TLcfgScreen::kStrongest + 1] = {{32, 64}, {64, 80}, {96, 160}};

struct TRgb {
  uint8_t r, g, b;
};
// The fog sheet's palette entries from 1 onward: 1 to 3 colour the grain, and the yellow fog's
// entries 4 to 7 colour the spark pixels.
constexpr TRgb kWhiteFog[] = {{255, 255, 255}, {240, 240, 240}, {230, 230, 230}};
constexpr TRgb kYellowFog[] = {{240, 240, 180}, {230, 230, 170}, {220, 220, 160}, {255, 255, 240},
                               {255, 255, 32},  {255, 180, 32},  {255, 32, 32}};

}  // namespace

const TFieldTable<TLcfgScreen>& TLcfgScreen::Fields() {
  static const TFieldTable<R> table({
      F::Integer<&R::TintRed>(1, "TintRed", 100),
      F::Integer<&R::TintGreen>(2, "TintGreen", 100),
      F::Integer<&R::TintBlue>(3, "TintBlue", 100),
      F::Integer<&R::TintGray>(4, "TintGray", 100),
      RealRow<R, &R::CurrentRed, 100>(11, "CurrentRed"),
      RealRow<R, &R::CurrentGreen, 100>(12, "CurrentGreen"),
      RealRow<R, &R::CurrentBlue, 100>(13, "CurrentBlue"),
      RealRow<R, &R::CurrentGray, 100>(14, "CurrentGray"),
      F::Integer<&R::TintFrames>(15, "TintFrames", 0),
      F::Integer<&R::FlashMode>(20, "FlashMode", 0),
      F::Integer<&R::FlashRed>(21, "FlashRed", 0),
      F::Integer<&R::FlashGreen>(22, "FlashGreen", 0),
      F::Integer<&R::FlashBlue>(23, "FlashBlue", 0),
      RealRow<R, &R::FlashLevel, 0>(24, "FlashLevel"),
      F::Integer<&R::FlashFrames>(25, "FlashFrames", 0),
      F::Integer<&R::ShakeMode>(30, "ShakeMode", 0),
      F::Integer<&R::ShakePower>(31, "ShakePower", 0),
      F::Integer<&R::ShakeSpeed>(32, "ShakeSpeed", 0),
      F::Integer<&R::ShakeX>(33, "ShakeX", 0),
      F::Integer<&R::ShakeY>(34, "ShakeY", 0),
      F::Integer<&R::ShakeFrames>(35, "ShakeFrames", 0),
      F::Integer<&R::WeatherScrollX>(41, "WeatherScrollX", 0),
      F::Integer<&R::WeatherScrollY>(42, "WeatherScrollY", 0),
      F::Integer<&R::MapAnimationId>(43, "MapAnimationId", 0),
      F::Integer<&R::MapAnimationTarget>(44, "MapAnimationTarget", 0),
      F::Integer<&R::MapAnimationCount>(45, "MapAnimationCount", 0),
      F::Flag<&R::MapAnimationPlaying>(46, "MapAnimationPlaying", 0),
      F::Flag<&R::MapAnimationGlobal>(47, "MapAnimationGlobal", 0),
      F::Integer<&R::WeatherType>(48, "WeatherType", 0),
      F::Integer<&R::WeatherStrength>(49, "WeatherStrength", 0),
  });
  return table;
}
template class TTableRecord<TLcfgScreen, TCatalogBaseItem>;

// MakeSheets must run before Reset, which only scatters particles and leaves the sheets as they
// are.
TLcfgScreen::TLcfgScreen(TWorld& world) : world_(world), animation_(world.Assets()) {
  MakeSheets();
  Reset();
}

void TLcfgScreen::MakeSheets() {
  weatherSheet_.SetSize(6, 26);
  weatherSheet_.SetPaletteEntry(1, 255, 255, 255);
  weatherSheet_.transparent = true;
  // Row y sets column 5 - y / 4, so the streak runs from column 5 in rows 0 to 3 down to column 0
  // in rows 20 to 23. It slants the same way the rain moves: one left for every four down.
  for (int32_t y = 0; y < 24; ++y) weatherSheet_.Row(y)[5 - y / 4] = 1;
  weatherSheet_.FillRect(kFlake, 1);
  weatherSheet_.UpdateColors();
  // The fog's grain needs no game randomness: a fixed generator keeps the game's random
  // numbers for the game and the fog the same in every run.
  std::minstd_rand grain(kWeatherSeed);
  fogSheet_.SetSize(16, 18);
  for (int32_t y = 0; y < 16; ++y) {
    // Rows 0 to 15 get grain indexes 1 to 3; the fog colours come later from PrepareFog.
    for (int32_t x = 0; x < 16; ++x) fogSheet_.Row(y)[x] = static_cast<uint8_t>(1 + grain() % 3);
  }
  for (int32_t y = 16; y < 18; ++y) {
    // Columns 0 to 3 of rows 16 and 17 use indexes 4 to 7; DrawSparks picks one of these columns
    // per spark.
    for (int32_t x = 0; x < 4; ++x) fogSheet_.Row(y)[x] = static_cast<uint8_t>(4 + x);
  }
}

void TLcfgScreen::Clear() {
  TTableRecord::Clear();
  CurrentRed = CurrentGreen = CurrentBlue = CurrentGray = 100.0;
  FlashLevel = FlashRepeatLevel = 0.0;
  FlashRepeatFrames = 0;
  FogCounterA = FogCounterB = FogOpacityA = FogOpacityB = 0;
  // Forgetting the broken record lets the next lookup try to load it again.
  brokenAnimation_ = nullptr;
}

void TLcfgScreen::Reset() {
  Clear();
  // Reseeding before scattering makes the weather after a reset the same every time.
  weatherRandom_.seed(kWeatherSeed);
  ScatterParticles();
}

void TLcfgScreen::ScatterParticles() {
  for (TParticle& p : particles_) {
    p = TParticle{};
    // Lives are scattered over 0 to 39, so some particles start partway through their life and
    // others start dead, waiting to respawn.
    p.life = Random(40);
    p.x = Random(TVesperDraw::kScreenWidth);
    p.y = Random(kWeatherTileHeight);
  }
}

int32_t TLcfgScreen::Random(int32_t n) {
  // An n of 0 or less returns 0 without drawing from the generator.
  return n > 0 ? static_cast<int32_t>(weatherRandom_() % static_cast<uint32_t>(n)) : 0;
}

void TLcfgScreen::LoadFromStream(TStream& stream) {
  TTableRecord::LoadFromStream(stream);
  KeepSavedValuesInRange();
  // PrepareFog indexes kFogStrengths by WeatherStrength, so the range checks must come first.
  PrepareFog();
}

// A damaged save must not make an update divide by zero (a frame count of -1), index
// outside the particle table or draw from a weather that does not exist.
void TLcfgScreen::KeepSavedValuesInRange() {
  for (int32_t* frames : {&TintFrames, &FlashFrames, &ShakeFrames, &MapAnimationCount}) *frames = std::max(*frames, 0);
  if (WeatherType < wtNone || WeatherType > kLastWeatherType) WeatherType = wtNone;
  // This keeps the strength a valid index into kFogStrengths.
  WeatherStrength = std::clamp(WeatherStrength, 0, kStrongest);
  WeatherScrollX = Wrap(WeatherScrollX, kWeatherWidth);
  WeatherScrollY = Wrap(WeatherScrollY, kWeatherHeight);
  for (double* tint : {&CurrentRed, &CurrentGreen, &CurrentBlue, &CurrentGray}) {
    *tint = FiniteIn(*tint, kScriptValueMin, kScriptValueMax, 100);
  }
  FlashLevel = FiniteIn(FlashLevel, kScriptValueMin, kScriptValueMax, 0);
  ShakeX = std::clamp(ShakeX, -kMaxShakeOffset, kMaxShakeOffset);
  ShakeY = std::clamp(ShakeY, -kMaxShakeOffset, kMaxShakeOffset);
}

// With 0 frames the values apply at once, so reads before the next Update already see them;
// otherwise UpdateTint glides them.
void TLcfgScreen::SetTint(int32_t red, int32_t green, int32_t blue, int32_t gray, int32_t frames) {
  TintRed = red;
  TintGreen = green;
  TintBlue = blue;
  TintGray = gray;
  TintFrames = std::max(frames, 0);
  if (TintFrames == 0) {
    CurrentRed = red;
    CurrentGreen = green;
    CurrentBlue = blue;
    CurrentGray = gray;
  }
}

void TLcfgScreen::StartFlash(int32_t red, int32_t green, int32_t blue, int32_t level, int32_t frames, int32_t mode) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  // The repeat fields keep the starting level and length, so that mode 1 can refill the flash each
  // time it runs out.
  FlashLevel = FlashRepeatLevel = level;
  FlashFrames = FlashRepeatFrames = std::max(frames, 0);
  FlashMode = mode;
}

void TLcfgScreen::StopFlash() {
  // With 0 frames left, the next UpdateFlash removes all of the level (level / 1), and mode 2
  // never refills it.
  FlashMode = 2;
  FlashFrames = 0;
}

void TLcfgScreen::StartShake(int32_t power, int32_t speed, int32_t frames, int32_t mode) {
  ShakePower = power;
  ShakeSpeed = speed;
  ShakeFrames = std::max(frames, 0);
  ShakeMode = mode;
}

void TLcfgScreen::SetWeather(int32_t type, int32_t strength) {
  // An unknown type becomes no weather; only the fog types need PrepareFog to do anything.
  WeatherType = type >= wtNone && type <= kLastWeatherType ? type : wtNone;
  WeatherStrength = std::clamp(strength, 0, kStrongest);
  PrepareFog();
}

void TLcfgScreen::PrepareFog() {
  if (WeatherType != wtFog && WeatherType != wtYellowFog) return;
  // White fog sets entries 1 to 3, and yellow fog sets 1 to 7. The opacities of the two layers
  // follow the strength.
  const std::span<const TRgb> palette = WeatherType == wtFog ? std::span<const TRgb>(kWhiteFog) : kYellowFog;
  for (size_t i = 0; i < palette.size(); ++i) {
    fogSheet_.SetPaletteEntry(static_cast<int>(i + 1), palette[i].r, palette[i].g, palette[i].b);
  }
  FogOpacityA = kFogStrengths[WeatherStrength].opacityA;
  FogOpacityB = kFogStrengths[WeatherStrength].opacityB;
  fogSheet_.UpdateColors();
}

void TLcfgScreen::StartMapAnimation(int32_t animationId, int32_t target, bool global) {
  if (target < kTargetParty || target > kTargetParty + 3) (void)world_.Map().EventById(target);
  MapAnimationId = animationId;
  MapAnimationTarget = target;
  // The count restarts at 0. Clearing the broken marker and asking for the renderer loads the
  // cells now, and a record that fails to load is marked right away.
  MapAnimationCount = 0;
  MapAnimationPlaying = 1;
  MapAnimationGlobal = global ? 1 : 0;
  brokenAnimation_ = nullptr;
  MapAnimationRenderer();
}

// The record is looked up on every call and loaded only when it differs from the one held. A
// failure is remembered, so the load is not retried every frame; a missing id returns null.
TLcfAnimationGraphic* TLcfgScreen::MapAnimationRenderer() {
  const TLcfAnimationItem* record = world_.DataBase().BattleAnimations.Find(MapAnimationId);
  if (!record || record == brokenAnimation_) return nullptr;
  if (animation_.Animation() != record) {
    try {
      animation_.SetAnimation(record, false, false);
    } catch (const std::exception&) {
      // As with pictures, a missing or broken cell picture shows nothing; the animation
      // keeps its timing, so a script waiting for it goes on.
      animation_.SetAnimation(nullptr, false, false);
      brokenAnimation_ = record;
      return nullptr;
    }
  }
  return &animation_;
}

TLcfgCharacter* TLcfgScreen::MapAnimationCharacter() const {
  // The target is the party walker, one of the three vehicles numbered 1 to 3 after it, or
  // otherwise the map event with that index. It is null when no event on the current map has that
  // index.
  if (MapAnimationTarget == kTargetParty) return &world_.Party();
  if (MapAnimationTarget > kTargetParty && MapAnimationTarget <= kTargetParty + 3) {
    return world_.Vehicle(MapAnimationTarget - kTargetParty);
  }
  for (const auto& event : world_.Map().Events) {
    if (event->Index == MapAnimationTarget) return event.get();
  }
  return nullptr;
}

int32_t TLcfgScreen::MapAnimationFrames() const {
  const TLcfAnimationItem* animation = world_.DataBase().BattleAnimations.Find(MapAnimationId);
  // A missing animation counts as 0 frames, so UpdateMapAnimation ends it on its first step.
  return animation ? animation->Frames.Count() : 0;
}

void TLcfgScreen::Update() {
  // The counters go down before the effects step, so each effect sees the frames left after this
  // one and reaches its target when the count reaches 0.
  for (int32_t* frames : {&TintFrames, &FlashFrames, &ShakeFrames}) {
    if (*frames > 0) --*frames;
  }
  UpdateTint();
  UpdateFlash();
  UpdateShake();
  UpdateMapAnimation();
  UpdateWeather();
}

void TLcfgScreen::UpdateTint() {
  const double n = TintFrames + 1.0;
  // From red 100 toward 0 over 4 frames: n is 4, then 3, 2 and 1, giving 75, 50, 25 and 0.
  CurrentRed += (TintRed - CurrentRed) / n;
  CurrentGreen += (TintGreen - CurrentGreen) / n;
  CurrentBlue += (TintBlue - CurrentBlue) / n;
  CurrentGray += (TintGray - CurrentGray) / n;
}

void TLcfgScreen::UpdateFlash() {
  // The level fades by the same share-of-what-is-left rule and reaches 0 when the frames run out;
  // mode 1 then refills the level and the frames from the repeat values.
  FlashLevel -= FlashLevel / (FlashFrames + 1.0);
  if (FlashFrames < 1 && FlashMode == 1) {
    FlashLevel = FlashRepeatLevel;
    FlashFrames = FlashRepeatFrames;
  }
}

void TLcfgScreen::UpdateShake() {
  ShakeX = NextShakeOffset(ShakePower, ShakeSpeed, ShakeFrames, ShakeX);
  // The shake is horizontal only; a saved ShakeY is replaced on the next update.
  ShakeY = 0;
}

void TLcfgScreen::UpdateMapAnimation() {
  if (!MapAnimationPlaying) return;
  ++MapAnimationCount;
  // Each animation frame lasts two updates. A 10-frame animation plays at counts 1 to 19 and stops
  // at 20.
  if (MapAnimationCount >= 2 * MapAnimationFrames()) {
    MapAnimationPlaying = 0;
    return;
  }
  TLcfAnimationGraphic* renderer = MapAnimationRenderer();
  if (!renderer) return;
  const int32_t frame = MapAnimationCount / 2;
  const TLcfAnimationGraphic::TFlash screen = renderer->ScreenFlash(frame);
  // The frame's screen flash is set with 0 frames, so the UpdateFlash in the next Update clears it
  // before the next frame sets its own.
  StartFlash(screen.red, screen.green, screen.blue, screen.strength, 0, 0);
  if (TLcfgCharacter* target = MapAnimationCharacter()) {
    const TLcfAnimationGraphic::TFlash flash = renderer->TargetFlash(frame);
    target->StartFlash(flash.red, flash.green, flash.blue, flash.strength, 0);
  }
  // Sounds play only on odd counts, so each animation frame's sounds play once: frame 0 at count
  // 1, frame 1 at count 3.
  if (MapAnimationCount % 2 == 1) {
    renderer->PlayTimingSounds(frame, [this](const std::string&, const TLcfSound& sound) { world_.hooks.playSound(sound); });
  }
}

void TLcfgScreen::DrawMapAnimation(TVesperBoard& board) {
  if (!MapAnimationPlaying) return;
  TLcfAnimationGraphic* renderer = MapAnimationRenderer();
  if (!renderer) return;
  const int32_t frame = MapAnimationCount / 2;
  // A global animation is repeated in a grid three across and four down, offset by the weather
  // scroll, the same way DrawFalling repeats the weather tile.
  if (MapAnimationGlobal) {
    const int32_t wx = WeatherScrollX / 16, wy = WeatherScrollY / 16;
    for (int32_t i = -1; i <= 2; ++i) {
      for (int32_t j = -1; j <= 1; ++j) {
        renderer->DrawFrame(board, wx + TVesperDraw::kScreenWidth * j + ShakeX, wy + kWeatherTileHeight * i + ShakeY, frame);
      }
    }
    return;
  }
  // Scope 1 draws at the screen centre; any other scope draws on the target character.
  if (renderer->Animation()->Scope == 1) {
    renderer->DrawFrame(board, TVesperDraw::kScreenWidth / 2 + ShakeX, TVesperDraw::kScreenHeight / 2 + ShakeY, frame);
    return;
  }
  const TLcfgCharacter* target = MapAnimationCharacter();
  if (!target) return;
  const uint8_t position = renderer->Animation()->Position;
  // Position 0 raises the animation 24 pixels above the character's screen point, position 1
  // raises it 12, and any other position draws it at that point.
  const int32_t lift = position == 0 ? 24 : position == 1 ? 12 : 0;
  renderer->DrawFrame(board, target->ScreenX() + ShakeX, target->ScreenY() + ShakeY - lift, frame);
}

void TLcfgScreen::UpdateWeather() {
  switch (WeatherType) {
    case wtRain:
      for (int32_t i = 0; i < kRainParticles; ++i) {
        TParticle& p = particles_[static_cast<size_t>(i)];
        // A dead raindrop respawns with a 1 in 10 chance each frame. A living one moves 1 left and
        // 4 down for 12 frames.
        if (p.life == 0) {
          if (Random(10) != 0) continue;
          p.life = kRainLife;
          p.x = Random(TVesperDraw::kScreenWidth);
          p.y = Random(kWeatherTileHeight);
        } else {
          --p.life;
          p.x -= 1;
          p.y += 4;
        }
      }
      break;
    case wtSnow:
      for (int32_t i = 0; i < kRainParticles; ++i) {
        TParticle& p = particles_[static_cast<size_t>(i)];
        if (p.life == 0) {
          // Snow respawns with a 1 in 20 chance and lasts 30 frames, drifting 0 or 1 pixel left
          // and 2 or 3 down each frame.
          if (Random(20) != 0) continue;
          p.life = kSnowLife;
          p.x = Random(TVesperDraw::kScreenWidth);
          p.y = Random(kWeatherTileHeight);
        } else {
          --p.life;
          p.x -= Random(2);
          p.y += Random(2) + 2;
        }
      }
      break;
    case wtYellowFog:
      // Sparks use slots from kFirstSpark - 1 to the end of the table. Particles are not reset
      // when the weather changes, so leftovers from rain or snow carry on until they die.
      for (int32_t i = kFirstSpark - 1; i < kParticleCount; ++i) {
        TParticle& p = particles_[static_cast<size_t>(i)];
        if (p.life == 0) {
          if (Random(10) != 0) continue;
          // c and s come from two separate random arguments, 1 to 127 each. The radius is 16 to
          // 95. The start point is doubled horizontally and centred on the screen's width. The
          // acceleration follows c and s, so a spark speeds up as it moves away. Its opacity
          // starts at 180 and rises by 2 each frame; DrawSparks caps it at 255.
          const double c = Cos256(Random(127) + 1);
          const double s = Sin256(Random(127) + 1);
          const int32_t r = Random(80) + 16;
          p.life = kSparkLife;
          p.x = static_cast<int32_t>(std::trunc(r * c * 2)) + TVesperDraw::kScreenWidth / 2;
          p.y = static_cast<int32_t>(std::trunc(r * s));
          p.opacity = 180;
          p.speedX = p.speedY = 0;
          p.accelerationX = c * 2;
          p.accelerationY = s * 2;
        } else {
          --p.life;
          p.speedX += p.accelerationX;
          p.speedY += p.accelerationY;
          p.x += static_cast<int32_t>(std::trunc(p.speedX));
          p.y += static_cast<int32_t>(std::trunc(p.speedY));
          p.opacity += 2;
        }
      }
      break;
    default:
      break;
  }
}

int32_t TLcfgScreen::Tint(int32_t component) const {
  const double values[4] = {CurrentRed, CurrentGreen, CurrentBlue, CurrentGray};
  // The component is clamped, so an index below 0 reads red and one above 3 reads gray.
  return RoundedScriptValue(values[std::clamp(component, 0, 3)]);
}

int32_t TLcfgScreen::FlashStrength() const { return RoundedScriptValue(FlashLevel); }

TScreenColors TLcfgScreen::Colors() const {
  return {Tint(0), Tint(1), Tint(2), Tint(3), FlashRed, FlashGreen, FlashBlue, FlashStrength()};
}

// Combines the caller's own tone (a picture's rounded values) with the screen's flash colour and
// strength.
void TLcfgScreen::ApplyFlashTo(TVesperSheet& sheet, int32_t red, int32_t green, int32_t blue,
                               int32_t saturation) const {
  sheet.colorB.SetColors(red, green, blue, saturation, FlashRed, FlashGreen, FlashBlue, FlashStrength(), true);
}

void TLcfgScreen::DrawWeather(TVesperBoard& board) {
  ApplyTo(weatherSheet_);
  ApplyTo(fogSheet_);
  switch (WeatherType) {
    // Opacity is life times a step that grows with strength. A new raindrop at strength 0 draws at
    // 12 × 5 = 60 and fades to 5 by life 1.
    case wtRain: DrawFalling(board, kRainLife, WeatherStrength + 5, kStreak); break;
    case wtSnow: DrawFalling(board, kSnowLife, WeatherStrength + 7, kFlake); break;
    case wtFog: DrawFog(board); break;
    case wtYellowFog:
      DrawFog(board);
      DrawSparks(board);
      break;
    default: break;
  }
}

// Rain and snow are one screen-sized tile of particles repeated over the view, moving
// with the map.
void TLcfgScreen::DrawFalling(TVesperBoard& board, int32_t maxLife, int32_t opacityStep, const TRect& source) {
  const int32_t wx = WeatherScrollX / 16, wy = WeatherScrollY / 16;
  // 20, 60 or 100 particles at strength 0, 1 or 2; at the strongest setting this is all 100
  // particles that rain and snow update.
  const int32_t count = 40 * WeatherStrength + 20;
  for (int32_t i = 0; i < count; ++i) {
    const TParticle& p = particles_[static_cast<size_t>(i)];
    // This also skips particles whose life is longer than this weather's, such as ones scattered
    // with up to 39 frames of life or left over from another weather.
    if (p.life < 1 || p.life > maxLife) continue;
    weatherSheet_.opacity = p.life * opacityStep;
    for (int32_t j = -1; j <= 2; ++j) {
      for (int32_t k = -1; k <= 1; ++k) {
        board.Blit(wx + TVesperDraw::kScreenWidth * k + p.x + ShakeX, wy + kWeatherTileHeight * j + p.y + ShakeY, source,
                   weatherSheet_);
      }
    }
  }
}

void TLcfgScreen::DrawFog(TVesperBoard& board) {
  // Only these remainders are ever used: wrapping keeps the counters from overflowing.
  FogCounterA = (FogCounterA + 1) % (32 * 256);
  FogCounterB = (FogCounterB + 1) % (8 * 16);
  // Layer A moves right by one pixel every 4 draws, and layer B moves left by one pixel every 8
  // draws. With FogCounterA at 100, shiftA is 25 % 16 = 9 and the sine argument is 3.
  const int32_t shiftA = (FogCounterA / 4) % 16, shiftB = (FogCounterB / 8) % 16;
  const int32_t bob = static_cast<int32_t>(std::trunc(Sin256((FogCounterA / 32) % 256) * 8)) - 4;
  fogSheet_.opacity = FogOpacityA;
  // Layer A is 15 rows by 36 columns of tiles. Layer B below is 32 rows by 21 columns and also
  // bobs up and down with the slow sine.
  for (int32_t r = 0; r <= 14; ++r) {
    for (int32_t c = -16; c <= 19; ++c) board.Blit(16 * c + ShakeX + shiftA, 16 * r + ShakeY, kFogTile, fogSheet_);
  }
  fogSheet_.opacity = FogOpacityB;
  for (int32_t r = -16; r <= 15; ++r) {
    for (int32_t c = 0; c <= 20; ++c) board.Blit(16 * c + ShakeX - shiftB, 16 * r + ShakeY + bob, kFogTile, fogSheet_);
  }
}

void TLcfgScreen::DrawSparks(TVesperBoard& board) {
  // 125, 189 or 253 sparks at strength 0, 1 or 2. Spark i reads slot i - 1, and its 1 by 2 pixel
  // source is column i % 4 of rows 16 and 17, coloured by yellow-fog entries 4 to 7.
  const int32_t count = 253 - 64 * (kStrongest - WeatherStrength);
  for (int32_t i = kFirstSpark; i < kFirstSpark + count; ++i) {
    const TParticle& p = particles_[static_cast<size_t>(i - 1)];
    fogSheet_.opacity = std::min(255, p.opacity);
    board.Blit(p.x + ShakeX, p.y + ShakeY, TRect::FromSize(i % 4, 16, 1, 2), fogSheet_);
  }
}
