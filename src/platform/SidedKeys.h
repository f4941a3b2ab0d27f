#pragma once
// A key from a keyboard that tells its sides apart, as every display back-end sets it:
// the games also ask for the side-less Shift, Ctrl and Alt, down while either side is.

#include <cstdint>

#include "platform/InputState.h"
#include "platform/Keys.h"

namespace platform {

inline void SetSidedKey(InputState& input, uint8_t key, bool down) {
  struct SidedModifier {
    uint8_t left, right, either;
  };
  static constexpr SidedModifier kSidedModifiers[] = {
      {vk::LShift, vk::RShift, vk::Shift},
      {vk::LControl, vk::RControl, vk::Control},
      {vk::LMenu, vk::RMenu, vk::Menu},
  };
  if (key == 0) return;
  input.SetKey(key, down);
  for (const SidedModifier& modifier : kSidedModifiers) {
    if (key == modifier.left || key == modifier.right) {
      input.SetKey(modifier.either, input.IsKeyDown(modifier.left) || input.IsKeyDown(modifier.right));
    }
  }
}

}  // namespace platform
