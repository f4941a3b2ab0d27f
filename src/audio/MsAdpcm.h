#pragma once
// Microsoft ADPCM to 16-bit PCM. Waves in this format are decoded whole when they are
// loaded, so the mixer only ever sees PCM.
//
// The predictor is (sample1 * coef1 + sample2 * coef2) / 256, a division that truncates
// toward zero (not an arithmetic shift, which rounds negative predictions down): this
// is what the system's own codec does, and decoders that shift drift from it by one
// step on falling waves.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Error.h"

class EAcmError : public EGameError {
 public:
  using EGameError::EGameError;
};

struct TAdpcmCoefficients {
  int16_t First;
  int16_t Second;
};

// The seven predictor pairs every encoder writes into the format.
inline constexpr std::array<TAdpcmCoefficients, 7> kStandardAdpcmCoefficients = {{
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};

struct TMsAdpcmFormat {
  int Channels = 1;         // 1 or 2
  uint32_t BlockAlign = 0;  // bytes per block, at least 7 per channel
  std::vector<TAdpcmCoefficients> Coefficients{kStandardAdpcmCoefficients.begin(), kStandardAdpcmCoefficients.end()};
};

// Interleaved samples of every block; a block cut short at the end of the data
// decodes as far as its bytes go, one too short to hold its header is dropped. A block
// naming a predictor beyond the table raises EAcmError.
std::vector<int16_t> DecodeMsAdpcm(std::span<const uint8_t> data, const TMsAdpcmFormat& format);
