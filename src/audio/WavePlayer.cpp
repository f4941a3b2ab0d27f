/*
 * Turns wave files into decoded sounds and plays them on mixer voices. DecodeWaveFile checks the
 * RIFF header, finds the format chunk and then the data chunk, and decodes PCM directly or ADPCM
 * through DecodeMsAdpcm. A TWaveBuffer keeps one decoded sound shared by four TSampleVoice
 * objects, along with a pan, volume, speed and fade for each voice that it converts to mixer
 * units. TWavePlayer owns the music buffer and the effect buffers and steps all their fades from a
 * periodic main-thread timer.
 */
#include "audio/WavePlayer.h"

#include <algorithm>
#include <cstring>

#include "assets/Clamp.h"
#include "audio/AudioFile.h"
#include "audio/MsAdpcm.h"
#include "files/ByteReader.h"

namespace {

constexpr uint16_t kPcmTag = 1;
constexpr uint16_t kAdpcmTag = 2;
constexpr size_t kFormatBytes = 16;  // tag .. bits per sample
// The coefficient count sits in the two bytes before this offset, and the pairs follow from it,
// four bytes each.
constexpr size_t kAdpcmCoefficientsAt = 22;
constexpr uint32_t kUpdateMillis = 50;

// The message is dropped, since EInvalidWaveFile carries its own text.
[[noreturn]] void RaiseInvalidWave(const char*) { throw EInvalidWaveFile(); }

TByteReader WaveBytes(std::span<const uint8_t> bytes) {
  return TByteReader(bytes, "Invalid wave file", RaiseInvalidWave);
}

// Walks chunk headers from the reader's cursor to the chunk `id` and returns its data.
// Every step moves on by at least a header and must stay inside the file.
std::span<const uint8_t> FindChunk(TByteReader& file, const char (&id)[5], bool padOdd) {
  // The search only goes forward from the cursor, so ParseWave finds the data chunk only when it
  // follows the format chunk.
  for (;;) {
    const auto name = file.Bytes(4);
    const uint32_t size = file.U32Le();
    if (std::memcmp(name.data(), id, 4) == 0) return file.Bytes(size);
    // With padOdd, a chunk of odd size is followed by one pad byte, so a size of 5 skips 6 bytes.
    file.Skip(uint64_t{size} + (padOdd ? size % 2 : 0));
  }
}

TWaveFormat ReadFormat(std::span<const uint8_t> chunk) {
  if (chunk.size() < kFormatBytes) throw EInvalidWaveFile();
  const TByteReader fields = WaveBytes(chunk);
  TWaveFormat format;
  format.FormatTag = fields.U16LeAt(0);
  format.Channels = fields.U16LeAt(2);
  format.SamplesPerSec = fields.U32LeAt(4);
  format.AvgBytesPerSec = fields.U32LeAt(8);
  format.BlockAlign = fields.U16LeAt(12);
  format.BitsPerSample = fields.U16LeAt(14);
  if (format.FormatTag != kPcmTag && format.FormatTag != kAdpcmTag) throw EInvalidWaveFile();
  // Positions and fade times divide by these.
  if (format.Channels == 0 || format.SamplesPerSec == 0 || format.AvgBytesPerSec == 0) throw EInvalidWaveFile();
  return format;
}

TDecodedWave DecodePcm(const TWaveFormat& format, std::span<const uint8_t> data) {
  if ((format.Channels != 1 && format.Channels != 2) || (format.BitsPerSample != 8 && format.BitsPerSample != 16)) {
    throw EDirectSoundError("DirectSound Error\r(DSERR_BADFORMAT)");
  }
  auto sound = std::make_shared<TPcmSound>();
  sound->Channels = format.Channels;
  const size_t sampleBytes = format.BitsPerSample / 8;
  // Example: 16-bit stereo has 4-byte frames, so 10 data bytes give 2 frames, which is 4 samples.
  const size_t frameBytes = sampleBytes * format.Channels;
  const size_t count = data.size() / frameBytes * format.Channels;  // a cut-off last frame is dropped
  const TByteReader samples = WaveBytes(data);
  sound->Samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    sound->Samples[i] =
        sampleBytes == 1 ? static_cast<int16_t>((samples.U8At(i) - 128) * 256) : samples.I16LeAt(2 * i);
  }
  return {format, std::move(sound)};
}

// The coefficient table of the format's extension, or the standard one when the
// chunk is too short to hold it.
std::vector<TAdpcmCoefficients> AdpcmCoefficients(std::span<const uint8_t> chunk) {
  if (chunk.size() < kAdpcmCoefficientsAt) return {kStandardAdpcmCoefficients.begin(), kStandardAdpcmCoefficients.end()};
  const TByteReader extension = WaveBytes(chunk);
  const size_t count = extension.U16LeAt(kAdpcmCoefficientsAt - 2);
  // Each pair takes four bytes after the offset; an empty or short table falls back to the
  // standard seven pairs.
  if (count == 0 || chunk.size() - kAdpcmCoefficientsAt < count * 4) {
    return {kStandardAdpcmCoefficients.begin(), kStandardAdpcmCoefficients.end()};
  }
  std::vector<TAdpcmCoefficients> table(count);
  for (size_t i = 0; i < count; ++i) {
    table[i] = {extension.I16LeAt(kAdpcmCoefficientsAt + 4 * i), extension.I16LeAt(kAdpcmCoefficientsAt + 4 * i + 2)};
  }
  return table;
}

// Decoded to the 16-bit PCM format of the same channels and rate, as the system's
// codec suggests for it.
TDecodedWave DecodeAdpcm(const TWaveFormat& format, std::span<const uint8_t> chunk, std::span<const uint8_t> data) {
  TMsAdpcmFormat adpcm;
  adpcm.Channels = format.Channels;
  adpcm.BlockAlign = format.BlockAlign;
  adpcm.Coefficients = AdpcmCoefficients(chunk);
  // This is the byte rate of the decoded output; for example, 22050 Hz stereo gives 88200.
  const uint64_t bytesPerSecond = uint64_t{format.SamplesPerSec} * format.Channels * 2;
  if (bytesPerSecond > UINT32_MAX) throw EAcmError("ACM Error\r(ACMERR_NOTPOSSIBLE)");
  auto sound = std::make_shared<TPcmSound>();
  sound->Channels = format.Channels;
  sound->Samples = DecodeMsAdpcm(data, adpcm);
  // The returned format describes the decoded samples: two bytes per channel per frame, at 16
  // bits.
  TWaveFormat pcm{kPcmTag, format.Channels, format.SamplesPerSec, static_cast<uint32_t>(bytesPerSecond),
                  static_cast<uint16_t>(format.Channels * 2), 16};
  return {pcm, std::move(sound)};
}

TDecodedWave ParseWave(std::span<const uint8_t> bytes, bool padOdd) {
  TByteReader file = WaveBytes(bytes);
  const auto header = file.Bytes(12);
  if (std::memcmp(header.data(), "RIFF", 4) != 0 || std::memcmp(header.data() + 8, "WAVE", 4) != 0) {
    throw EInvalidWaveFile();
  }
  const auto formatChunk = FindChunk(file, "fmt ", padOdd);
  const TWaveFormat format = ReadFormat(formatChunk);
  const auto data = FindChunk(file, "data", padOdd);
  // ReadFormat lets only tags 1 and 2 through, so anything that is not PCM here is ADPCM.
  return format.FormatTag == kPcmTag ? DecodePcm(format, data) : DecodeAdpcm(format, formatChunk, data);
}

}  // namespace

TDecodedWave DecodeWaveFile(std::span<const uint8_t> file) {
  // Chunks are read without the pad byte after an odd size, as the games' files
  // expect; a file that only makes sense with the pad (as most tools write it) is
  // read again that way.
  try {
    return ParseWave(file, false);
  } catch (const EInvalidWaveFile&) {
    try {
      return ParseWave(file, true);
    } catch (const EInvalidWaveFile&) {
    }
    // When the padded pass fails too, this rethrows the first pass's error; other error types are
    // never caught here and leave directly from either pass.
    throw;
  }
}

TWaveBuffer::TWaveBuffer(TWavePlayer& owner) : owner_(owner) {}

uint32_t TWaveBuffer::Now() const { return owner_.Clock().Milliseconds(); }

void TWaveBuffer::Release() {
  // The voices go before the sound, and each one leaves the mixer as it is destroyed.
  for (auto& voice : voices_) voice.reset();
  sound_.reset();
  fileName_.clear();
}

void TWaveBuffer::LoadFromFile(const std::string& fileName) {
  Release();
  TDecodedWave wave = DecodeWaveFile(ReadAudioFile(fileName));
  sound_ = std::move(wave.Sound);
  format_ = wave.Format;
  for (auto& voice : voices_) {
    voice = std::make_unique<TSampleVoice>(owner_.Mixer(), sound_);
    // Only the music buffer's voices join the Music group; the others stay in Sound.
    if (this == &owner_.MusicBuffer()) voice->SetGroup(TVoiceGroup::Music);
  }
  // The rate must be set before the SetSpeed call below, which turns the speed into hertz from it.
  sampleRate_ = format_.SamplesPerSec;
  bytesPerSecond_ = format_.AvgBytesPerSec;
  // The defaults are a centre pan of 50, full volume of 100, and speed 100, meaning the file's own
  // rate.
  SetPan(kAllVoices, 50);
  SetVoiceVolume(kAllVoices, 100);
  SetSpeed(kAllVoices, 100);
  fileName_ = fileName;
}

template <class Apply>
void TWaveBuffer::ForVoices(int voice, Apply apply) {
  for (int v = 0; v < kVoiceCount; ++v) {
    // A voice index that is neither 0..3 nor kAllVoices matches nothing.
    if (voice == kAllVoices || voice == v) apply(states_[static_cast<size_t>(v)], voices_[static_cast<size_t>(v)].get());
  }
}

void TWaveBuffer::PlayVoice(int32_t volume, int32_t speed, bool loop, int32_t balance) {
  if (!Loaded()) return;
  // Voices are taken in turn 0, 1, 2, 3, 0, so a fifth play restarts voice 0 even while it still
  // sounds.
  const int v = nextVoice_;
  // Drops any fade left on this voice from earlier plays.
  states_[static_cast<size_t>(v)].Fade = TAudioFade{};
  SetVoiceVolume(v, volume);
  SetSpeed(v, speed);
  SetPan(v, balance);
  voices_[static_cast<size_t>(v)]->Restart(loop);
  nextVoice_ = (v + 1) % kVoiceCount;
}

void TWaveBuffer::StopAll() {
  ForVoices(kAllVoices, [](TVoiceState&, TSampleVoice* voice) {
    if (voice) voice->Stop();
  });
}

void TWaveBuffer::FadeIn(int32_t ms) {
  // Voice 0 speaks for all of them, since fades start on every voice at once; a second fade-in
  // while one runs is ignored.
  if (states_[0].Fade.FadingIn) return;
  const uint32_t now = Now();
  ForVoices(kAllVoices, [&](TVoiceState& state, TSampleVoice*) { state.Fade.StartIn(ms, now); });
  Update();
}

void TWaveBuffer::FadeOut(int32_t ms) {
  if (states_[0].Fade.FadingOut) return;
  const uint32_t now = Now();
  ForVoices(kAllVoices, [&](TVoiceState& state, TSampleVoice*) { state.Fade.StartOut(ms, now); });
  Update();
}

void TWaveBuffer::SetPan(int voice, int32_t value) {
  ForVoices(voice, [&](TVoiceState& state, TSampleVoice* mixerVoice) {
    state.Pan = Clamp(value, 0, 100);
    if (mixerVoice) mixerVoice->SetPan(BufferPan(state.Pan));
  });
}

void TWaveBuffer::SetVoiceVolume(int voice, int32_t value) {
  ForVoices(voice, [&](TVoiceState& state, TSampleVoice*) { state.VoiceVolume = Clamp(value, 0, 100); });
  Update();
}

void TWaveBuffer::SetSpeed(int voice, int32_t value) {
  ForVoices(voice, [&](TVoiceState& state, TSampleVoice* mixerVoice) {
    state.Speed = Clamp(value, 1, 10000);
    // Example: speed 100 at 22050 Hz gives 22050 Hz, while speed 1 at 8000 Hz gives 80, which is
    // raised to 100.
    const int64_t hertz = Clamp<int64_t>(int64_t{state.Speed} * sampleRate_ / 100, 100, 100000);
    if (mixerVoice) mixerVoice->SetFrequency(static_cast<uint32_t>(hertz));
  });
}

bool TWaveBuffer::IsPlaying() const {
  return std::any_of(voices_.begin(), voices_.end(), [](const auto& voice) { return voice && voice->IsPlaying(); });
}

double TWaveBuffer::PlaySeconds() const {
  for (const auto& voice : voices_) {
    if (voice && voice->IsPlaying()) {
      // Converts cursor frames to bytes and then to seconds: frame 44100 of 16-bit stereo at
      // 176400 bytes per second is 1.0 s. ADPCM sounds use their decoded 16-bit format here.
      const double cursorBytes = static_cast<double>(voice->Cursor()) * format_.Channels * (format_.BitsPerSample / 8);
      return cursorBytes / bytesPerSecond_;
    }
  }
  return 0;
}

// Advances every voice's fade to the clock's current time and sends the combined volume. Setters
// and fade starts call it too, so their changes apply at once.
void TWaveBuffer::Update() {
  const uint32_t now = Now();
  ForVoices(kAllVoices, [&](TVoiceState& state, TSampleVoice* voice) {
    if (!voice) return;
    state.Fade.Advance(now);
    voice->SetVolume(BufferVolume(state.VoiceVolume, state.Fade.FadeLevel));
  });
}

TWavePlayer::TWavePlayer(TWaveMixer& mixer, platform::Clock& clock, platform::MainThreadTimers& timers)
    : mixer_(mixer), clock_(clock), musicBuffer_(std::make_unique<TWaveBuffer>(*this)) {
  // The timer calls UpdateAll every kUpdateMillis on the main thread.
  updateTimer_ = timers.StartPeriodic(kUpdateMillis, [this] { UpdateAll(); });
}

TWavePlayer::~TWavePlayer() = default;

void TWavePlayer::SetBufferCount(int32_t count) {
  // A negative count empties the list. Growing appends empty buffers, and shrinking destroys the
  // buffers at the end.
  const size_t wanted = static_cast<size_t>(std::max(count, 0));
  while (buffers_.size() < wanted) buffers_.push_back(std::make_unique<TWaveBuffer>(*this));
  buffers_.resize(wanted);
}

void TWavePlayer::UpdateAll() {
  // A sound that cannot be updated must never end the game from a timer.
  try {
    musicBuffer_->Update();
    for (auto& buffer : buffers_) buffer->Update();
  } catch (...) {
  }
}
