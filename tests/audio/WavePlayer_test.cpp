// The wave player on the mixer rendered offline: levels, pan, frequency, the four
// voices of a sound, fades on a simulated clock, and the wave reader.
#include "audio/WavePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/WaveFiles.h"
#include "audio/MsAdpcm.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"

using namespace wavefiles;

namespace {

// This is the device's own rate, so a voice set to it steps one source frame per output frame and
// its samples come out unchanged.
constexpr int kWaveRate = 44100;

// Samples are interleaved, Channels of them to a frame, so four stereo samples make two frames.
std::shared_ptr<TPcmSound> Sound(int channels, std::vector<int16_t> samples) {
  auto sound = std::make_shared<TPcmSound>();
  sound->Channels = channels;
  sound->Samples = std::move(samples);
  return sound;
}

// The left and right samples of one output frame.
std::pair<float, float> FrameAt(const std::vector<float>& mix, size_t frame) { return {mix[2 * frame], mix[2 * frame + 1]}; }

// Volume and pan count hundredths of a decibel. -2000 is -20 dB, a factor of 0.1, so 0.5 becomes
// 0.05. In the last case -600 is a factor of 10^-0.3, about 0.5, and pan 10000 silences the left
// side.
TEST(WaveMixer, VolumeAndPanInHundredthsOfADecibel) {
  struct Case {
    int32_t volume, pan;
    float left, right;
  };
  // Each sample is 16384, half of full scale, so a mono voice at full level gives 0.5 on both
  // sides.
  const Case cases[] = {
      {0, 0, 0.5f, 0.5f},         // full level
      {-2000, 0, 0.05f, 0.05f},   // -20 dB
      {-10000, 0, 0.0f, 0.0f},    // the bottom is silence
      {0, -2000, 0.5f, 0.05f},    // to the left: only the right side falls
      {0, 2000, 0.05f, 0.5f},     // to the right: only the left side falls
      {-600, 10000, 0.0f, 0.5f * std::pow(10.0f, -0.3f)},
  };
  for (const Case& c : cases) {
    platform::OfflineAudioDevice device(kWaveRate);
    TWaveMixer mixer(device);
    TSampleVoice voice(mixer, Sound(1, std::vector<int16_t>(16, 16384)));
    voice.SetFrequency(kWaveRate);
    voice.SetVolume(c.volume);
    voice.SetPan(c.pan);
    voice.Restart(false);
    auto [left, right] = FrameAt(device.Render(4), 2);
    EXPECT_NEAR(left, c.left, 1e-4) << c.volume << " " << c.pan;
    EXPECT_NEAR(right, c.right, 1e-4) << c.volume << " " << c.pan;
  }
}

TEST(WaveMixer, StereoKeepsItsSidesAndMonoFeedsBoth) {
  platform::OfflineAudioDevice device(kWaveRate);
  TWaveMixer mixer(device);
  TSampleVoice stereo(mixer, Sound(2, {8192, -8192, 8192, -8192}));
  stereo.SetFrequency(kWaveRate);
  stereo.Restart(false);
  auto mix = device.Render(2);
  // 8192 of 32768 is 0.25, and the first frame's left and right samples land in output slots 0 and
  // 1.
  EXPECT_FLOAT_EQ(mix[0], 0.25f);
  EXPECT_FLOAT_EQ(mix[1], -0.25f);
}

TEST(WaveMixer, FrequencyResamplesWithLinearInterpolation) {
  platform::OfflineAudioDevice device(kWaveRate);
  TWaveMixer mixer(device);
  TSampleVoice voice(mixer, Sound(1, {0, 1024, 2048, 3072}));
  voice.SetFrequency(kWaveRate / 2);
  voice.Restart(false);
  // At half the device rate each source frame spans two output frames, with midpoints between
  // them: 0, 512, 1024 and so on. The half step after the last sample repeats 3072, and then the
  // voice is silent.
  auto mix = device.Render(10);
  const float expected[] = {0, 512, 1024, 1536, 2048, 2560, 3072, 3072, 0, 0};
  for (size_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(mix[2 * i] * 32768, expected[i]) << i;
  EXPECT_FALSE(voice.IsPlaying());
  // FramesPlayed counts the four source frames, not the eight output frames they took.
  EXPECT_EQ(voice.FramesPlayed(), 4u);
}

TEST(WaveMixer, LoopingVoiceStartsOverAndAStoppedOneIsSilent) {
  platform::OfflineAudioDevice device(kWaveRate);
  TWaveMixer mixer(device);
  TSampleVoice voice(mixer, Sound(1, {100, 200, 300}));
  voice.SetFrequency(kWaveRate);
  voice.Restart(true);
  auto mix = device.Render(7);
  const float expected[] = {100, 200, 300, 100, 200, 300, 100};
  for (size_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(mix[2 * i] * 32768, expected[i]) << i;
  // Seven frames of a three-frame loop wrap twice and leave the cursor at 7 mod 3 = 1.
  EXPECT_EQ(voice.Cursor(), 1u);
  voice.Stop();
  for (float sample : device.Render(4)) EXPECT_EQ(sample, 0.0f);
}

TEST(WaveMixer, VoicesAddUp) {
  platform::OfflineAudioDevice device(kWaveRate);
  TWaveMixer mixer(device);
  auto sound = Sound(1, std::vector<int16_t>(8, 4096));
  TSampleVoice first(mixer, sound), second(mixer, sound);
  for (TSampleVoice* voice : {&first, &second}) {
    voice->SetFrequency(kWaveRate);
    voice->Restart(false);
  }
  // Two voices at 0.125 each make 0.25, because the mixer adds voices without scaling them down.
  EXPECT_FLOAT_EQ(device.Render(1)[0], 0.25f);
}

// A wave player on an offline device and a simulated clock.
class WavePlayerTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + "wave_player_" + name;
    WriteFile(path, bytes);
    return path;
  }

  // Members are built in declaration order, and timers, mixer and player are constructed from
  // members declared above them, so this order must stay.
  platform::SimulatedClock clock;
  platform::MainThreadTimers timers{clock};
  platform::OfflineAudioDevice device{kWaveRate};
  TWaveMixer mixer{device};
  TWavePlayer player{mixer, clock, timers};
};

TEST_F(WavePlayerTest, AFifthPlayRestartsTheFirstVoice) {
  // Speed 100 plays the file at its own rate, which equals the device's, so output frames and
  // played frames match one for one.
  TWaveBuffer& buffer = player.MusicBuffer();
  buffer.LoadFromFile(Write("rotation.wav", MonoWave16(kWaveRate, std::vector<int16_t>(1000, 1000))));
  buffer.PlayVoice(100, 100, false, 50);
  device.Render(100);
  // Voice 0 has played 100 frames alone. These three plays take voices 1 to 3, and the rotation
  // wraps back to 0.
  for (int i = 0; i < 3; ++i) buffer.PlayVoice(100, 100, false, 50);
  EXPECT_EQ(buffer.NextVoice(), 0);
  device.Render(50);
  EXPECT_EQ(buffer.Voice(0)->FramesPlayed(), 150u);
  // Voice 0 stands at 150 of its 1000 frames and is still running when this fifth play restarts
  // it. Voices 1 to 3 go on, each 50 frames in.
  buffer.PlayVoice(100, 100, false, 50);
  EXPECT_EQ(buffer.NextVoice(), 1);
  EXPECT_EQ(buffer.Voice(0)->FramesPlayed(), 0u);
  EXPECT_EQ(buffer.Voice(1)->FramesPlayed(), 50u);
  EXPECT_TRUE(buffer.Voice(3)->IsPlaying());
}

TEST_F(WavePlayerTest, SpeedBalanceAndVolumeInTheSoundLibrarysUnits) {
  TWaveBuffer& buffer = player.MusicBuffer();
  buffer.LoadFromFile(Write("units.wav", MonoWave16(22050, {0, 0})));
  struct Case {
    int32_t speed;
    uint32_t hertz;
  };
  // Speed is a percent of the file's 22050 Hz. 50 gives 11025, while 10000 would give 2205000 but
  // is held to 100000. 1 gives 220.5, cut to 220, and 0 gives the same 220.
  for (Case c : {Case{50, 11025}, Case{100, 22050}, Case{10000, 100000}, Case{0, 220}, Case{1, 220}}) {
    buffer.SetSpeed(0, c.speed);
    EXPECT_EQ(buffer.Voice(0)->Frequency(), c.hertz) << c.speed;
  }
  // Balance 0 to 100 maps linearly to pan -3000 to 3000, 60 per step away from 50. Values past
  // either end take that end's pan. The pan is checked on voice 3.
  for (auto [balance, pan] : {std::pair{0, -3000}, {50, 0}, {100, 3000}, {-5, -3000}, {120, 3000}}) {
    buffer.SetPan(TWaveBuffer::kAllVoices, balance);
    EXPECT_EQ(buffer.Voice(3)->Pan(), pan) << balance;
  }
  // Volume falls 35 hundredths of a decibel per percent below 100, so 50 gives -1750 and 1 gives
  // -3465. 0 drops to -10000, silence, instead of -3500.
  for (auto [volume, level] : {std::pair{100, 0}, {1, -3465}, {0, -10000}, {50, -1750}}) {
    buffer.SetVoiceVolume(2, volume);
    EXPECT_EQ(buffer.Voice(2)->Volume(), level) << volume;
  }
}

TEST_F(WavePlayerTest, FadesFollowTheClockThroughTheTimer) {
  TWaveBuffer& buffer = player.MusicBuffer();
  buffer.LoadFromFile(Write("fade.wav", MonoWave16(kWaveRate, std::vector<int16_t>(100, 1000))));
  buffer.PlayVoice(100, 100, true, 50);
  buffer.FadeIn(1000);
  EXPECT_EQ(buffer.Voice(0)->Volume(), -10000);
  clock.Advance(500);
  timers.RunDue();
  // Halfway through the 1000 ms fade the level is 50, which maps to -1750, just as a volume of 50
  // does.
  EXPECT_EQ(buffer.Fade(0).FadeLevel, 50);
  EXPECT_EQ(buffer.Voice(0)->Volume(), -1750);
  buffer.FadeIn(1000);  // ignored while a fade-in runs
  EXPECT_EQ(buffer.Fade(0).FadeLevel, 50);
  clock.Advance(500);
  timers.RunDue();
  // At the full 1000 ms the level reaches 100, a volume of 0, and the fade-in is over.
  EXPECT_EQ(buffer.Voice(0)->Volume(), 0);
  EXPECT_FALSE(buffer.Fade(0).FadingIn);

  buffer.FadeOut(0);
  EXPECT_EQ(buffer.Voice(0)->Volume(), -10000);
  buffer.FadeOut(400);  // a fade-out always starts from the top
  EXPECT_EQ(buffer.Fade(1).FadeLevel, 100);
  // 50 of the 400 ms is an eighth of the way, 12.5 of the 100 levels.
  clock.Advance(50);
  timers.RunDue();
  EXPECT_EQ(buffer.Fade(1).FadeLevel, 88);  // 12.5 steps, the half to the even 12
}

TEST_F(WavePlayerTest, PlaySecondsCountsTheCursorOfThePlayingVoice) {
  TWaveBuffer& buffer = player.MusicBuffer();
  EXPECT_EQ(buffer.PlaySeconds(), 0.0);
  buffer.LoadFromFile(Write("seconds.wav", MonoWave16(kWaveRate / 2, std::vector<int16_t>(kWaveRate, 0))));
  // Speed 200 plays the 22050 Hz file at 44100 Hz, the device rate, so each output frame advances
  // one source frame.
  buffer.PlayVoice(100, 200, false, 50);
  device.Render(kWaveRate / 4);  // half a second of the sound at twice its speed
  // 11025 source frames at the file's 22050 Hz make 0.5 s. The count is in the sound's own time,
  // not the 0.25 s of output rendered.
  EXPECT_NEAR(buffer.PlaySeconds(), 0.5, 1e-3);
  EXPECT_TRUE(buffer.IsPlaying());
  buffer.StopAll();
  EXPECT_FALSE(buffer.IsPlaying());
  EXPECT_EQ(buffer.PlaySeconds(), 0.0);
}

TEST_F(WavePlayerTest, AFailedLoadLeavesTheBufferEmpty) {
  TWaveBuffer& buffer = player.MusicBuffer();
  const std::string good = Write("good.wav", MonoWave16(kWaveRate, {1, 2}));
  buffer.LoadFromFile(good);
  EXPECT_EQ(buffer.FileName(), good);
  EXPECT_THROW(buffer.LoadFromFile(Write("bad.wav", {'R', 'I', 'F', 'F'})), EInvalidWaveFile);
  // The failed load also drops the good file loaded before it: nothing is loaded and the name is
  // empty.
  EXPECT_FALSE(buffer.Loaded());
  EXPECT_EQ(buffer.FileName(), "");
  // A missing path and a folder throw EGameError rather than EInvalidWaveFile.
  EXPECT_THROW(buffer.LoadFromFile(testing::TempDir() + "wave_player_missing.wav"), EGameError);
  EXPECT_THROW(buffer.LoadFromFile(testing::TempDir()), EGameError);  // a folder is no sound
  buffer.PlayVoice(100, 100, false, 50);  // nothing loaded: nothing happens
  EXPECT_FALSE(buffer.IsPlaying());
}

TEST_F(WavePlayerTest, BufferCountGrowsAndShrinks) {
  player.SetBufferCount(16);
  EXPECT_EQ(player.BufferCount(), 16);
  player.SetBufferCount(3);
  EXPECT_EQ(player.BufferCount(), 3);
  player.SetBufferCount(-1);
  EXPECT_EQ(player.BufferCount(), 0);
}

// The wave reader.

TEST(WaveFile, PcmOfEveryLayout) {
  struct Case {
    uint16_t channels, bits;
    std::vector<uint8_t> data;
    std::vector<int16_t> samples;
  };
  // 8-bit data is unsigned around 0x80 and scaled by 256: 0x80 is 0, 0xFF is 127 * 256 and 0x00 is
  // -128 * 256. 16-bit data is signed little-endian, so 0x8001 is -32767. A trailing partial frame
  // is dropped, like the 3 leftover bytes of the stereo 16-bit case.
  const Case cases[] = {
      {1, 8, {0x80, 0xFF, 0x00}, {0, 127 * 256, -128 * 256}},
      {2, 8, {0x81, 0x7F, 0x90}, {256, -256}},  // the cut-off last frame is dropped
      {1, 16, {0x01, 0x80, 0xFF, 0x7F}, {-32767, 32767}},
      {2, 16, {0x10, 0x00, 0xF0, 0xFF, 0x00, 0x01, 0x00}, {16, -16}},
  };
  for (const Case& c : cases) {
    auto wave = DecodeWaveFile(Riff({Chunk("fmt ", FormatChunkData(1, c.channels, 8000, c.bits)), Chunk("data", c.data)}));
    EXPECT_EQ(wave.Format.Channels, c.channels);
    EXPECT_EQ(wave.Format.BitsPerSample, c.bits);
    EXPECT_EQ(wave.Format.SamplesPerSec, 8000u);
    EXPECT_EQ(wave.Sound->Channels, c.channels);
    EXPECT_EQ(wave.Sound->Samples, c.samples) << c.channels << "x" << c.bits;
  }
}

TEST(WaveFile, ChunksBeforeTheFormatAreSkipped) {
  const auto format = Chunk("fmt ", FormatChunkData(1, 1, 8000, 16));
  const auto data = Chunk("data", Pcm16({7, 8}));
  // As the games' files have it: no pad byte after an odd chunk.
  auto unpadded = DecodeWaveFile(Riff({Chunk("LIST", {1, 2, 3}, false), format, data}));
  // Both layouts give the same samples, so the reader finds the format after a three-byte chunk
  // whether or not a pad byte follows it.
  EXPECT_EQ(unpadded.Sound->Samples, (std::vector<int16_t>{7, 8}));
  // As the RIFF rules (and most tools) have it.
  auto padded = DecodeWaveFile(Riff({Chunk("LIST", {1, 2, 3}, true), format, Chunk("fact", {1}), data}));
  EXPECT_EQ(padded.Sound->Samples, (std::vector<int16_t>{7, 8}));
}

TEST(WaveFile, MalformedFilesAreRefused) {
  const auto format = Chunk("fmt ", FormatChunkData(1, 1, 8000, 16));
  const auto data = Chunk("data", Pcm16({1, 2}));
  // The data chunk comes last and holds 4 bytes with no pad, so its size field lies 8 to 5 bytes
  // from the end. This overwrites that field, little-endian.
  auto withDataSize = [&](uint32_t size) {
    auto file = Riff({format, data});
    file[file.size() - 8] = static_cast<uint8_t>(size);
    file[file.size() - 7] = static_cast<uint8_t>(size >> 8);
    file[file.size() - 6] = static_cast<uint8_t>(size >> 16);
    file[file.size() - 5] = static_cast<uint8_t>(size >> 24);
    return file;
  };
  auto formatData = FormatChunkData(1, 1, 8000, 16);
  // "short format" keeps 14 of the 16 bytes, and "zero byte rate" clears bytes 8 to 11 of the
  // format body. "zero channels" passes its own block align and byte rate so that only the channel
  // count is zero. A data size of 5 claims more than the 4 bytes that follow.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"not RIFF", [&] { auto f = Riff({format, data}); f[0] = 'X'; return f; }()},
      {"not WAVE", [&] { auto f = Riff({format, data}); f[8] = 'X'; return f; }()},
      {"no format", Riff({data})},
      {"short format", Riff({Chunk("fmt ", std::vector<uint8_t>(formatData.begin(), formatData.begin() + 14)), data})},
      {"format tag 3", Riff({Chunk("fmt ", FormatChunkData(3, 1, 8000, 32)), data})},
      {"zero byte rate", [&] { auto d = formatData; d[8] = d[9] = d[10] = d[11] = 0; return Riff({Chunk("fmt ", d), data}); }()},
      {"zero channels", Riff({Chunk("fmt ", FormatChunkData(1, 0, 8000, 16, 2, 16000)), data})},
      {"no data", Riff({format})},
      {"data beyond the end", withDataSize(5)},
      {"huge chunk", withDataSize(0xFFFFFFFF)},
      {"huge chunk before the format", Riff({Chunk("JUNK", {}), format, data})},
  };
  for (const auto& [name, file] : cases) {
    auto bytes = file;
    // Bytes 16 to 19 hold the size of the JUNK chunk, the first chunk after the 12 bytes of RIFF
    // header and WAVE id. Here that size becomes 0xFFFFFFFF.
    if (std::string(name) == "huge chunk before the format") bytes[16] = bytes[17] = bytes[18] = bytes[19] = 0xFF;
    EXPECT_THROW(DecodeWaveFile(bytes), EInvalidWaveFile) << name;
  }
}

TEST(WaveFile, PcmTheOutputCannotTakeIsABadFormat) {
  // The 12 bytes are two 6-byte frames of 24-bit stereo. The file is refused with a bad-format
  // sound error, not EInvalidWaveFile.
  auto file = Riff({Chunk("fmt ", FormatChunkData(1, 2, 8000, 24)), Chunk("data", std::vector<uint8_t>(12))});
  try {
    DecodeWaveFile(file);
    FAIL();
  } catch (const EDirectSoundError& e) {
    EXPECT_STREQ(e.what(), "DirectSound Error\r(DSERR_BADFORMAT)");
  }
}

// ADPCM blocks worked out by hand.

std::vector<uint8_t> AdpcmWave(uint16_t channels, uint16_t blockAlign, const std::vector<uint8_t>& data) {
  auto format = FormatChunkData(2, channels, 11025, 4, blockAlign, 5000);
  AppendU16Le(format, 32);                                              // extension size
  // Each channel's 7 header bytes give two samples, and every other byte gives two nibbles shared
  // among the channels. A mono block of 10 thus gives (10 - 7) * 2 + 2 = 8, and a stereo block of
  // 16 gives (16 - 14) * 2 / 2 + 2 = 4 per channel.
  AppendU16Le(format, static_cast<uint16_t>((blockAlign - 7 * channels) * 2 / channels + 2));  // samples per block
  AppendU16Le(format, 7);
  for (auto [first, second] : kStandardAdpcmCoefficients) {
    AppendU16Le(format, static_cast<uint16_t>(first));
    AppendU16Le(format, static_cast<uint16_t>(second));
  }
  return Riff({Chunk("fmt ", format), Chunk("fact", {0, 0, 0, 0}), Chunk("data", data)});
}

// Predictor 3 (192, 64) on small negative samples, where a division by 256 and a shift
// by 8 part ways.
const std::vector<uint8_t> kMonoBlock = {3, 16, 0, 0xFF, 0xFF, 0, 0, 0x01, 0xF8, 0x70};
const std::vector<int16_t> kMonoSamples = {0, -1, 0, 16, -4, -127, 240, 148};

TEST(MsAdpcm, MonoBlockTruncatesThePrediction) {
  auto wave = DecodeWaveFile(AdpcmWave(1, 10, kMonoBlock));
  EXPECT_EQ(wave.Sound->Samples, kMonoSamples);
  // The result is described as 16-bit PCM: tag 1, 2-byte frames and 11025 * 2 = 22050 bytes per
  // second.
  EXPECT_EQ(wave.Format.FormatTag, 1);
  EXPECT_EQ(wave.Format.BitsPerSample, 16);
  EXPECT_EQ(wave.Format.SamplesPerSec, 11025u);
  EXPECT_EQ(wave.Format.AvgBytesPerSec, 22050u);
  EXPECT_EQ(wave.Format.BlockAlign, 2);
}

TEST(MsAdpcm, StereoBlockAlternatesNibbles) {
  const std::vector<uint8_t> block = {0, 1, 16, 0, 32, 0, 10, 0, 0xF6, 0xFF, 5, 0, 0xFB, 0xFF, 0x12, 0xE0};
  auto wave = DecodeWaveFile(AdpcmWave(2, 16, block));
  EXPECT_EQ(wave.Sound->Channels, 2);
  EXPECT_EQ(wave.Sound->Samples, (std::vector<int16_t>{5, -5, 10, -10, 26, 49, -6, 108}));
}

TEST(MsAdpcm, BlocksFollowEachOtherAndTheLastMayBeCutShort) {
  auto twoBlocks = kMonoBlock;
  // The cut block keeps its 7-byte header and one data byte, which yield 2 header samples and 2
  // nibbles: the first four samples of a whole block.
  twoBlocks.insert(twoBlocks.end(), kMonoBlock.begin(), kMonoBlock.begin() + 8);  // header and one byte
  std::vector<int16_t> expected = kMonoSamples;
  expected.insert(expected.end(), kMonoSamples.begin(), kMonoSamples.begin() + 4);
  EXPECT_EQ(DecodeWaveFile(AdpcmWave(1, 10, twoBlocks)).Sound->Samples, expected);

  auto noHeader = kMonoBlock;
  // A 6-byte tail cannot hold the 7-byte header and adds no samples.
  noHeader.insert(noHeader.end(), kMonoBlock.begin(), kMonoBlock.begin() + 6);
  EXPECT_EQ(DecodeWaveFile(AdpcmWave(1, 10, noHeader)).Sound->Samples, kMonoSamples);
}

TEST(MsAdpcm, SamplesClampAndTheStepStaysBounded) {
  // Predictor 1 (512, -256) doubles the last step; at the top it must clamp, and a long
  // run of the largest nibble must neither overflow nor stop growing the step early.
  std::vector<uint8_t> block = {1, 0xFF, 0x7F, 0x00, 0x7F, 0x00, 0x7E};
  block.resize(7 + 64, 0x77);
  TMsAdpcmFormat format;
  format.BlockAlign = static_cast<uint32_t>(block.size());
  auto samples = DecodeMsAdpcm(block, format);
  // The 64 data bytes give 128 nibbles, and the header gives 2 more samples, hence 130.
  ASSERT_EQ(samples.size(), 2u + 128u);
  for (size_t i = 2; i < samples.size(); ++i) EXPECT_EQ(samples[i], 32767) << i;
}

TEST(MsAdpcm, FormatsTheCodecCannotConvertAreRefused) {
  TMsAdpcmFormat format;
  format.BlockAlign = 10;
  auto badPredictor = kMonoBlock;
  badPredictor[0] = 7;
  EXPECT_THROW(DecodeMsAdpcm(badPredictor, format), EAcmError);
  format.BlockAlign = 6;  // no room for the header
  EXPECT_THROW(DecodeMsAdpcm(kMonoBlock, format), EAcmError);
  format.BlockAlign = 20;
  format.Channels = 3;
  EXPECT_THROW(DecodeMsAdpcm(kMonoBlock, format), EAcmError);
}

}  // namespace
