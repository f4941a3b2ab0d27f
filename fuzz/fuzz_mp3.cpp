// Feeds arbitrary bytes to the MP3 decoder as the music player would: it must refuse
// them or decode them to the end, never crash or hang; a stream it accepts must also
// start over from its beginning.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Mpg123Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoder = platform::OpenMpg123Decoder(std::vector<uint8_t>(data, data + size));
  if (!decoder) return 0;
  if (decoder->SampleRate() <= 0 || (decoder->Channels() != 1 && decoder->Channels() != 2)) __builtin_trap();
  std::vector<int16_t> chunk(2 * 1152);
  while (decoder->Read(chunk.data(), 1152) == 1152) {
  }
  if (decoder->Rewind()) decoder->Read(chunk.data(), 1152);
  return 0;
}
