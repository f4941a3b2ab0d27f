#pragma once
// The title's stand-in for trying the screen transitions: it shows a test card and runs
// the transitions on demand so they can be seen and tested.

#include <functional>
#include <string>

#include "graphics/VesperSheet.h"
#include "state/LcfScene.h"

// Decision runs the next transition (erase, then show, types 1 to 19 and then 0),
// Shift the battle flash, Cancel fades out and ends the program.
class TPlaceholderTitleScene : public TLcfScene {
 public:
  explicit TPlaceholderTitleScene(TGameContext& context);
  void Reset() override;
  void Update() override;
  void Draw() override;
  int NextTransition() const { return nextTransition_; }

 private:
  TVesperSheet card_;
  bool entered_ = false;
  int nextTransition_ = 1;
};

// The test card: colour bands, a grid and a frame, drawn into an indexed sheet.
void DrawTestCard(TVesperSheet& sheet);
