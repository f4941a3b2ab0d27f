#pragma once
// The windows of a scene take their style and their system sounds from the runtime
// system state and the database's battle settings; this is the one place that says how.
// Also what the title and the save screen share when a game starts.

#include <functional>

#include "windows/GameWindows.h"

class TLcfgSystem;
class TLctDataBase;

class TSystemWindowServices : public TWindowServices {
 public:
  // Both must outlive the object.
  TSystemWindowServices(TLcfgSystem& system, const TLctDataBase& dataBase) : system_(system), dataBase_(dataBase) {}

  TWindowStyle Style() const override;
  void PlaySound(TSystemSound sound) override;

 private:
  TLcfgSystem& system_;
  const TLctDataBase& dataBase_;
};

struct TGameContext;

// A window drawn on the game's screen with the game's system graphic and input.
TWindowContext WindowContextOf(TGameContext& context, TWindowServices& services);
// The whole screen in the system graphic's background colour.
void FillBackground(TGameContext& context);

// Starting a game, new or loaded: the decision sound, the music fading over 800 ms while
// the scene leaves, and a silent second before the game comes in.
void LeaveForTheGame(TGameContext& context, const std::function<void()>& leave);
