// yarrow-tool wave IN OUT.raw: decodes a sound as the player does and writes its
// interleaved little-endian samples: a wave file as the wave player loads it (16-bit
// for 16-bit and ADPCM waves, unsigned 8-bit for 8-bit ones), any other file as MP3
// music (16-bit). Prints "channels rate bits".
#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioFile.h"
#include "audio/MP3Player.h"
#include "audio/WavePlayer.h"
#include "files/SafeWrite.h"
#include "platform/Mpg123Decoder.h"
#include "tools/Commands.h"

namespace {

constexpr char kWaveUsage[] = "IN OUT.raw";

class TRawWriter {
 public:
  explicit TRawWriter(std::string path) : path_(std::move(path)) {}
  void Write(const int16_t* samples, size_t count, int bits) {
    for (size_t i = 0; i < count; ++i) {
      const uint16_t sample = static_cast<uint16_t>(samples[i]);
      if (bits == 8) {
        bytes_.push_back(static_cast<uint8_t>((sample >> 8) ^ 0x80));  // back to unsigned
      } else {
        bytes_.push_back(static_cast<uint8_t>(sample));
        bytes_.push_back(static_cast<uint8_t>(sample >> 8));
      }
    }
  }
  // The whole sound at once, by the tools' safe replace.
  void Finish() const { WriteFileBytes(path_, bytes_); }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
};

bool IsRiff(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 'R' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == 'F';
}

void DecodeWave(const std::vector<uint8_t>& bytes, const std::string& outPath) {
  const TDecodedWave wave = DecodeWaveFile(bytes);
  TRawWriter out(outPath);
  out.Write(wave.Sound->Samples.data(), wave.Sound->Samples.size(), wave.Format.BitsPerSample);
  out.Finish();
  std::printf("%u %u %u\n", wave.Format.Channels, wave.Format.SamplesPerSec, wave.Format.BitsPerSample);
}

void DecodeMp3(std::vector<uint8_t> bytes, const std::string& outPath) {
  auto decoder = platform::OpenMpg123Decoder(std::move(bytes));
  if (!decoder) throw EDirectShowError("DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)");
  TRawWriter out(outPath);
  std::vector<int16_t> chunk(static_cast<size_t>(4096 * decoder->Channels()));
  while (const size_t frames = decoder->Read(chunk.data(), 4096)) {
    out.Write(chunk.data(), frames * static_cast<size_t>(decoder->Channels()), 16);
  }
  out.Finish();
  std::printf("%d %d 16\n", decoder->Channels(), decoder->SampleRate());
}

}  // namespace

int RunWave(const ToolArgs& args) {
  if (args.size() != 2 || args[0].empty()) return ToolUsageError("wave", kWaveUsage);
  std::vector<uint8_t> bytes = ReadAudioFile(args[0]);
  if (IsRiff(bytes)) {
    DecodeWave(bytes, args[1]);
  } else {
    DecodeMp3(std::move(bytes), args[1]);
  }
  return 0;
}
