/*
 * Checks the decoding of packed MIDI short messages into channel commands, the message list that
 * silences every channel, and the stripping of system-exclusive framing. The packed form holds the
 * status byte in the lowest byte, with the data bytes above it.
 */
#include "platform/MidiOut.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ChannelCommand;
using platform::ChannelMessage;

// What a synthesiser is asked to play for each short message the sequencer sends.
TEST(MidiOutTest, ChannelMessagesDecodeForASynthesiser) {
  struct Case {
    uint32_t message;
    ChannelMessage expected;
  };
  // Read 0x7F3C90 from the low byte up. Status 0x90 is NoteOn, from the high nibble 9, on channel
  // 0; then come note 0x3C and velocity 0x7F.
  const Case cases[] = {
      {0x7F3C90, {ChannelCommand::NoteOn, 0, 0x3C, 0x7F}},
      {0x00408F, {ChannelCommand::NoteOff, 15, 0x40, 0}},
      {0x2040A3, {ChannelCommand::KeyPressure, 3, 0x40, 0x20}},
      {0x6407B5, {ChannelCommand::Control, 5, 7, 100}},
      {0x7F30C9, {ChannelCommand::Program, 9, 0x30}},  // the unused second byte is dropped
      {0x0055D2, {ChannelCommand::ChannelPressure, 2, 0x55}},
      {0x4000E1, {ChannelCommand::PitchBend, 1, 8192}},  // the centre, low 7 bits first
      {0x7F7FEF, {ChannelCommand::PitchBend, 15, 16383}},
      {0x0000E0, {ChannelCommand::PitchBend, 0, 0}},
  };
  // Pitch bend joins its two 7-bit data bytes low first: 0x4000E1 gives 0x00 + (0x40 << 7) = 8192.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto decoded = platform::DecodeChannelMessage(c.message);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.expected);
  }
  // Running status and system messages are not channel messages.
  for (uint32_t message : {0x7F3C40u, 0u, 0xF0u, 0xF8u, 0xFFu}) EXPECT_FALSE(platform::DecodeChannelMessage(message));
}

TEST(MidiOutTest, SilencingTurnsSustainAndNotesOffOnEveryChannel) {
  const std::vector<ChannelMessage> messages = platform::SilencingMessages();
  // There are two messages per channel, controller 64 and then controller 123, both with value 0,
  // for all 16 channels in order.
  ASSERT_EQ(messages.size(), 32u);
  for (int channel = 0; channel < 16; ++channel) {
    EXPECT_EQ(messages[2 * channel], (ChannelMessage{ChannelCommand::Control, channel, 64, 0}));
    EXPECT_EQ(messages[2 * channel + 1], (ChannelMessage{ChannelCommand::Control, channel, 123, 0}));
  }
}

TEST(MidiOutTest, SystemExclusiveBodyLosesOnlyItsFraming) {
  // Only a leading 0xF0 and a trailing 0xF7 are cut. Bytes without them pass whole, and a bare
  // frame or empty input gives an empty body.
  const std::vector<uint8_t> reset{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  const auto body = platform::SystemExclusiveBody(reset);
  EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.end()), (std::vector<uint8_t>{0x7E, 0x7F, 0x09, 0x01}));
  const std::vector<uint8_t> unframed{0x41, 0x10};
  EXPECT_EQ(platform::SystemExclusiveBody(unframed).size(), 2u);
  EXPECT_TRUE(platform::SystemExclusiveBody(std::vector<uint8_t>{0xF0, 0xF7}).empty());
  EXPECT_TRUE(platform::SystemExclusiveBody({}).empty());
}

}  // namespace
