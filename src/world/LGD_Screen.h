#pragma once
// The screen effects over the map: the tint that fades between colours, the flash, the
// shake, the weather drawn over everything, and the state of a battle animation shown on
// the map. Saved as sub-record 102. Every sheet drawn on the map takes its tint and
// flash from here, and every drawer adds the shake offset.

#include <array>
#include <cstdint>
#include <random>
#include <span>

#include "assets/Clamp.h"
#include "files/LD_Fields.h"
#include "gamegfx/GR_Animation.h"
#include "gamegfx/GR_CharSet.h"
#include "graphics/VesperSheet.h"

class TLcfAnimationItem;
class TLcfgCharacter;
class TWorld;

enum TWeatherType : int32_t { wtNone = 0, wtRain = 1, wtSnow = 2, wtFog = 3, wtYellowFog = 4 };

class TLcfgScreen : public TTableRecord<TLcfgScreen, TCatalogBaseItem> {
 public:
  static constexpr int32_t kParticleCount = 255;
  static constexpr int32_t kWeatherWidth = 5120;   // 1/16 pixel: two screens wide
  static constexpr int32_t kWeatherHeight = 2560;  // and 160 pixels high
  static constexpr int32_t kStrongest = 2;
  static constexpr int32_t kLastWeatherType = wtYellowFog;
  // Target codes of the map animation other than an event id.
  static constexpr int32_t kTargetParty = 10001;

  struct TParticle {
    int32_t life = 0, x = 0, y = 0, opacity = 0;
    double speedX = 0, speedY = 0, accelerationX = 0, accelerationY = 0;
  };

  explicit TLcfgScreen(TWorld& world);
  TLcfgScreen(const TLcfgScreen&) = delete;
  TLcfgScreen& operator=(const TLcfgScreen&) = delete;

  static const TFieldTable<TLcfgScreen>& Fields();
  // The saved fields to their defaults; the particles keep their places (a save read
  // must not draw random numbers).
  void Clear() override;
  // A new game: cleared, and the particles scattered afresh.
  void Reset();
  // Reads the record and keeps what it read in range.
  void LoadFromStream(TStream& stream) override;

  void SetTint(int32_t red, int32_t green, int32_t blue, int32_t gray, int32_t frames);
  // The whole tint, target, current and frames left, to put back later.
  struct TTintState {
    int32_t red = 100, green = 100, blue = 100, gray = 100;
    double currentRed = 100, currentGreen = 100, currentBlue = 100, currentGray = 100;
    int32_t frames = 0;
  };
  TTintState SavedTint() const {
    return {TintRed, TintGreen, TintBlue, TintGray, CurrentRed, CurrentGreen, CurrentBlue, CurrentGray, TintFrames};
  }
  void RestoreTint(const TTintState& tint) {
    TintRed = tint.red, TintGreen = tint.green, TintBlue = tint.blue, TintGray = tint.gray;
    CurrentRed = tint.currentRed, CurrentGreen = tint.currentGreen, CurrentBlue = tint.currentBlue;
    CurrentGray = tint.currentGray, TintFrames = tint.frames;
  }
  void StartFlash(int32_t red, int32_t green, int32_t blue, int32_t level, int32_t frames, int32_t mode);
  void StopFlash();
  void StartShake(int32_t power, int32_t speed, int32_t frames, int32_t mode);
  void StopShake() { ShakeFrames = 0; }
  // Type and strength are held to their ranges.
  void SetWeather(int32_t type, int32_t strength);
  // The fog palette and opacities of the weather in force (after a save was read).
  void PrepareFog();
  // Raises the missing-event error when the target is an event the map lacks.
  void StartMapAnimation(int32_t animationId, int32_t target, bool global);
  // Frames of the map animation's record, 0 when the database lacks it.
  int32_t MapAnimationFrames() const;
  void StopMapAnimation() { MapAnimationPlaying = 0; }

  void Update();
  void DrawWeather(TVesperBoard& board);
  // After the pictures: the frame on its target, over the whole screen, or repeated over
  // the view and moving with the map.
  void DrawMapAnimation(TVesperBoard& board);

  // Tint and flash as every drawer applies them to its sheet's colour control B.
  TScreenColors Colors() const;
  void ApplyTo(TVesperSheet& sheet) const { Colors().ApplyTo(sheet); }
  void ApplyFlashTo(TVesperSheet& sheet, int32_t red, int32_t green, int32_t blue, int32_t saturation) const;
  int32_t Tint(int32_t component) const;  // 0 red, 1 green, 2 blue, 3 gray: rounded
  int32_t FlashStrength() const;

  void MapScrolledDown(int32_t d) { WeatherScrollY = Wrap(WeatherScrollY - d, kWeatherHeight); }
  void MapScrolledUp(int32_t d) { WeatherScrollY = Wrap(WeatherScrollY + d, kWeatherHeight); }
  void MapScrolledRight(int32_t d) { WeatherScrollX = Wrap(WeatherScrollX - d, kWeatherWidth); }
  void MapScrolledLeft(int32_t d) { WeatherScrollX = Wrap(WeatherScrollX + d, kWeatherWidth); }

  const TParticle& Particle(int32_t n) const { return particles_[static_cast<size_t>(n - 1)]; }

  int32_t TintRed = 100, TintGreen = 100, TintBlue = 100, TintGray = 100;
  double CurrentRed = 100, CurrentGreen = 100, CurrentBlue = 100, CurrentGray = 100;
  int32_t TintFrames = 0;
  int32_t FlashRed = 0, FlashGreen = 0, FlashBlue = 0;
  double FlashLevel = 0;
  int32_t FlashFrames = 0;
  int32_t ShakePower = 0, ShakeSpeed = 0;
  int32_t ShakeX = 0, ShakeY = 0;
  int32_t ShakeFrames = 0;
  int32_t WeatherScrollX = 0, WeatherScrollY = 0;
  int32_t MapAnimationId = 0, MapAnimationTarget = 0, MapAnimationCount = 0;
  uint8_t MapAnimationPlaying = 0, MapAnimationGlobal = 0;
  int32_t WeatherType = wtNone, WeatherStrength = 0;
  int32_t FogCounterA = 0, FogCounterB = 0;
  int32_t FogOpacityA = 0, FogOpacityB = 0;
  double FlashRepeatLevel = 0;
  int32_t FlashRepeatFrames = 0;
  int32_t FlashMode = 0;  // 0 once, 1 continuous, 2 stopped
  int32_t ShakeMode = 0;  // 0 timed, 1 continuous

 private:
  void KeepSavedValuesInRange();
  void MakeSheets();
  void ScatterParticles();
  void UpdateTint();
  void UpdateFlash();
  void UpdateShake();
  void UpdateMapAnimation();
  // The renderer holding the playing record, loaded again after a save was read; null
  // when the database lacks the record or its picture cannot be loaded.
  TLcfAnimationGraphic* MapAnimationRenderer();
  // The party walker, a vehicle or a map event; null when the map lacks it.
  TLcfgCharacter* MapAnimationCharacter() const;
  void UpdateWeather();
  void DrawFalling(TVesperBoard& board, int32_t maxLife, int32_t opacityStep, const TRect& source);
  void DrawFog(TVesperBoard& board);
  void DrawSparks(TVesperBoard& board);
  int32_t Random(int32_t n);

  TWorld& world_;
  // The weather's own random numbers: rain and snow must not change the course of the
  // game, which the game's random numbers decide.
  std::minstd_rand weatherRandom_;
  std::array<TParticle, kParticleCount> particles_{};
  TVesperSheet weatherSheet_;
  TVesperSheet fogSheet_;
  TLcfAnimationGraphic animation_;
  // The record whose picture failed to load: not tried again every frame.
  const TLcfAnimationItem* brokenAnimation_ = nullptr;
};
