#pragma once
// The demo game's sound: effects synthesised as wave files and songs written as
// Standard MIDI files. Both are made from small recipes of data.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace demo {

// A mono wave file of 8-bit (unsigned) or 16-bit PCM samples.
std::vector<uint8_t> PcmWaveFile(std::span<const int16_t> samples, int sampleRate, int bitsPerSample);
// A mono Microsoft ADPCM wave file (the seven standard coefficient pairs, a "fact"
// chunk with the true sample count); the last block is padded with silence.
std::vector<uint8_t> AdpcmWaveFile(std::span<const int16_t> samples, int sampleRate, int blockAlign);
// Decodes the sample data of AdpcmWaveFile's blocks as the player's decoder does, so
// the encoder can be judged by what is heard.
std::vector<int16_t> DecodeAdpcmBlocks(std::span<const uint8_t> data, int blockAlign);

// "Sound": one .wav per effect. "Music": one .mid per song.
void WriteDemoSounds(const std::filesystem::path& soundDir);
void WriteDemoMusic(const std::filesystem::path& musicDir);

}  // namespace demo
