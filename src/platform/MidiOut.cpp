#include "platform/MidiOut.h"

#include <utility>

namespace platform {
namespace {

class NullMidiOut final : public MidiOut {
 public:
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
  const bool oneDataByte = status >= 0xC0 && status <= 0xDF;
  if (!oneDataByte) bytes.push_back(static_cast<uint8_t>(message >> 16));
  return bytes;
}

int RecordingMidiOut::Open() {
  std::lock_guard lock(mutex_);
  open_ = openResult_ == kMidiNoError;
  return openResult_;
}

void RecordingMidiOut::ShortMessage(uint32_t message) { Record(Kind::Short, ShortMessageBytes(message)); }

void RecordingMidiOut::SystemExclusive(std::span<const uint8_t> message) {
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
  const uint32_t now = clock_.Milliseconds();
  std::lock_guard lock(mutex_);
  messages_.push_back({now, kind, std::move(bytes)});
}

}  // namespace platform
