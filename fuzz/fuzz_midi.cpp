// Feeds arbitrary bytes to the MIDI file reader: it must refuse them with "Invalid
// MIDI File" or produce a song the sequencer can rely on (events in tick order, every
// index in range), never crash, hang or read outside the input. An accepted song is
// then played for a while, fast, to reach its end and its loop.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/MidiPlay.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/MidiOut.h"

namespace {

void CheckSong(const TMidiSong& song) {
  if (song.Events.size() > TMidiSong::kMaxEvents) __builtin_trap();
  if (song.Events.empty()) return;
  if (song.LoopIndex >= song.Events.size() || song.SongLength != song.Events.back().Tick) __builtin_trap();
  for (size_t i = 0; i < song.Events.size(); ++i) {
    const TMidiEvent& event = song.Events[i];
    if (i > 0 && event.Tick < song.Events[i - 1].Tick) __builtin_trap();
    if (event.IsSysEx() && event.SysExIndex >= song.SysExList.size()) __builtin_trap();
  }
}

void PlayAWhile(std::span<const uint8_t> file) {
  platform::SimulatedClock clock;
  auto out = platform::MakeNullMidiOut();
  platform::MainThreadQueue mainThread;
  TMidiPlayer player({*out, clock, clock, mainThread});
  player.LoadFromBytes(file, "fuzz.mid");
  player.Play();
  player.SetTempo(10000);
  for (int step = 0; step < 20; ++step) {
    mainThread.RunPending();
    clock.Sleep(100);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  try {
    CheckSong(ParseMidiFile(file));
  } catch (const EInvalidMidiFile&) {
    return 0;
  }
  PlayAWhile(file);
  return 0;
}
