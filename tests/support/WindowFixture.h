#pragma once
// A window test's rig: the hero fixture's party and database, a screen, input on a
// simulated clock, the test system graphic with box glyphs, and services that stay
// quiet.

#include <vector>

#include "gamegfx/SystemGraphicFixture.h"
#include "input/MultiInput.h"
#include "party/HeroFixture.h"
#include "platform/Clock.h"
#include "platform/InputState.h"
#include "windows/GameWindows.h"

namespace windowtest {

class QuietServices : public TWindowServices {
 public:
  TWindowStyle Style() const override { return {}; }
  void PlaySound(TSystemSound) override {}
};

// Keeps every sound the windows ask for; the style is the test's to set.
class RecordingServices : public TWindowServices {
 public:
  TWindowStyle Style() const override { return style; }
  void PlaySound(TSystemSound sound) override { sounds.push_back(sound); }

  TWindowStyle style;
  std::vector<TSystemSound> sounds;
};

class WindowFixture : public herotest::HeroFixture {
 protected:
  WindowFixture() { scene = kUnitSceneMenu; }

  platform::SimulatedClock clock;
  platform::InputState devices;
  TMultiInput input{devices, clock};
  platform::BoxGlyphRenderer boxes;
  fixture::TestSystemGraphic system{boxes};
  TVesperBoard screen{320, 240};
  QuietServices services;
  TWindowContext context{screen, input, system.graphic, services};
};

}  // namespace windowtest
