// Feeds arbitrary bytes to the PNG decoder: it must refuse them with its own error or
// decode them, never crash, hang or read outside the input. A picture it accepts must
// survive the writer and a second reading unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/VesperPng.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVesperImage image;
  try {
    image = TVesperPng::Decode(std::span<const uint8_t>(data, size));
  } catch (const EGameError&) {
    return 0;
  }
  const TVesperImage back = TVesperPng::Decode(TVesperPng::Encode(image));
  if (back.pixels != image.pixels || (image.Indexed() && back.palette != image.palette)) __builtin_trap();
  return 0;
}
