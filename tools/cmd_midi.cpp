// yarrow-tool midi-events FILE: the MIDI messages the sequencer sends for one pass
// through FILE at volume 100, balance 50 and tempo 100 %, one a line: milliseconds
// from the start of the song, then the bytes in hex. The start-up messages (controller
// reset, General MIDI System On, pitch-bend range, volumes, pans) come first at 0.
// Times follow the song's tempo map exactly, not the 1 ms steps of the timer.
#include <cstdio>
#include <span>

#include "audio/MidiPlay.h"
#include "files/LcfStream.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/MidiOut.h"
#include "tools/Commands.h"

namespace {

constexpr uint32_t kStartUpMillis = 140;

void PrintMessage(long double millis, std::span<const uint8_t> bytes) {
  std::printf("%.3Lf", millis);
  for (uint8_t byte : bytes) std::printf(" %02x", byte);
  std::printf("\n");
}

// Runs the sequencer itself on a simulated clock through its start-up steps, which
// end before the song's first event is due.
void PrintStartUp(std::span<const uint8_t> file) {
  platform::SimulatedClock clock;
  platform::RecordingMidiOut out(clock);
  platform::MainThreadQueue mainThread;
  TMidiPlayer player({out, clock, clock, mainThread});
  player.LoadFromBytes(file, "");
  player.Play();
  clock.Sleep(kStartUpMillis);
  for (const auto& message : out.Take()) PrintMessage(0, message.bytes);
}

// The song starts with the tempo of its first tempo event, as the sequencer does; a
// song in SMPTE time runs at its fixed rate whatever tempo events it holds.
// Without ticks per quarter note no time passes, and the song never gets beyond where
// it starts.
void PrintSongPass(const TMidiSong& song) {
  uint32_t tempo = InitialTempo(song);
  uint32_t lastTick = 0;
  long double micros = 0;
  const uint32_t startTick = PlayStartTick(song);
  for (const TMidiEvent& event : song.Events) {
    if (song.Division == 0 && event.Tick > startTick) break;
    if (song.Division > 0) micros += static_cast<long double>(event.Tick - lastTick) * tempo / song.Division;
    lastTick = event.Tick;
    if (event.IsChannelMessage()) {
      PrintMessage(micros / 1000, platform::ShortMessageBytes(ScaledChannelMessage(event.ShortMessage, 100, 100, 50)));
    } else if (event.IsSysEx()) {
      PrintMessage(micros / 1000, song.SysExList[event.SysExIndex].Data);
    } else if (event.IsTempo() && event.Tempo > 0 && FollowsTempoEvents(song)) {
      tempo = event.Tempo;
    }
  }
}

}  // namespace

int RunMidiEvents(const ToolArgs& args) {
  if (args.size() != 1 || args[0].empty()) return ToolUsageError("midi-events", "FILE");
  const std::vector<uint8_t> file = ReadFileBytes(args[0]);
  PrintStartUp(file);
  PrintSongPass(ParseMidiFile(file));
  return 0;
}
