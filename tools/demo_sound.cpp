// The demo game's sound effects: each a recipe of a few swept tones mixed together,
// synthesised with integer arithmetic and written as PCM or Microsoft ADPCM waves.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "files/ByteWriter.h"
#include "tools/demo_assets.h"
#include "tools/demo_audio.h"
#include "tools/demo_canvas.h"

namespace demo {

namespace {

// ---- Wave files ----

void PutTag(std::vector<uint8_t>& out, const char* tag) {
  // Always copies exactly four characters and no terminator, so every tag must be four characters
  // long, as "fmt " is with its trailing space.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The fields are in the order they are written into the fmt chunk, each little-endian.
struct WaveFormat {
  uint16_t tag, channels;
  uint32_t rate, bytesPerSecond;
  uint16_t blockAlign, bits;
  std::vector<uint8_t> extra;  // after the 16 standard bytes, with its own size field
};

// "RIFF" .. "WAVE", "fmt ", an optional "fact", then "data". Every chunk but the last
// has an even size, so readers that skip pad bytes and readers that do not agree.
std::vector<uint8_t> WaveFile(const WaveFormat& f, const std::vector<uint8_t>& data, int factSamples) {
  // The fmt body is assembled on its own first, so its length is known before the chunk header is
  // written.
  std::vector<uint8_t> fmt;
  AppendU16Le(fmt, f.tag);
  AppendU16Le(fmt, f.channels);
  AppendU32Le(fmt, f.rate);
  AppendU32Le(fmt, f.bytesPerSecond);
  AppendU16Le(fmt, f.blockAlign);
  AppendU16Le(fmt, f.bits);
  // The size field and extra bytes appear only when extra is non-empty. That keeps PCM's fmt chunk
  // at exactly 16 bytes, while ADPCM's becomes 16 + 2 + extra.
  if (!f.extra.empty()) {
    AppendU16Le(fmt, static_cast<uint32_t>(f.extra.size()));
    fmt.insert(fmt.end(), f.extra.begin(), f.extra.end());
  }
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  AppendU32Le(out, 0);  // patched below
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  AppendU32Le(out, static_cast<uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  // Callers pass -1 to leave out the fact chunk, as PcmWaveFile does.
  if (factSamples >= 0) {
    PutTag(out, "fact");
    AppendU32Le(out, 4);
    AppendU32Le(out, static_cast<uint32_t>(factSamples));
  }
  PutTag(out, "data");
  AppendU32Le(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // The pad byte for an odd data size is counted in the RIFF size but not in the data chunk's own
  // size.
  if (data.size() % 2) out.push_back(0);
  // The RIFF size covers everything after the tag and size field, so it is the total minus 8,
  // written little-endian over the placeholder.
  const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
  return out;
}

// ---- Microsoft ADPCM ----

constexpr std::array<std::array<int, 2>, 7> kAdpcmCoefficients = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};
// Indexed by the raw 4-bit nibble, so codes 7 and 8 (+7 and -8) triple delta (768/256), while
// small codes such as 0 and 15 (+0 and -1) shrink it to 230/256.
constexpr std::array<int, 16> kAdpcmAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                  768, 614, 512, 409, 307, 230, 230, 230};
constexpr int kAdpcmHeaderBytes = 7;  // predictor, delta, two history samples (mono)

// Two samples come from the header and two from each data byte: a block align of 256 gives (256 -
// 7) * 2 + 2 = 500 samples.
int SamplesPerBlock(int blockAlign) { return (blockAlign - kAdpcmHeaderBytes) * 2 + 2; }

// One decoder step. The prediction divides by 256 with an arithmetic shift (rounding
// down), as the player's own decoder does.
struct AdpcmState {
  // predictor indexes kAdpcmCoefficients (0 to 6), delta is the step size, sample1 is the newest
  // decoded sample and sample2 the one before it.
  int predictor, delta, sample1, sample2;
  int Predict() const {
    const auto& c = kAdpcmCoefficients[predictor];
    // For predictor 1 (512, -256) this is 2 * sample1 - sample2, a straight-line continuation.
    return (sample1 * c[0] + sample2 * c[1]) >> 8;
  }
  int Apply(int nibble) {
    const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    const int out = std::clamp(Predict() + signedNibble * delta, -32768, 32767);
    sample2 = sample1;
    sample1 = out;
    // Delta adapts on the unsigned nibble and never falls below 16: with delta 16 and nibble 0,
    // 230 * 16 >> 8 = 14, which is raised to 16.
    delta = std::max(16, (kAdpcmAdaptation[nibble] * delta) >> 8);
    return out;
  }
};

// Rounds error / delta to the nearest whole step, half away from zero: error 40 with delta 16
// gives (40 + 8) / 16 = 3. The result is clamped to -8..7 and masked to 4-bit two's complement, so
// -1 becomes 15.
int ChooseNibble(const AdpcmState& s, int target) {
  const int error = target - s.Predict();
  const int half = s.delta / 2;
  const int n = (error >= 0 ? error + half : error - half) / s.delta;
  return std::clamp(n, -8, 7) & 15;
}

// Encodes one block with a given predictor and starting delta; returns the squared
// error of what a decoder would hear.
int64_t EncodeBlock(std::span<const int16_t> in, AdpcmState s, std::vector<uint8_t>* out) {
  // With out null, this only scores the block. Otherwise it first writes the 7-byte header
  // (predictor byte, delta, sample1, sample2). Because in[0] and in[1] travel in that header,
  // coding starts at index 2.
  int64_t error = 0;
  if (out) {
    out->push_back(static_cast<uint8_t>(s.predictor));
    AppendU16Le(*out, static_cast<uint16_t>(s.delta));
    AppendU16Le(*out, static_cast<uint16_t>(s.sample1));
    AppendU16Le(*out, static_cast<uint16_t>(s.sample2));
  }
  // pending holds the first nibble of a pair; the first nibble goes in the high half of the byte,
  // and an odd count leaves a last byte with an empty low half.
  int pending = -1;
  for (size_t i = 2; i < in.size(); ++i) {
    const int nibble = ChooseNibble(s, in[i]);
    const int heard = s.Apply(nibble);
    // The error is measured on the value the decoder reconstructs, so drift from earlier steps
    // counts as well.
    error += int64_t{heard - in[i]} * (heard - in[i]);
    if (!out) continue;
    if (pending < 0) {
      pending = nibble;
    } else {
      out->push_back(static_cast<uint8_t>(pending << 4 | nibble));
      pending = -1;
    }
  }
  if (out && pending >= 0) out->push_back(static_cast<uint8_t>(pending << 4));
  return error;
}

void EncodeBestBlock(std::span<const int16_t> in, std::vector<uint8_t>& out) {
  // best starts valid and is replaced on the first trial. The search tries predictors 0 to 6 with
  // deltas 16, 32 and so on up to 4096: 63 scoring passes, keeping the earliest one with the
  // lowest error. The chosen settings are then encoded again for output.
  AdpcmState best{0, 16, in[1], in[0]};
  int64_t bestError = -1;
  for (int p = 0; p < 7; ++p)
    for (int delta = 16; delta <= 4096; delta *= 2) {
      const AdpcmState trial{p, delta, in[1], in[0]};
      const int64_t error = EncodeBlock(in, trial, nullptr);
      if (bestError < 0 || error < bestError) bestError = error, best = trial;
    }
  EncodeBlock(in, best, &out);
}

// ---- Synthesis ----

enum class Wave { Square, Triangle, Saw, Sine, Noise };

// One swept tone: it starts at `at` ms, lasts `length` ms, glides from `fromHz` to
// `toHz`, rises over `attack` ms and then falls away linearly to silence.
struct Tone {
  // at, length and attack are in milliseconds, volume in per cent; when attack is at least the
  // length, the tone only rises.
  Wave wave;
  int at, length, fromHz, toHz, volume, attack;
};

struct SoundRecipe {
  const char* name;
  int rate, bits;
  // When this is non-zero the sound is written as ADPCM with 4 bits per sample, and bits is not
  // used.
  int adpcmBlockAlign;  // 0 for PCM
  std::vector<Tone> tones;
};

// phase is a 32-bit fraction of one cycle, and every wave returns values in -256..256. Square
// gives +256 for the first half-cycle; Saw maps phase >> 23 (0 to 511) to -256..255; Sine takes
// the top 8 bits as its angle.
int Oscillator(Wave wave, uint32_t phase, uint32_t& noise, bool& wrapped) {
  switch (wave) {
    case Wave::Square: return phase < 0x80000000u ? 256 : -256;
    case Wave::Saw: return static_cast<int>(phase >> 23) - 256;
    case Wave::Triangle: {
      const int t = static_cast<int>(phase >> 22);  // 0..1023
      return t < 512 ? t - 256 : 767 - t;
    }
    case Wave::Sine: return Sin256(static_cast<int>(phase >> 24));
    case Wave::Noise:
      // A 15-bit shift register clocked at the tone's pitch: low pitches rumble, high
      // ones hiss.
      if (wrapped) noise = (noise >> 1) | (((noise ^ (noise >> 1)) & 1u) << 14);
      wrapped = false;
      return (noise & 1u) ? 256 : -256;
  }
  return 0;
}

void MixTone(std::vector<int>& mix, int rate, const Tone& t) {
  // Milliseconds become sample counts, rounded down: a tone starting at 50 ms at 22050 Hz begins
  // at sample 1102. A tone is always at least one sample long.
  const int start = t.at * rate / 1000, count = std::max(1, t.length * rate / 1000);
  const int attack = std::max(1, t.attack * rate / 1000);
  uint32_t phase = 0, noise = 0x4A5Du;
  bool wrapped = true;
  for (int i = 0; i < count && start + i < static_cast<int>(mix.size()); ++i) {
    // The pitch glides linearly and reaches toHz only at i = count, one sample past the end.
    const int64_t hz = t.fromHz + int64_t{t.toHz - t.fromHz} * i / count;
    // The per-sample phase step is hz / rate of a cycle in 32-bit fixed point: 1320 Hz at 11025 Hz
    // advances about 0.12 of a cycle per sample.
    const uint32_t step = static_cast<uint32_t>((hz << 32) / rate);
    // The envelope rises linearly to 256 over the attack, then falls as 256 * (count - i) / (count
    // - attack), reaching near zero on the last sample.
    const int level = i < attack ? 256 * i / attack : 256 * (count - i) / std::max(1, count - attack);
    // A tone's peak is 256 * volume, for example 7680 for volume 30, before the mix is scaled in
    // Synthesise.
    mix[start + i] += Oscillator(t.wave, phase, noise, wrapped) * level / 256 * t.volume;
    const uint32_t before = phase;
    phase += step;
    // Unsigned addition wraps modulo 2^32, so a smaller phase after the add marks the start of a
    // new cycle.
    if (phase < before) wrapped = true;
  }
}

std::vector<int16_t> Synthesise(const SoundRecipe& r) {
  int endMs = 0;
  for (const auto& t : r.tones) endMs = std::max(endMs, t.at + t.length);
  // One extra sample is added and then the low bit is cleared, which always gives an even count:
  // 40 ms at 11025 Hz gives 441 + 1 = 442. An 8-bit data chunk therefore never needs a pad byte.
  std::vector<int> mix(static_cast<size_t>((endMs * r.rate / 1000 + 1) & ~1), 0);
  for (const auto& t : r.tones) MixTone(mix, r.rate, t);
  std::vector<int16_t> samples(mix.size());
  // Volumes are percentages of full scale for one tone: 256 * 100 * 1.25 = 32000.
  for (size_t i = 0; i < mix.size(); ++i) samples[i] = static_cast<int16_t>(std::clamp(mix[i] * 5 / 4, -32767, 32767));
  return samples;
}

// The effects. Volumes are per cent of full scale; tones overlap freely.
const std::vector<SoundRecipe>& SoundRecipes() {
  // Built once, on the first call, and shared by every later call.
  static const std::vector<SoundRecipe> recipes = {
      {"Cursor", 11025, 8, 0, {{Wave::Square, 0, 40, 1320, 1320, 30, 2}}},
      {"Decision", 22050, 16, 0,
       {{Wave::Square, 0, 50, 880, 880, 28, 2}, {Wave::Square, 50, 90, 1320, 1320, 28, 2}}},
      {"Cancel", 11025, 8, 0, {{Wave::Triangle, 0, 120, 660, 300, 60, 4}}},
      {"Buzzer", 11025, 8, 0,
       {{Wave::Square, 0, 110, 140, 130, 35, 4}, {Wave::Square, 130, 140, 140, 120, 35, 4}}},
      {"BattleStart", 11025, 16, 256,
       {{Wave::Saw, 0, 500, 180, 1400, 35, 40},
        {Wave::Noise, 0, 600, 6000, 1500, 25, 300},
        {Wave::Square, 450, 250, 880, 880, 20, 5},
        {Wave::Square, 450, 250, 1108, 1108, 15, 5}}},
      {"Attack", 22050, 16, 0, {{Wave::Noise, 0, 140, 9000, 2500, 55, 30}, {Wave::Saw, 0, 90, 900, 300, 15, 10}}},
      {"Damage", 22050, 16, 0, {{Wave::Noise, 0, 180, 2200, 400, 60, 2}, {Wave::Square, 0, 160, 130, 60, 40, 2}}},
      {"Heal", 22050, 16, 512,
       {{Wave::Sine, 0, 300, 1047, 1047, 45, 10},
        {Wave::Sine, 80, 300, 1319, 1319, 45, 10},
        {Wave::Sine, 160, 300, 1568, 1568, 45, 10},
        {Wave::Sine, 240, 500, 2093, 2093, 45, 10},
        {Wave::Triangle, 240, 500, 4186, 4186, 8, 10}}},
      {"Escape", 11025, 8, 0,
       {{Wave::Noise, 0, 50, 3000, 3000, 40, 2},
        {Wave::Noise, 90, 50, 3000, 3000, 35, 2},
        {Wave::Noise, 180, 50, 3000, 3000, 30, 2},
        {Wave::Noise, 270, 50, 3000, 3000, 25, 2},
        {Wave::Square, 0, 360, 700, 200, 12, 10}}},
      {"Stairs", 11025, 8, 0,
       {{Wave::Noise, 0, 60, 1200, 900, 45, 2},
        {Wave::Noise, 150, 60, 1100, 800, 40, 2},
        {Wave::Noise, 300, 60, 1000, 700, 35, 2},
        {Wave::Noise, 450, 60, 900, 600, 30, 2}}},
      {"Chest", 22050, 16, 0,
       {{Wave::Saw, 0, 260, 170, 240, 22, 30},
        {Wave::Sine, 260, 500, 1568, 1568, 45, 5},
        {Wave::Sine, 330, 500, 2093, 2093, 40, 5}}},
      {"Door", 11025, 8, 0, {{Wave::Saw, 0, 300, 120, 200, 30, 40}, {Wave::Noise, 280, 80, 700, 300, 45, 2}}},
      {"Miss", 22050, 8, 0, {{Wave::Noise, 0, 160, 12000, 6000, 30, 60}}},
      {"Magic", 22050, 16, 0,
       {{Wave::Sine, 0, 500, 600, 1800, 40, 50}, {Wave::Sine, 0, 500, 900, 2700, 20, 50},
        {Wave::Noise, 100, 400, 12000, 12000, 8, 100}}},
      {"Collapse", 22050, 16, 0, {{Wave::Noise, 0, 600, 3000, 200, 55, 10}, {Wave::Saw, 0, 500, 400, 60, 25, 10}}},
      {"Save", 22050, 16, 0,
       {{Wave::Triangle, 0, 200, 784, 784, 45, 5}, {Wave::Triangle, 120, 400, 1175, 1175, 45, 5}}},
      {"Item", 11025, 8, 0,
       {{Wave::Square, 0, 70, 1047, 1047, 22, 2}, {Wave::Square, 70, 70, 1319, 1319, 22, 2},
        {Wave::Square, 140, 160, 1568, 1568, 22, 2}}},
  };
  return recipes;
}

}  // namespace

// 8-bit output keeps the high byte and adds 128 to make it unsigned (-32767 becomes 0, 0 becomes
// 128); 16-bit output stays signed little-endian. Both are mono with format tag 1.
std::vector<uint8_t> PcmWaveFile(std::span<const int16_t> samples, int sampleRate, int bitsPerSample) {
  const int bytes = bitsPerSample / 8;
  std::vector<uint8_t> data;
  data.reserve(samples.size() * bytes);
  for (const int16_t s : samples) {
    if (bytes == 1) {
      data.push_back(static_cast<uint8_t>((s >> 8) + 128));
    } else {
      AppendU16Le(data, static_cast<uint16_t>(s));
    }
  }
  const WaveFormat f{1, 1, static_cast<uint32_t>(sampleRate), static_cast<uint32_t>(sampleRate * bytes),
                     static_cast<uint16_t>(bytes), static_cast<uint16_t>(bitsPerSample), {}};
  return WaveFile(f, data, -1);
}

std::vector<uint8_t> AdpcmWaveFile(std::span<const int16_t> samples, int sampleRate, int blockAlign) {
  // Each block picks its own predictor and starting delta. The last block is padded with zeros up
  // to perBlock samples.
  const int perBlock = SamplesPerBlock(blockAlign);
  std::vector<uint8_t> data;
  for (size_t first = 0; first < samples.size(); first += perBlock) {
    std::vector<int16_t> block(perBlock, 0);
    std::copy(samples.begin() + first, samples.begin() + std::min(samples.size(), first + perBlock), block.begin());
    EncodeBestBlock(block, data);
  }
  std::vector<uint8_t> extra;
  // The extra bytes give samples per block, the number of coefficient pairs and then every pair,
  // so a decoder reads the predictor table from the file.
  AppendU16Le(extra, static_cast<uint32_t>(perBlock));
  AppendU16Le(extra, static_cast<uint32_t>(kAdpcmCoefficients.size()));
  for (const auto& c : kAdpcmCoefficients) AppendU16Le(extra, static_cast<uint16_t>(c[0])), AppendU16Le(extra, static_cast<uint16_t>(c[1]));
  // Format tag 2 with 4 bits per sample. The byte rate is rate * blockAlign / perBlock: 11025 *
  // 256 / 500 = 5644.
  const WaveFormat f{2, 1, static_cast<uint32_t>(sampleRate),
                     static_cast<uint32_t>(int64_t{sampleRate} * blockAlign / perBlock), static_cast<uint16_t>(blockAlign),
                     4, extra};
  // The fact chunk carries the real sample count, which is shorter than blocks * perBlock whenever
  // the last block is padded.
  return WaveFile(f, data, static_cast<int>(samples.size()));
}

// Each block yields sample2 and sample1 from its header, then two samples per data byte, high
// nibble first. The predictor byte is capped at 6 so it always indexes the table. Decoding stops
// once fewer than 7 bytes remain, and a short final block is read as far as its data goes; padding
// samples are returned too.
std::vector<int16_t> DecodeAdpcmBlocks(std::span<const uint8_t> data, int blockAlign) {
  std::vector<int16_t> out;
  for (size_t at = 0; at + kAdpcmHeaderBytes <= data.size(); at += blockAlign) {
    const auto u16 = [&](size_t i) { return static_cast<int16_t>(data[at + i] | data[at + i + 1] << 8); };
    AdpcmState s{std::min<int>(data[at], 6), u16(1), u16(3), u16(5)};
    out.push_back(static_cast<int16_t>(s.sample2));
    out.push_back(static_cast<int16_t>(s.sample1));
    const size_t end = std::min(data.size(), at + blockAlign);
    for (size_t i = at + kAdpcmHeaderBytes; i < end; ++i) {
      out.push_back(static_cast<int16_t>(s.Apply(data[i] >> 4)));
      out.push_back(static_cast<int16_t>(s.Apply(data[i] & 15)));
    }
  }
  return out;
}

// Writes one "<name>.wav" per recipe, choosing ADPCM or PCM by the recipe's block align.
void WriteDemoSounds(const std::filesystem::path& soundDir) {
  for (const auto& recipe : SoundRecipes()) {
    const std::vector<int16_t> samples = Synthesise(recipe);
    const auto bytes = recipe.adpcmBlockAlign ? AdpcmWaveFile(samples, recipe.rate, recipe.adpcmBlockAlign)
                                              : PcmWaveFile(samples, recipe.rate, recipe.bits);
    WriteAssetFile(soundDir / (std::string(recipe.name) + ".wav"), bytes);
  }
}

}  // namespace demo
