/*
 * Tests the MIDI sequencer at three levels. First, Standard MIDI Files built by midi_fixtures are
 * parsed into a TMidiSong whose tracks are merged into one event list. Second, the pure helpers
 * that scale tempos and channel messages are checked on their own. Third, TMidiPlayer is driven on
 * a SimulatedClock that also serves as its timers, while RecordingMidiOut timestamps every message
 * sent so Take can drain them. Tempo changes wait in MainThreadQueue until a test calls
 * RunPending, and the last tests use real thread timers to check that exclusive messages are sent
 * from the thread that pumps the queue.
 */
#include "audio/MidiPlay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "audio/MidiFixtures.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/MidiOut.h"

namespace {

using namespace midi_fixtures;
using platform::RecordingMidiOut;

// ---- Parsing ----

TEST(ParseMidiFile, RefusesBadHeadersAndTrackIds) {
  const Bytes good = OneTrackFile(Track().At(0, {0x90, 60, 100}).End());
  // In `good`, offsets 0–3 hold "MThd", 7 the low byte of the header length, 11 the low byte of
  // the track count and 14–17 "MTrk", so with(11, 2) claims two tracks where only one is stored.
  auto with = [&](size_t at, uint8_t value) {
    Bytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  const std::vector<Bytes> cases = {
      with(0, 'X'),                                  // not "MThd"
      with(7, 7),                                    // header length 7
      with(14, 'X'),                                 // not "MTrk"
      Bytes(good.begin(), good.begin() + 12),        // header cut short
      Bytes(good.begin(), good.end() - 1),           // track longer than the file
      with(11, 2),                                   // a second track that is not there
      MidiFile(0, 96, {Bytes{}}),                    // a track without its first delta time
      MidiFile(0, 96, {Bytes{0x81, 0x80, 0x80, 0x80, 0x80, 0x00}}),  // a delta beyond 32 bits
  };
  // A header or chunk fault must throw EInvalidMidiFile; returning a song counts as a failure.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    try {
      ParseMidiFile(cases[i]);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidMidiFile& error) {
      EXPECT_STREQ(error.what(), "Invalid MIDI File");
    }
  }
}

TEST(ParseMidiFile, ReadsRunningStatusOneByteMessagesAndTempo) {
  const TMidiSong song = ParseMidiFile(OneTrackFile(Track()
                                                        .Tempo(0, 400000)
                                                        .At(0, {0xC1, 5})        // program change: one data byte
                                                        .At(10, {0x91, 60, 100})
                                                        .At(10, {62, 90})        // running status
                                                        .At(5, {0xD1, 40})       // channel pressure: one data byte
                                                        .At(5, {0xE1, 0, 64})
                                                        .End(20)));
  // Ticks run 0, 0, 10, 20, 25, 30 and 50, so the end of track sets SongLength to 50.
  ASSERT_EQ(song.Events.size(), 7u);
  EXPECT_EQ(song.Division, 96u);
  EXPECT_EQ(song.Events[0].Tempo, 400000u);
  // Short messages pack the status in the low byte and the data bytes above it: 0xC1 and 5 give
  // 0x05C1, and 0x91, 60, 100 give 0x643C91.
  EXPECT_EQ(song.Events[1].ShortMessage, 0x05C1u);
  EXPECT_EQ(song.Events[2].ShortMessage, 0x643C91u);
  EXPECT_EQ(song.Events[3].ShortMessage, 0x5A3E91u);
  EXPECT_EQ(song.Events[3].Tick, 20u);
  EXPECT_EQ(song.Events[4].ShortMessage, 0x28D1u);
  EXPECT_EQ(song.Events[5].ShortMessage, 0x4000E1u);
  // The end-of-track meta keeps its two type bytes but not its zero length.
  EXPECT_EQ(song.Events[6].Data, (Bytes{0xFF, 0x2F}));
  EXPECT_EQ(song.SongLength, 50u);
  EXPECT_EQ(InitialTempo(song), 400000u);
}

TEST(ParseMidiFile, MergesTracksByTickWithTheLowerTrackFirstOnATie) {
  // Track 0 holds the tempo at 0, a note at 96 and its end at 96; track 1 has notes at 48 and 96
  // and ends at 96.
  const Bytes file = MidiFile(1, 96, {Track().Tempo(0, 500000).At(96, {0x90, 1, 1}).End().Raw(),
                                      Track().At(48, {0x91, 2, 1}).At(48, {0x91, 3, 1}).End().Raw()});
  const TMidiSong song = ParseMidiFile(file);
  std::vector<std::pair<uint32_t, uint32_t>> order;
  // Non-short events read as 0 here and the mask keeps status and first data byte; at tick 96 all
  // of track 0's events come before track 1's.
  for (const auto& e : song.Events) order.emplace_back(e.Tick, e.ShortMessage & 0xFFFF);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0, 0}, {48, 0x0291}, {96, 0x0190}, {96, 0}, {96, 0x0391}, {96, 0}};
  EXPECT_EQ(order, expected);
}

TEST(ParseMidiFile, LoopMarkerPointsAtTheFirstEventOfItsTick) {
  // The other track's note at tick 1920 comes before the marker in the list.
  const Bytes file = MidiFile(1, 96, {Track().At(1920, {0x90, 60, 100}).End(100).Raw(),
                                      Track().At(1920, {0xB0, 111, 0}).End().Raw()});
  const TMidiSong song = ParseMidiFile(file);
  // Controller 111 with value 0 marks the loop at tick 1920; index 0 is track 0's note at that
  // tick, so a loop replays it, and 2020 is track 0's end at 1920 + 100.
  EXPECT_EQ(song.LoopTick, 1920u);
  EXPECT_EQ(song.LoopIndex, 0u);
  EXPECT_EQ(song.SongLength, 2020u);
}

TEST(ParseMidiFile, KeepsSystemExclusiveMessagesAfterTheResetMessage) {
  const TMidiSong song =
      ParseMidiFile(OneTrackFile(Track().At(0, {0xF0, 0x03, 0x41, 0x10, 0xF7}).At(0, {0xF7, 0x01, 0x42}).End()));
  ASSERT_EQ(song.SysExList.size(), 2u);
  // Index 0 holds the universal reset; the file's message follows with its 0xF0 restored and its
  // length number dropped, and the event refers to it as index 1.
  EXPECT_EQ(song.SysExList[0].Data, (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  EXPECT_EQ(song.SysExList[1].Data, (Bytes{0xF0, 0x41, 0x10, 0xF7}));
  EXPECT_EQ(song.Events[0].SysExIndex, 1u);
  EXPECT_TRUE(song.Events[0].IsSysEx());
  EXPECT_FALSE(song.Events[1].IsSysEx());  // an escape carries no message of its own
}

// Unlike the header faults these do not throw: the parse yields a song with no events and no
// exclusive messages.
TEST(ParseMidiFile, FaultsInsideTheEventsLeaveTheSongEmpty) {
  Track many;
  // kMaxEvents + 1 notes and no end, one over the limit.
  for (size_t i = 0; i <= TMidiSong::kMaxEvents; ++i) many.At(0, {0x90, 60, 0});
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"data byte without running status", OneTrackFile(Track().At(0, {60, 100}))},
      {"tempo of two bytes", OneTrackFile(Track().At(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}))},
      {"note cut short", OneTrackFile(Track().At(0, {0x90, 60}))},
      {"meta longer than the track", OneTrackFile(Track().At(0, {0xFF, 0x01, 0x7F, 'a'}))},
      {"exclusive longer than the track", OneTrackFile(Track().At(0, {0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0xF7}))},
      {"delta cut short", OneTrackFile(Track().At(0, {0x90, 60, 1}).At(0, {0x80}))},
      {"no events at all", MidiFile(0, 96, {Bytes{0x00}})},
      {"no tracks at all", MidiFile(0, 96, {})},
      {"too many events", OneTrackFile(many)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const TMidiSong song = ParseMidiFile(bytes);
    EXPECT_TRUE(song.Events.empty());
    EXPECT_TRUE(song.SysExList.empty());
  }
}

TEST(ParseMidiFile, TheEventLimitItselfIsAccepted) {
  Track many;
  // kMaxEvents − 1 notes plus the end of track make exactly kMaxEvents.
  for (size_t i = 0; i + 1 < TMidiSong::kMaxEvents; ++i) many.At(1, {0x90, 60, 0});
  EXPECT_EQ(ParseMidiFile(OneTrackFile(many.End())).Events.size(), TMidiSong::kMaxEvents);
}

TEST(ScaleTempo, RoundsToAQuotientAndDivisor) {
  struct Case {
    uint32_t tempo, percent, value, quotient, divisor;
  };
  // In each case Value equals Quotient × Divisor: 500000 × 100 / 33 is about 1515151.5, kept as
  // 60606 × 25 = 1515150, and 50 at 10000 percent falls to 0.
  const Case cases[] = {
      {500000, 100, 500000, 62500, 8},
      {500000, 33, 1515150, 60606, 25},
      {500000, 1, 49999872, 48828, 1024},
      {16777215, 1, 1677721600 - 1024, 1638399, 1024},  // the quotient keeps all its bits
      {50, 10000, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const TScaledTempo scaled = ScaleTempo(c.tempo, c.percent);
    EXPECT_EQ(scaled.Value, c.value);
    EXPECT_EQ(scaled.Quotient, c.quotient);
    EXPECT_EQ(scaled.Divisor, c.divisor);
  }
}

TEST(ParseMidiFile, SmpteDivisionsCountTicksPerSecondAtAFixedTempo) {
  struct Case {
    uint16_t division;
    uint32_t ticks, tempo;
  };
  // The high byte is minus the frames per second, the low byte the ticks per frame;
  // 29 stands for 30 frames slowed by 1000 / 1001.
  const Case cases[] = {{0xE828, 24 * 40, 1000000}, {0xE728, 25 * 40, 1000000}, {0xE350, 30 * 80, 1001000},
                        {0xE204, 30 * 4, 1000000},  {0x0060, 96, 0}};
  // For 0xE828, 0xE8 is −24 in two's complement and 0x28 is 40, so 24 × 40 = 960 ticks a second,
  // timed as 1000000 us per 960 ticks; 0x0060 is 96 ticks a quarter with no fixed tempo.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.division);
    const TMidiSong song = ParseMidiFile(OneTrackFile(Track().Tempo(0, 250000).At(0, {0x90, 60, 1}).End(), c.division));
    EXPECT_EQ(song.Division, c.ticks);
    EXPECT_EQ(song.FixedTempo, c.tempo);
    EXPECT_EQ(InitialTempo(song), c.tempo ? c.tempo : 250000u) << "tempo events do not time SMPTE songs";
  }
}

TEST(PlayStartTick, StartsHalfABeatBeforeTheFirstNote) {
  // Half a beat is 48 ticks at division 96: the note at 480 gives 432, the note at 10 cannot start
  // below 0, and a song without notes starts at 0.
  EXPECT_EQ(PlayStartTick(ParseMidiFile(OneTrackFile(Track().At(0, {0xC0, 1}).At(480, {0x90, 60, 1}).End()))), 432u);
  EXPECT_EQ(PlayStartTick(ParseMidiFile(OneTrackFile(Track().At(10, {0x90, 60, 1}).End()))), 0u);
  EXPECT_EQ(PlayStartTick(ParseMidiFile(OneTrackFile(Track().At(0, {0xC0, 1}).End(500)))), 0u);
}

TEST(ScaledChannelMessage, ScalesVolumeAndMovesPan) {
  struct Case {
    uint32_t message, volume, fade, balance, sent;
  };
  // Controller 7 is scaled by volume and fade, 100 × 50 / 100 = 50 (0x32) and 100 × 33 / 100 = 33
  // (0x21); controller 10 goes to 0 at balance 0 and to 127 at balance 100.
  const Case cases[] = {
      {0x6407B0, 50, 100, 50, 0x3207B0},   // volume 100 at half volume
      {0x6407B0, 100, 33, 50, 0x2107B0},   // and at fade level 33
      {0x400AB1, 100, 100, 0, 0x000AB1},   // pan 64 at balance 0
      {0x400AB1, 100, 100, 100, 0x7F0AB1}, // and at balance 100
      {0x643C90, 0, 0, 0, 0x643C90},       // other messages pass unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(ScaledChannelMessage(c.message, c.volume, c.fade, c.balance), c.sent);
}

// ---- Playing on a simulated clock ----

constexpr uint32_t kControlChange = 0xB0;

class MidiPlayerTest : public testing::Test {
 protected:
  // The simulated clock also serves as the timers, so sleeping on it runs the player's periodic
  // callback.
  MidiPlayerTest() : player_(std::make_unique<TMidiPlayer>(TMidiPlatform{out_, clock_, clock_, mainThread_})) {}

  void Load(const Bytes& file) {
    // Loading sends controller resets; Take drops them so tests see only what follows.
    player_->LoadFromBytes(file, "song.mid");
    out_.Take();
  }
  // Starts the song and lets its start-up steps run.
  void PlayPastStartUp() {
    player_->Play();
    // Start-up runs to 140 ms, and its messages are dropped rather than kept in recorded_.
    clock_.Sleep(140);
    out_.Take();
  }
  // Picks short messages whose status high nibble matches and, when a controller is given, whose
  // first data byte equals it.
  std::vector<RecordingMidiOut::Message> Short(uint32_t statusHighNibble, int controller = -1) {
    std::vector<RecordingMidiOut::Message> found;
    for (auto& m : recorded_) {
      if (m.kind == RecordingMidiOut::Kind::Short && (m.bytes[0] & 0xF0) == statusHighNibble &&
          (controller < 0 || m.bytes[1] == controller)) {
        found.push_back(m);
      }
    }
    return found;
  }
  // Sleeping lets due timer callbacks run, and every message sent meanwhile is appended to
  // recorded_.
  void Run(uint32_t ms) {
    clock_.Sleep(ms);
    auto more = out_.Take();
    recorded_.insert(recorded_.end(), more.begin(), more.end());
  }

  platform::SimulatedClock clock_;
  RecordingMidiOut out_{clock_};
  platform::MainThreadQueue mainThread_;
  // Declared after the members it refers to, so it is destroyed first and its closing reset
  // reaches a live out_.
  std::unique_ptr<TMidiPlayer> player_;
  std::vector<RecordingMidiOut::Message> recorded_;
};

TEST_F(MidiPlayerTest, OpensTheOutputAndClosesItWithAReset) {
  EXPECT_TRUE(out_.IsOpen());
  player_.reset();
  EXPECT_FALSE(out_.IsOpen());
  const auto recorded = out_.Take();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.back().kind, RecordingMidiOut::Kind::Reset);
}

TEST(MidiPlayer, ReportsTheOutputsErrorText) {
  platform::SimulatedClock clock;
  RecordingMidiOut out(clock);
  platform::MainThreadQueue queue;
  // Open fails with code 2, so the constructor throws EMidiError carrying the output's own text
  // for that code; kMidiNoMemory becomes std::bad_alloc instead.
  out.FailOpenWith(2);
  EXPECT_THROW(
      {
        try {
          TMidiPlayer player({out, clock, clock, queue});
        } catch (const EMidiError& e) {
          EXPECT_EQ(std::string(e.what()), out.ErrorText(2));
          throw;
        }
      },
      EMidiError);
  out.FailOpenWith(platform::kMidiNoMemory);
  EXPECT_THROW(TMidiPlayer({out, clock, clock, queue}), std::bad_alloc);
}

TEST_F(MidiPlayerTest, LoadingResetsControllersAndStartUpPreparesTheSynthesiser) {
  // Loaded directly rather than through Load, so the controller resets sent while loading stay in
  // the output and Run collects them.
  player_->LoadFromBytes(OneTrackFile(Track().At(0, {0x90, 60, 100}).End(96)), "song.mid");
  EXPECT_EQ(player_->FileName(), "song.mid");
  player_->Play();
  Run(200);
  // Load: controller 121 on all channels; 50 ms: the reset; 100, 120, 130 ms: pitch-bend
  // range, volumes, pans; after 140 ms the song.
  struct Group {
    uint32_t time;
    size_t count;
    Bytes first;
  };
  const Group groups[] = {
      {0, 16, {0xB0, 121, 0}},
      {50, 1, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
      {100, 64, {0xB0, 101, 0}},
      {120, 16, {0xB0, 7, 100}},
      {130, 16, {0xB0, 10, 64}},
      {141, 1, {0x90, 60, 100}},
  };
  // Walks the recording group by group, checking each group's first message and that all its
  // messages share one time; index 19 is the third message of the 64-message group, channel 0's
  // data entry of 2.
  size_t at = 0;
  for (const Group& g : groups) {
    SCOPED_TRACE(g.time);
    ASSERT_LE(at + g.count, recorded_.size());
    EXPECT_EQ(recorded_[at].bytes, g.first);
    for (size_t i = at; i < at + g.count; ++i) EXPECT_EQ(recorded_[i].time, g.time);
    at += g.count;
  }
  EXPECT_EQ(recorded_[19].bytes, (Bytes{0xB0, 6, 2}));
  EXPECT_EQ(at, recorded_.size());
}

TEST_F(MidiPlayerTest, AdvancesTicksFromTheTempoWithoutLosingRemainders) {
  // 96 ticks a quarter at 500000 us: 0.192 ticks a millisecond. Play starts at tick
  // 432, so the note at 480 is 48 ticks (250 ms) after the song starts moving.
  Load(OneTrackFile(Track().At(480, {0x90, 60, 100}).End(96)));
  PlayPastStartUp();
  // At 249 ms only 47.808 of the 48 ticks have passed; the fraction is kept, so the 250th ms
  // completes tick 480.
  Run(249);
  EXPECT_TRUE(Short(0x90).empty());
  Run(1);
  ASSERT_EQ(Short(0x90).size(), 1u);
  EXPECT_EQ(player_->Position(), 480u);
}

TEST_F(MidiPlayerTest, SongTempoChangesArriveThroughTheMainThread) {
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).Tempo(0, 500000).Tempo(10, 250000).End(1000)));
  PlayPastStartUp();
  Run(100);  // 19 ticks: the second tempo event is due but waits for the main thread
  EXPECT_EQ(player_->Position(), 19u);
  // Still the old tempo: 200 ms give 38.4 ticks.
  Run(100);
  EXPECT_EQ(player_->Position(), 38u);
  // The new tempo takes effect only here; the 0.4 tick left over counts as 0.8 at double speed, so
  // the next 100 ms give 38.4 + 0.8 = 39.2, which is 39 whole ticks.
  mainThread_.RunPending();
  Run(100);
  EXPECT_EQ(player_->Position(), 38u + 38u + 1u);  // twice as fast, remainder carried
}

TEST_F(MidiPlayerTest, SmpteSongsKeepTheirRateWhateverTheirTempoEvents) {
  // 25 frames of 40 ticks: a tick a millisecond. The tempo event would make a song in
  // quarter notes four times faster.
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).Tempo(0, 125000).At(2000, {0x90, 62, 1}).End(10), 0xE728));
  PlayPastStartUp();
  Run(1000);
  // Gives the tempo event its chance to apply; the second note still waits for 2000 ms.
  mainThread_.RunPending();
  Run(999);
  EXPECT_EQ(Short(0x90).size(), 1u);
  Run(1);
  ASSERT_EQ(Short(0x90).size(), 2u);
  EXPECT_EQ(Short(0x90)[1].bytes[1], 62);
  EXPECT_EQ(player_->Position(), 2000u);
}

TEST_F(MidiPlayerTest, DropFrameSmpteSongsRunAThousandthSlow) {
  // 29.97 frames of 100 ticks: 3000 ticks take 1001 ms.
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).At(3000, {0x90, 62, 1}).End(10), 0xE364));
  PlayPastStartUp();
  // 0xE3 is −29, read as 30 frames slowed, and 0x64 is 100 ticks a frame; at 1000 ms tick 3000 is
  // not yet reached, and the 1001st ms brings it.
  Run(1000);
  EXPECT_EQ(Short(0x90).size(), 1u);
  Run(1);
  EXPECT_EQ(Short(0x90).size(), 2u);
}

TEST_F(MidiPlayerTest, TempoFactorAppliesThroughTheMainThread) {
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).End(10000)));
  PlayPastStartUp();
  // 200 percent doubles 0.192 ticks a millisecond once RunPending applies it, so 500 ms give 192
  // ticks.
  player_->SetTempo(200);
  mainThread_.RunPending();
  Run(500);
  EXPECT_EQ(player_->Position(), 192u);
}

TEST_F(MidiPlayerTest, ZeroTemposAreIgnored) {
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).Tempo(0, 0).End(100000)));
  PlayPastStartUp();
  Run(1);
  mainThread_.RunPending();  // tempo 0 would stop time
  Run(499);
  // Still the default 500000 us: 1 + 499 ms at 0.192 ticks a millisecond give 96.
  EXPECT_EQ(player_->Position(), 96u);
}

TEST_F(MidiPlayerTest, ATempoThatScalesToZeroIsIgnored) {
  // 50 us a quarter at 96 ticks: 1920 ticks a millisecond; at 10000 % it scales to 0.
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).Tempo(0, 50).End(100000000)));
  PlayPastStartUp();
  // The factor also waits for the main thread; once applied, ScaleTempo(50, 10000) yields 0, which
  // is not taken, so all 20 ms run at 1920 ticks.
  player_->SetTempo(10000);
  Run(10);
  mainThread_.RunPending();
  Run(10);
  EXPECT_EQ(player_->Position(), 20u * 1920u);
}

TEST_F(MidiPlayerTest, VolumeAndBalanceScaleWhatIsSent) {
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).At(96, {0xB2, 7, 100}).At(0, {0xB2, 10, 64}).End(96)));
  player_->Play();
  // Set before start-up ends, so the start-up volumes and pans are already scaled: channel 2 gets
  // 50 and 0.
  player_->SetVolume(50);
  player_->SetBalance(0);
  Run(140);
  EXPECT_EQ(Short(kControlChange, 7).at(2).bytes, (Bytes{0xB2, 7, 50}));
  EXPECT_EQ(Short(kControlChange, 10).at(2).bytes, (Bytes{0xB2, 10, 0}));
  recorded_.clear();
  // The song's own controllers at tick 96 pass through the same scaling.
  Run(500);
  EXPECT_EQ(Short(kControlChange, 7).at(0).bytes, (Bytes{0xB2, 7, 50}));
  EXPECT_EQ(Short(kControlChange, 10).at(0).bytes, (Bytes{0xB2, 10, 0}));
  recorded_.clear();
  // A balance change resends the pan on all 16 channels at once; channel 2's pan of 64 moves to
  // 127.
  player_->SetBalance(100);
  Run(0);
  ASSERT_EQ(Short(kControlChange, 10).size(), 16u);
  EXPECT_EQ(Short(kControlChange, 10).at(2).bytes, (Bytes{0xB2, 10, 127}));
}

TEST_F(MidiPlayerTest, FadeOutOfZeroSilencesAtOnce) {
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).End(10000)));
  PlayPastStartUp();
  // A fade of 0 ms sends volume 0 on every channel without waiting for a timer step.
  player_->FadeOut(0);
  Run(0);
  ASSERT_EQ(Short(kControlChange, 7).size(), 16u);
  for (const auto& m : Short(kControlChange, 7)) EXPECT_EQ(m.bytes[2], 0);
}

TEST_F(MidiPlayerTest, FadeInReachesFullVolumeStepByStep) {
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).End(10000)));
  PlayPastStartUp();
  player_->FadeIn(2000);
  Run(2500);
  // Channel 0's volume must start at 0, rise in steps at least 100 ms apart without ever falling,
  // and reach 100 within 100 ms after the fade's end.
  std::vector<std::pair<uint32_t, int>> channel0;
  for (const auto& m : Short(kControlChange, 7)) {
    if ((m.bytes[0] & 0x0F) == 0) channel0.emplace_back(m.time, m.bytes[2]);
  }
  ASSERT_GE(channel0.size(), 2u);
  EXPECT_EQ(channel0.front().second, 0);
  EXPECT_EQ(channel0.back().second, 100);
  EXPECT_LE(channel0.back().first, 140u + 2000u + 100u);
  for (size_t i = 1; i < channel0.size(); ++i) {
    EXPECT_GE(channel0[i].first - channel0[i - 1].first, 100u);
    EXPECT_GE(channel0[i].second, channel0[i - 1].second);
  }
}

TEST_F(MidiPlayerTest, WithoutAMarkerTheSongRestartsAtItsFirstEvent) {
  // The song ends at tick 48 + 96 = 144, which is 750 ms at 0.192 ticks a millisecond, so within
  // 1000 ms it ends and the program change at tick 0 is sent again.
  Load(OneTrackFile(Track().At(0, {0xC0, 7}).At(48, {0x90, 60, 1}).End(96)));
  PlayPastStartUp();
  EXPECT_FALSE(player_->ReachedEnd());
  Run(1000);
  EXPECT_TRUE(player_->ReachedEnd());
  EXPECT_TRUE(player_->Playing());
  EXPECT_GE(Short(0xC0).size(), 2u);
}

TEST_F(MidiPlayerTest, AMarkerMakesTheSongResumeThere) {
  Load(MidiFile(1, 96, {Track().At(0, {0x90, 1, 1}).At(1920, {0x90, 2, 1}).End(96).Raw(),
                        Track().At(1920, {0xB0, 111, 0}).End().Raw()}));
  PlayPastStartUp();
  Run(12000);  // 2016 ticks a pass from the start, 96 a loop after that
  EXPECT_TRUE(player_->ReachedEnd());
  EXPECT_EQ(Short(0x90).front().bytes[1], 1);
  // The note at tick 0 lies before the marker, so only the first pass sends it, while note 2
  // repeats on every loop.
  size_t firstNotes = 0;
  for (const auto& m : Short(0x90)) firstNotes += m.bytes[1] == 1;
  EXPECT_EQ(firstNotes, 1u);
  EXPECT_GT(Short(0x90).size(), 3u);
}

TEST_F(MidiPlayerTest, SongsThatCannotLoopStayAtTheirEnd) {
  // The first case has no end of track, so its marker is the final event; the second puts the note
  // and the end at tick 500, which leaves a loop of no length.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"marker on the last event", OneTrackFile(Track().At(0, {0x90, 1, 1}).At(96, {0xB0, 111, 0}))},
      {"every event at one tick", OneTrackFile(Track().At(500, {0x90, 1, 1}).End())},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Load(bytes);
    PlayPastStartUp();
    // The same fixture plays each case, so clearing drops the previous case's messages.
    recorded_.clear();
    Run(2000);
    EXPECT_TRUE(player_->ReachedEnd());
    EXPECT_TRUE(player_->Playing());
    EXPECT_EQ(Short(0x90).size(), 1u);
  }
}

TEST_F(MidiPlayerTest, StopSilencesEveryChannel) {
  Load(OneTrackFile(Track().At(0, {0x90, 60, 1}).End(1000)));
  PlayPastStartUp();
  player_->Stop();
  Run(0);
  EXPECT_FALSE(player_->Playing());
  // 16 channels × 2 controllers, 64 and 123 with value 0, running from B0 64 0 to BF 123 0;
  // nothing more is sent afterwards.
  ASSERT_EQ(recorded_.size(), 32u);
  EXPECT_EQ(recorded_[0].bytes, (Bytes{0xB0, 64, 0}));
  EXPECT_EQ(recorded_[31].bytes, (Bytes{0xBF, 123, 0}));
  Run(1000);
  EXPECT_EQ(recorded_.size(), 32u);
}

TEST_F(MidiPlayerTest, ABrokenSongLoadsEmptyAndDoesNotPlay) {
  // A data byte with no running status leaves the song empty, so Play sends nothing, not even the
  // start-up steps.
  Load(OneTrackFile(Track().At(0, {60, 100})));
  player_->Play();
  Run(1000);
  EXPECT_FALSE(player_->Playing());
  EXPECT_TRUE(recorded_.empty());
}

TEST_F(MidiPlayerTest, AFileThatCannotBeReadLeavesNoSong) {
  const std::string path = testing::TempDir() + "/midi_play_test.mid";
  {
    std::ofstream file(path, std::ios::binary);
    const Bytes bytes = OneTrackFile(Track().At(0, {0x90, 60, 1}).End(96));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  player_->LoadFromFile(path);
  EXPECT_EQ(player_->FileName(), path);
  // The failed load throws and also clears the earlier song: the name is empty and Play does
  // nothing.
  EXPECT_THROW(player_->LoadFromFile(path + ".missing"), EGameError);
  EXPECT_EQ(player_->FileName(), "");
  player_->Play();
  EXPECT_FALSE(player_->Playing());
}

TEST_F(MidiPlayerTest, SystemExclusiveMessagesHoldBackTheEventsAfterThem) {
  Load(OneTrackFile(Track().At(0, {0xF0, 0x03, 0x41, 0x10, 0xF7}).At(0, {0x90, 60, 1}).End(96)));
  PlayPastStartUp();
  // The exclusive message goes out one millisecond before the note at the same tick, without its
  // length byte.
  Run(1);
  ASSERT_EQ(recorded_.size(), 1u);
  EXPECT_EQ(recorded_[0].bytes, (Bytes{0xF0, 0x41, 0x10, 0xF7}));
  Run(1);
  EXPECT_EQ(recorded_.back().bytes, (Bytes{0x90, 60, 1}));
}

// ---- The timer sleeps while no song plays ----

// Timers whose handle tells whether it is held.
class HoldNotingTimers final : public platform::Timers {
 public:
  // Writes each Hold into the timers' `held`, so the test sees the latest state.
  class Handle final : public platform::TimerHandle {
   public:
    explicit Handle(bool& held) : held_(held) {}
    void Hold(bool held) override { held_ = held; }

   private:
    bool& held_;
  };
  // The callback is never called; only the handle matters here.
  std::unique_ptr<platform::TimerHandle> StartPeriodic(uint32_t, std::function<void()>) override {
    return std::make_unique<Handle>(held);
  }
  bool held = false;
};

TEST(MidiPlayerTimer, IsHeldExceptWhileASongPlays) {
  platform::SimulatedClock clock;
  platform::RecordingMidiOut out(clock);
  platform::MainThreadQueue queue;
  HoldNotingTimers timers;
  TMidiPlayer player({out, clock, timers, queue});
  // Held from construction and through loading; only Play releases it, and Stop or loading another
  // song holds it again.
  EXPECT_TRUE(timers.held);
  player.LoadFromBytes(OneTrackFile(Track().At(0, {0x90, 60, 1}).End(96)), "song.mid");
  EXPECT_TRUE(timers.held);
  player.Play();
  EXPECT_FALSE(timers.held);
  player.Stop();
  EXPECT_TRUE(timers.held);
  player.Play();
  player.LoadFromBytes(OneTrackFile(Track().At(0, {0x90, 62, 1}).End(96)), "other.mid");  // a new song stops the old
  EXPECT_TRUE(timers.held);
}

// ---- The hand-off between the timer thread and the main thread ----

// Notes on which thread system-exclusive messages are sent.
class ThreadNotingOut final : public platform::MidiOut {
 public:
  int Open() override { return platform::kMidiNoError; }
  void ShortMessage(uint32_t) override {}
  void SystemExclusive(std::span<const uint8_t>) override {
    // Records the thread of the latest exclusive message; the count is atomic because the test
    // reads it while another thread may be sending.
    exclusiveThread = std::this_thread::get_id();
    exclusiveCount.fetch_add(1);
  }
  void Reset() override {}
  void Close() override {}
  std::string ErrorText(int) override { return {}; }

  std::thread::id exclusiveThread;
  std::atomic<int> exclusiveCount{0};
};

TEST(MidiPlayerThreads, TheTimerThreadHandsExclusiveMessagesToTheMainThread) {
  auto clock = platform::MakeSystemClock();
  auto timers = platform::MakeThreadTimers();
  platform::MainThreadQueue queue;
  ThreadNotingOut out;
  TMidiPlayer player({out, *clock, *timers, queue});
  player.LoadFromBytes(OneTrackFile(Track().At(0, {0xF0, 0x01, 0xF7}).At(0, {0x90, 60, 1}).End(96)), "song.mid");
  player.Play();
  // Pumps the queue from this thread until both exclusive messages arrive or 20 s pass.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (out.exclusiveCount.load() < 2 && std::chrono::steady_clock::now() < deadline) {
    queue.RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(out.exclusiveCount.load(), 2);  // the reset, then the song's own
  // The last exclusive message was sent on the pumping test thread, not on the timer thread.
  EXPECT_EQ(out.exclusiveThread, std::this_thread::get_id());
}

TEST(MidiPlayerThreads, DestroyingThePlayerReleasesAWaitingTimerThread) {
  auto clock = platform::MakeSystemClock();
  auto timers = platform::MakeThreadTimers();
  platform::MainThreadQueue queue;
  ThreadNotingOut out;
  {
    // The player lives only in this scope, and leaving it while the timer thread waits must not
    // block.
    TMidiPlayer player({out, *clock, *timers, queue});
    player.LoadFromBytes(OneTrackFile(Track().At(0, {0x90, 60, 1}).End(96)), "song.mid");
    player.Play();
    // Nobody pumps: the timer thread asks for the reset and waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  queue.RunPending();  // the request left behind must not reach the destroyed player
  // Neither the start-up reset nor anything later reaches the output.
  EXPECT_EQ(out.exclusiveCount.load(), 0);
}

}  // namespace
