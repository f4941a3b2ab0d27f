/*
 * Decodes Microsoft ADPCM into interleaved 16-bit samples. DecodeMsAdpcm checks the channel count
 * and the block size, cuts the data into BlockAlign-sized blocks and passes each one to
 * DecodeBlock. DecodeBlock loads each channel's header into a TAdpcmChannel and runs every nibble
 * through Expand. Predictor state lasts for one block only, so blocks decode independently, and
 * every rejection raises EAcmError.
 */
#include "audio/MsAdpcm.h"

#include <algorithm>
#include <limits>

#include "files/ByteReader.h"

namespace {

constexpr std::array<int32_t, 16> kAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int32_t kMinDelta = 16;
// Hostile data can triple the step on every nibble; capping it keeps the next
// adaptation inside 32 bits.
constexpr int32_t kMaxDelta = std::numeric_limits<int32_t>::max() / 768;
constexpr size_t kHeaderBytesPerChannel = 7;
constexpr char kNotPossible[] = "ACM Error\r(ACMERR_NOTPOSSIBLE)";

[[noreturn]] void RaiseAcmError(const char* message) { throw EAcmError(message); }

struct TAdpcmChannel {
  TAdpcmCoefficients Coefficients;
  int32_t Delta;
  int32_t Sample1;
  int32_t Sample2;

  // Codes 8..15 count as -8..-1 steps of Delta added to the prediction; Delta then adapts by the
  // table entry of the raw code, held between kMinDelta and kMaxDelta. Example: Sample1 1000,
  // Sample2 900, pair {512, -256}, Delta 16, nibble 15 gives prediction 1100 and sample 1084; the
  // next Delta is 230*16/256 = 14, raised to 16.
  int16_t Expand(unsigned nibble) {
    const int32_t signedNibble = nibble >= 8 ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
    const int64_t predicted = (int64_t{Sample1} * Coefficients.First + int64_t{Sample2} * Coefficients.Second) / 256;
    const int64_t value = std::clamp<int64_t>(predicted + int64_t{signedNibble} * Delta, -32768, 32767);
    Sample2 = Sample1;
    Sample1 = static_cast<int32_t>(value);
    Delta = std::clamp(kAdaptation[nibble] * Delta / 256, kMinDelta, kMaxDelta);
    return static_cast<int16_t>(value);
  }
};

void DecodeBlock(std::span<const uint8_t> block, const TMsAdpcmFormat& format, std::vector<int16_t>& out) {
  const size_t channels = static_cast<size_t>(format.Channels);
  const TByteReader header(block, kNotPossible, RaiseAcmError);
  // Two entries are enough because DecodeMsAdpcm lets only one or two channels through.
  std::array<TAdpcmChannel, 2> state{};
  // A mono header has the predictor at 0, the delta at 1, sample1 at 3 and sample2 at 5, with
  // nibbles from 7. Stereo puts the two channels of each field side by side, so deltas sit at 2
  // and 4 and nibbles start at 14.
  for (size_t c = 0; c < channels; ++c) {
    const uint8_t predictor = header.U8At(c);
    if (predictor >= format.Coefficients.size()) throw EAcmError(kNotPossible);
    state[c].Coefficients = format.Coefficients[predictor];
    state[c].Delta = header.I16LeAt(channels + 2 * c);
    state[c].Sample1 = header.I16LeAt(3 * channels + 2 * c);
    state[c].Sample2 = header.I16LeAt(5 * channels + 2 * c);
  }
  // The header's two samples come out oldest first.
  for (size_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(state[c].Sample2));
  for (size_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(state[c].Sample1));
  // High nibble first; in stereo the high nibble is the left channel, the low the right.
  size_t nibbleIndex = 0;
  for (size_t i = kHeaderBytesPerChannel * channels; i < block.size(); ++i) {
    for (unsigned nibble : {static_cast<unsigned>(block[i] >> 4), static_cast<unsigned>(block[i] & 0x0F)}) {
      out.push_back(state[nibbleIndex % channels].Expand(nibble));
      ++nibbleIndex;
    }
  }
}

}  // namespace

std::vector<int16_t> DecodeMsAdpcm(std::span<const uint8_t> data, const TMsAdpcmFormat& format) {
  const size_t channels = static_cast<size_t>(format.Channels);
  const size_t header = kHeaderBytesPerChannel * channels;
  if ((channels != 1 && channels != 2) || format.BlockAlign < header) throw EAcmError(kNotPossible);
  std::vector<int16_t> out;
  // Every byte after a header gives two samples; the header gives two per channel.
  out.reserve(static_cast<size_t>(uint64_t{data.size()} * 2));
  // BlockAlign is at least the header, and the header is at least 7 bytes, so every step moves on.
  for (size_t at = 0; at < data.size(); at += format.BlockAlign) {
    auto block = data.subspan(at, std::min<size_t>(format.BlockAlign, data.size() - at));
    if (block.size() < header) break;
    DecodeBlock(block, format, out);
  }
  return out;
}
