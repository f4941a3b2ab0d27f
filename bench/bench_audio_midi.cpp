// The MIDI sequencer's costs: reading a large file into its event list, advancing
// through a song (one simulated second a run, every message recorded), and opening
// the synthesiser with the default sound font (time, and the memory it keeps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "../tests/audio/MidiFixtures.h"
#include "audio/MidiPlay.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/MainThread.h"
#include "platform/MidiOut.h"
#include "platform/ProcessMemory.h"

namespace {

using namespace midi_fixtures;

// 16 tracks of busy music: a note on and off every 12 ticks, a controller now and then.
Bytes BusySong(int tracks, int notesPerTrack) {
  std::vector<Bytes> raw;
  for (int t = 0; t < tracks; ++t) {
    Track track;
    if (t == 0) track.Tempo(0, 500000);
    const auto channel = static_cast<uint8_t>(t % 16);
    for (int n = 0; n < notesPerTrack; ++n) {
      const auto key = static_cast<uint8_t>(36 + (n * 7 + t) % 48);
      track.At(n % 8 == 0 ? 0 : 6, {static_cast<uint8_t>(0x90 | channel), key, 100});
      if (n % 16 == 0) track.At(0, {static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(80 + n % 40)});
      track.At(6, {key, 0});  // running status: note on, velocity 0
    }
    raw.push_back(track.End().Raw());
  }
  return MidiFile(1, 96, raw);
}

void BM_ParseLargeFile(benchmark::State& state) {
  const Bytes file = BusySong(16, 2900);  // just under the 100000-event limit
  size_t events = 0;
  for (auto _ : state) {
    const TMidiSong song = ParseMidiFile(file);
    events = song.Events.size();
    benchmark::DoNotOptimize(song.Events.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * events));
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ParseLargeFile)->Unit(benchmark::kMillisecond);

// One simulated second (1000 timer steps) of a busy song at four times its tempo.
void BM_AdvanceThroughSong(benchmark::State& state) {
  platform::SimulatedClock clock;
  platform::RecordingMidiOut out(clock);
  platform::MainThreadQueue mainThread;
  TMidiPlayer player({out, clock, clock, mainThread});
  player.LoadFromBytes(BusySong(16, 2900), "busy.mid");
  player.Play();
  player.SetTempo(400);
  mainThread.RunPending();
  clock.Sleep(200);
  size_t messages = 0;
  for (auto _ : state) {
    clock.Sleep(1000);
    mainThread.RunPending();
    messages += out.Take().size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(messages));
  state.counters["messages_per_second"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AdvanceThroughSong)->Unit(benchmark::kMicrosecond);

// The sequencer's timer thread on the real clock over one second, with no song and with
// a song playing (the main thread serving the timer's requests as the game's frames do):
// the process's context switches in that second, less the main thread's own, are the
// timer thread's wake-ups.
void SequencerWakeups(benchmark::State& state, bool playing) {
  const std::unique_ptr<platform::Clock> clock = platform::MakeSystemClock();
  const std::unique_ptr<platform::Timers> timers = platform::MakeThreadTimers();
  platform::RecordingMidiOut out(*clock);
  platform::MainThreadQueue mainThread;
  TMidiPlayer player({out, *clock, *timers, mainThread});
  if (playing) {
    player.LoadFromBytes(BusySong(1, 2000), "busy.mid");
    player.Play();
  }
  const auto serveFor = [&](uint32_t milliseconds) {
    const uint32_t start = clock->Milliseconds();
    while (clock->Milliseconds() - start < milliseconds) {
      mainThread.WaitForWork(milliseconds - (clock->Milliseconds() - start));
      mainThread.RunPending();
    }
  };
  serveFor(100);  // past the start
  int64_t wakeups = 0;
  for (auto _ : state) {
    const int64_t process = platform::ProcessContextSwitches(), own = platform::ThreadContextSwitches();
    serveFor(1000);
    wakeups += (platform::ProcessContextSwitches() - process) - (platform::ThreadContextSwitches() - own);
  }
  benchmark::DoNotOptimize(out.Take().size());
  state.counters["wakeups_per_second"] = static_cast<double>(wakeups) / static_cast<double>(state.iterations());
}
void BM_SequencerWakeupsWithoutSong(benchmark::State& state) { SequencerWakeups(state, false); }
void BM_SequencerWakeupsPlaying(benchmark::State& state) { SequencerWakeups(state, true); }
BENCHMARK(BM_SequencerWakeupsWithoutSong)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequencerWakeupsPlaying)->Iterations(3)->Unit(benchmark::kMillisecond);

// The process's resident memory, from the "VmRSS:" line (in kB) of /proc/self/status.
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;) {
    if (word != "VmRSS:") continue;
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes / 1024.0;
  }
  return 0;
}

void BM_OpenSynthesiser(benchmark::State& state) {
  platform::OfflineAudioDevice device(44100);
  double grownMiB = 0;
  for (auto _ : state) {
    auto out = platform::MakeFluidSynthMidiOut(device);
    const double before = ResidentMiB();
    if (out->Open() != platform::kMidiNoError) {
      state.SkipWithError(out->ErrorText(platform::kMidiNoDriver).c_str());
      break;
    }
    grownMiB = std::max(grownMiB, ResidentMiB() - before);  // the first opening shows it; later ones reuse freed pages
    out->Close();
  }
  state.counters["resident_MiB"] = grownMiB;
}
BENCHMARK(BM_OpenSynthesiser)->Unit(benchmark::kMillisecond);

// Rendering 512 frames (11.6 ms of sound) with a chord sounding on four channels.
void BM_RenderSynthesiser(benchmark::State& state) {
  platform::OfflineAudioDevice device(44100);
  auto out = platform::MakeFluidSynthMidiOut(device);
  if (out->Open() != platform::kMidiNoError) {
    state.SkipWithError("no sound font");
    return;
  }
  for (uint32_t channel = 0; channel < 4; ++channel) {
    for (uint32_t key : {48u, 52u, 55u, 60u}) out->ShortMessage((0x90 | channel) | key << 8 | 100u << 16);
  }
  for (auto _ : state) benchmark::DoNotOptimize(device.Render(512).data());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 512));
}
BENCHMARK(BM_RenderSynthesiser)->Unit(benchmark::kMicrosecond);

}  // namespace
