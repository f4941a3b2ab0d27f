#pragma once
// The MIDI output the sequencer plays on: a synthesiser in the program, a recorder in
// tests and tools, or nothing at all. Short messages may come from the sequencer's
// timer thread and from the main thread at once, so every implementation takes them
// from any thread; system-exclusive messages come only from the main thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace platform {

// Result codes of Open, numbered as the system's multimedia codes are, so that the
// sequencer can tell "out of memory" from the rest.
inline constexpr int kMidiNoError = 0;
inline constexpr int kMidiNoDriver = 6;
inline constexpr int kMidiNoMemory = 7;

class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // Returns kMidiNoError or a code that ErrorText explains.
  virtual int Open() = 0;
  // Status byte in bits 0-7, first data byte in bits 8-15, second in bits 16-23.
  virtual void ShortMessage(uint32_t message) = 0;
  // A whole system-exclusive message, from its 0xF0 to its closing 0xF7.
  virtual void SystemExclusive(std::span<const uint8_t> message) = 0;
  // Silences everything that sounds: sustain off and all notes off on every channel.
  virtual void Reset() = 0;
  virtual void Close() = 0;
  // The text shown to the player for a code from Open.
  virtual std::string ErrorText(int code) = 0;
  // The player's music volume as a factor from 0 to 1, over whatever the music asks.
  virtual void SetOutputGain(float /*gain*/) {}
};

// Accepts everything and plays nothing (headless runs).
std::unique_ptr<MidiOut> MakeNullMidiOut();

// Keeps every message with the clock's time, for tests and tools.
class RecordingMidiOut final : public MidiOut {
 public:
  enum class Kind { Short, SystemExclusive, Reset };
  struct Message {
    uint32_t time;
    Kind kind;
    std::vector<uint8_t> bytes;  // the short message's bytes as sent, or the whole exclusive message
  };

  explicit RecordingMidiOut(Clock& clock) : clock_(clock) {}
  // What Open returns next (tests make the device fail with it).
  void FailOpenWith(int code) { openResult_ = code; }

  int Open() override;
  void ShortMessage(uint32_t message) override;
  void SystemExclusive(std::span<const uint8_t> message) override;
  void Reset() override;
  void Close() override;
  std::string ErrorText(int code) override;

  bool IsOpen() const;
  // Hands over what was recorded so far and starts a new recording.
  std::vector<Message> Take();

 private:
  void Record(Kind kind, std::vector<uint8_t> bytes);

  Clock& clock_;
  int openResult_ = kMidiNoError;
  mutable std::mutex mutex_;
  bool open_ = false;
  std::vector<Message> messages_;
};

// Bytes of a short message: program change and channel pressure carry one data byte,
// the other channel messages two.
std::vector<uint8_t> ShortMessageBytes(uint32_t message);

// A channel message taken apart for a synthesiser, which has one call for each command.
// The commands are in the order of their status bytes (0x80 to 0xE0).
enum class ChannelCommand : uint8_t { NoteOff, NoteOn, KeyPressure, Control, Program, ChannelPressure, PitchBend };
struct ChannelMessage {
  ChannelCommand command;
  int channel;
  int data1;      // the pitch bend's whole value (0 to 16383, centre 8192)
  int data2 = 0;  // 0 for the commands of one data byte and the pitch bend
  bool operator==(const ChannelMessage&) const = default;
};
// Nothing for a running-status byte or a system message (status 0xF0 and up).
std::optional<ChannelMessage> DecodeChannelMessage(uint32_t message);
// What every synthesiser's Reset plays: sustain off, then all notes off, on each channel.
std::vector<ChannelMessage> SilencingMessages();
// A system-exclusive message without its framing 0xF0 and 0xF7, as synthesisers take it.
std::span<const uint8_t> SystemExclusiveBody(std::span<const uint8_t> message);

}  // namespace platform
