#pragma once
// The base of the nine scenes and the blocking animations they share: one-frame waits,
// brightness fades, the white flash before battles and the 20 screen transitions.

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/VesperSheet.h"
#include "state/GameContext.h"

// The screen transitions, by the number the database and scripts store.
enum TTransitionType : uint8_t {
  ttFade,
  ttRandomDissolve,
  ttDissolveDownward,
  ttDissolveUpward,
  ttBlinds,
  ttStripesVertical,
  ttStripesHorizontal,
  ttClosingBorder,
  ttOpeningRectangle,
  ttScrollUp,
  ttScrollDown,
  ttScrollLeft,
  ttScrollRight,
  ttVerticalSplit,
  ttHorizontalSplit,
  ttFourWaySplit,
  ttZoom,
  ttMosaic,
  ttWave,
  ttInstant,
  ttNone,  // and every number above: nothing is painted
};

struct TPoint {
  int32_t x = 0, y = 0;
};

class TLcfScene {
 public:
  explicit TLcfScene(TGameContext& context);
  virtual ~TLcfScene() = default;
  TLcfScene(const TLcfScene&) = delete;
  TLcfScene& operator=(const TLcfScene&) = delete;

  // Returns the scene to its initial state; the base clears both boards to black.
  virtual void Reset();
  // Paints the whole scene into the display's screen board.
  virtual void Draw() = 0;
  // The per-frame step the main loop calls while this scene is current.
  virtual void Update() = 0;

  // Every game frame, wherever it runs (the main loop, the headless runtime, a scene's
  // nested waits, the debug editor, the tests), begins the same way: the frame is counted
  // on the system's frame counter, then the input is sampled.
  void BeginFrame();
  // One frame of the main loop for this scene: begun, then updated. Drawing and waiting
  // for the next frame are the loop's.
  void RunFrame();
  // A frame run inside an update (a wait, a choice): begun, `step` run, then drawn unless
  // late and waited for.
  void RunNestedFrame(const std::function<void()>& step);
  // Nested frames until `done`, asked after each step, holds; the frame that ends the run
  // is neither drawn nor waited for, so the caller's next frame follows at once.
  void RunNestedFramesUntil(const std::function<void()>& step, const std::function<bool()>& done);
  // Draws the scene unless the frames are late, and waits for the next frame.
  void IdleFrame();
  // The fade of the menu screens (the menu, the shop, name input, the save screen).
  static constexpr double kScreenFadeStep = 20;
  void FadeIn(double step);
  void FadeOut(double step);
  void Flash();
  void ShowScreen(uint8_t type);
  void EraseScreen(uint8_t type);

 protected:
  // Where the zoom transition closes in: the screen centre, or the party on the field.
  virtual TPoint TransitionFocus() const { return {160, 120}; }

  TGameContext& context_;
  TVesperBoard fromBoard_;
  TVesperBoard toBoard_;

 private:
  bool NotLate();
  void RunTransition(bool showing, uint8_t type);
  void CrossFade();
  void Dissolve(uint8_t type, std::vector<int>& order);
  void PaintAccumulating(bool showing, uint8_t type, int frame, const std::vector<int>& order);
  void PaintWhole(bool showing, uint8_t type, int frame);
  void FlushInput();
};
