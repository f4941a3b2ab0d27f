#include "platform/FluidSynthMidiOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

class FluidSynthMidiOutTest : public testing::Test {
 protected:
  void SetUp() override {
    out_ = platform::MakeFluidSynthMidiOut(device_);
    if (out_->Open() != platform::kMidiNoError) GTEST_SKIP() << "no General MIDI sound font installed";
  }

  platform::OfflineAudioDevice device_{44100};
  std::unique_ptr<platform::MidiOut> out_;
};

// The synthesiser's idle output is not exactly zero.
constexpr float kSilence = 0.001f;

TEST_F(FluidSynthMidiOutTest, NotesSoundInTheMixUntilReset) {
  EXPECT_LT(Peak(device_.Render(4410)), kSilence);
  out_->SystemExclusive(std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  out_->ShortMessage(0x7F3C90);  // middle C, full velocity
  out_->ShortMessage(0x4000E0);  // pitch bend centre
  EXPECT_GT(Peak(device_.Render(4410)), 10 * kSilence);
  out_->Reset();
  device_.Render(44100);  // let the release and the reverb die away
  EXPECT_LT(Peak(device_.Render(4410)), kSilence);
}

// The player's music volume scales the synthesiser's whole output; it holds across a
// reopening.
TEST_F(FluidSynthMidiOutTest, OutputGainScalesTheMusic) {
  out_->ShortMessage(0x7F3C90);
  const float full = Peak(device_.Render(4410));
  out_->SetOutputGain(0.0f);
  device_.Render(44100);  // the reverb of what already sounded dies away
  EXPECT_LT(Peak(device_.Render(4410)), kSilence);
  ASSERT_EQ(out_->Open(), platform::kMidiNoError);
  out_->ShortMessage(0x7F3C90);
  EXPECT_LT(Peak(device_.Render(4410)), kSilence);
  out_->SetOutputGain(1.0f);
  out_->ShortMessage(0x7F3E90);
  EXPECT_GT(Peak(device_.Render(4410)), full / 4);
}

TEST_F(FluidSynthMidiOutTest, LeavesTheMixOnceClosed) {
  out_->ShortMessage(0x7F3C90);
  out_->Close();
  EXPECT_EQ(Peak(device_.Render(4410)), 0.0f);
  out_->ShortMessage(0x7F3C90);  // ignored, not a crash
}

TEST(FluidSynthMidiOut, AMissingSoundFontIsReportedByName) {
  platform::OfflineAudioDevice device;
  const std::string path = testing::TempDir() + "/no_such_font.sf2";
  auto out = platform::MakeFluidSynthMidiOut(device, path);
  const int code = out->Open();
  EXPECT_EQ(code, platform::kMidiNoDriver);
  EXPECT_NE(out->ErrorText(code).find(path), std::string::npos);
  EXPECT_EQ(device.Render(64), std::vector<float>(128, 0.0f));
}

}  // namespace
