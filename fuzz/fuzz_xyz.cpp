// Feeds arbitrary bytes to the XYZ decoder: it must refuse them with its own error or
// decode them, never crash, hang or read outside the input. A picture it accepts must
// survive the writer and a second reading unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/VesperXyz.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVesperImage image;
  try {
    image = TVesperXyz::Decode(std::span<const uint8_t>(data, size));
  } catch (const EGameError&) {
    return 0;
  }
  const TVesperImage back = TVesperXyz::Decode(TVesperXyz::Encode(image));
  if (back.pixels != image.pixels || back.palette != image.palette) __builtin_trap();
  return 0;
}
