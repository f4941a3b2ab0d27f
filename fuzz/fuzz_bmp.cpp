// Feeds arbitrary bytes to the Windows bitmap decoder: it must refuse them with its own
// error or decode them, never crash, hang or read outside the input. Whatever it
// accepts, of any depth, must pass through the PNG writer and reader unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/VesperBmp.h"
#include "graphics/VesperPng.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVesperImage image;
  try {
    image = TVesperBmp::Decode(std::span<const uint8_t>(data, size));
  } catch (const EGameError&) {
    return 0;
  }
  const TVesperImage back = TVesperPng::Decode(TVesperPng::Encode(image));
  if (back.pixels != image.pixels) __builtin_trap();
  return 0;
}
