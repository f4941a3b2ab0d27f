/*
 * Implements the shared helpers for MIDI output: packing a short message into bytes, taking a
 * channel message apart, and stripping the framing from a system-exclusive message. Also provides
 * an output that plays nothing and one that records. The recording output stamps each message with
 * the clock's time and appends it under a mutex, so calls from the timer thread and the main
 * thread can interleave. Take hands the recording over and starts an empty one.
 */
#include "platform/MidiOut.h"

#include <utility>

namespace platform {
namespace {

class NullMidiOut final : public MidiOut {
 public:
  // Open always reports success, so nothing downstream ever sees a device error.
  int Open() override { return kMidiNoError; }
  void ShortMessage(uint32_t) override {}
  void SystemExclusive(std::span<const uint8_t>) override {}
  void Reset() override {}
  void Close() override {}
  std::string ErrorText(int code) override { return "MIDI output error " + std::to_string(code); }
};

}  // namespace

std::unique_ptr<MidiOut> MakeNullMidiOut() { return std::make_unique<NullMidiOut>(); }

std::vector<uint8_t> ShortMessageBytes(uint32_t message) {
  const auto status = static_cast<uint8_t>(message);
  std::vector<uint8_t> bytes{status, static_cast<uint8_t>(message >> 8)};
  // Status bytes 0xC0 to 0xDF are program change and channel pressure on any channel. Every other
  // status gets two data bytes: 0x00403C90 gives {0x90, 0x3C, 0x40}, and 0x05C3 gives {0xC3,
  // 0x05}.
  const bool oneDataByte = status >= 0xC0 && status <= 0xDF;
  if (!oneDataByte) bytes.push_back(static_cast<uint8_t>(message >> 16));
  return bytes;
}

std::optional<ChannelMessage> DecodeChannelMessage(uint32_t message) {
  const int status = static_cast<int>(message & 0xFF);
  // A value below 0x80 is a data byte left by running status.
  if (status < 0x80 || status >= 0xF0) return std::nullopt;
  const int data1 = static_cast<int>((message >> 8) & 0xFF), data2 = static_cast<int>((message >> 16) & 0xFF);
  // The high nibble 8 to E maps onto the enumeration's 0 to 6: 0xB3 gives 11 - 8 = 3, Control, on
  // channel 3.
  const auto command = static_cast<ChannelCommand>((status >> 4) - 8);
  const int channel = status & 0x0F;
  switch (command) {
    case ChannelCommand::Program:
    case ChannelCommand::ChannelPressure: return ChannelMessage{command, channel, data1};
    // Data1 holds the low 7 bits and data2 the high 7: data1 0x00 with data2 0x40 gives 0x40 << 7
    // = 8192, the centre.
    case ChannelCommand::PitchBend: return ChannelMessage{command, channel, (data1 & 0x7F) | (data2 & 0x7F) << 7};
    default: return ChannelMessage{command, channel, data1, data2};
  }
}

std::vector<ChannelMessage> SilencingMessages() {
  constexpr int kChannels = 16, kSustain = 64, kAllNotesOff = 123;
  std::vector<ChannelMessage> messages;
  for (int channel = 0; channel < kChannels; ++channel) {
    // Sustain is released first so that notes held by the pedal do not outlast the all-notes-off.
    // That makes 32 messages in all.
    messages.push_back({ChannelCommand::Control, channel, kSustain, 0});
    messages.push_back({ChannelCommand::Control, channel, kAllNotesOff, 0});
  }
  return messages;
}

std::span<const uint8_t> SystemExclusiveBody(std::span<const uint8_t> message) {
  // Each framing byte is removed only when it is there, so a bare body passes through unchanged
  // and an empty span stays empty.
  if (!message.empty() && message.front() == 0xF0) message = message.subspan(1);
  if (!message.empty() && message.back() == 0xF7) message = message.first(message.size() - 1);
  return message;
}

int RecordingMidiOut::Open() {
  std::lock_guard lock(mutex_);
  // A failed open leaves the device closed.
  open_ = openResult_ == kMidiNoError;
  return openResult_;
}

void RecordingMidiOut::ShortMessage(uint32_t message) { Record(Kind::Short, ShortMessageBytes(message)); }

void RecordingMidiOut::SystemExclusive(std::span<const uint8_t> message) {
  // The bytes are copied because the span may not outlive the call.
  Record(Kind::SystemExclusive, {message.begin(), message.end()});
}

void RecordingMidiOut::Reset() { Record(Kind::Reset, {}); }

void RecordingMidiOut::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

std::string RecordingMidiOut::ErrorText(int code) { return "Recorded MIDI output error " + std::to_string(code); }

bool RecordingMidiOut::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::vector<RecordingMidiOut::Message> RecordingMidiOut::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}

void RecordingMidiOut::Record(Kind kind, std::vector<uint8_t> bytes) {
  // The time is read before the lock is taken, so messages from two threads are kept in lock order
  // and their times need not rise.
  const uint32_t now = clock_.Milliseconds();
  std::lock_guard lock(mutex_);
  messages_.push_back({now, kind, std::move(bytes)});
}

}  // namespace platform
