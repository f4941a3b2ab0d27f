#pragma once
// The MIDI sequencer behind the game's background music. A Standard MIDI File is
// turned into one time-ordered event list when it is loaded; a 1 ms timer then moves
// a tick position on and sends the events that are due. The song may carry a loop
// point (controller 111); volume, balance, tempo factor and fades act on what is sent.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace platform {
class Clock;
class MainThreadQueue;
class MidiOut;
class TimerHandle;
class Timers;
}  // namespace platform

inline constexpr char kInvalidMidiFileMessage[] = "Invalid MIDI File";

class EInvalidMidiFile : public EGameError {
 public:
  EInvalidMidiFile() : EGameError(kInvalidMidiFileMessage) {}
};

// The MIDI output could not be opened; the message is the output's own text.
class EMidiError : public EGameError {
 public:
  using EGameError::EGameError;
};

// One event of the merged list. Channel messages carry ShortMessage (status in bits
// 0-7, data bytes in bits 8-15 and 16-23); meta and system-exclusive events carry
// Data as the file stores them behind their status byte (meta: 0xFF, type, data).
struct TMidiEvent {
  uint32_t Tick = 0;
  uint32_t ShortMessage = 0;
  uint32_t Tempo = 0;       // microseconds per quarter note, for a tempo event
  uint32_t SysExIndex = 0;  // into the song's SysExList, for a system-exclusive event
  std::vector<uint8_t> Data;

  bool IsChannelMessage() const { return ShortMessage != 0; }
  bool IsTempo() const { return Data.size() >= 2 && Data[0] == 0xFF && Data[1] == 0x51; }
  bool IsSysEx() const { return !IsChannelMessage() && !Data.empty() && Data[0] == 0xF0; }
  bool IsNoteOn() const { return (ShortMessage & 0xF0) == 0x90; }
  // Controller 111 marks where the song resumes after its end.
  bool IsLoopMarker() const { return (ShortMessage & 0xF0) == 0xB0 && ((ShortMessage >> 8) & 0xFF) == 111; }
};

// A system-exclusive message ready for the output, from its 0xF0 on.
struct TMidiSysEx {
  std::vector<uint8_t> Data;
};

// What a file holds once its tracks are merged.
struct TMidiSong {
  static constexpr size_t kMaxEvents = 100000;

  // Ticks per quarter note; in SMPTE time, ticks per second (frames per second times
  // ticks per frame, with 30 for the 29.97 drop-frame rate).
  uint32_t Division = 0;
  // SMPTE time: the fixed length of Division ticks in microseconds (1000000, or
  // 1001000 at 29.97 frames per second); tempo events then change nothing. 0 for
  // songs timed in quarter notes.
  uint32_t FixedTempo = 0;
  std::vector<TMidiEvent> Events;
  // Entry 0 is General MIDI System On; the file's own messages follow in list order.
  std::vector<TMidiSysEx> SysExList;
  uint32_t SongLength = 0;  // tick of the last event
  uint32_t LoopTick = 0;
  uint32_t LoopIndex = 0;
};

// Raises "Invalid MIDI File" for a bad header or track id or a file cut short within
// them. A fault inside the tracks' events (missing running status, a tempo event not
// 3 bytes long, an event cut short, more than kMaxEvents events, none at all) leaves
// the song without events or system-exclusive messages, and is not reported.
TMidiSong ParseMidiFile(std::span<const uint8_t> bytes);

// The tempo a song starts with: its first tempo event's, else 500000 (120 beats a
// minute); a song in SMPTE time keeps its fixed tempo throughout.
uint32_t InitialTempo(const TMidiSong& song);
// Whether the song's tempo events change its speed (not in SMPTE time).
inline bool FollowsTempoEvents(const TMidiSong& song) { return song.FixedTempo == 0; }
// Where playback starts: half a beat before the first note-on, loop marker or
// system-exclusive message, so a song with a long silent lead-in starts at once.
uint32_t PlayStartTick(const TMidiSong& song);

// The tempo after the tempo factor, rounded to a product of a 16-bit quotient and a
// divisor of at most 128 (or 1024 when none fits): the sequencer's timing uses it.
struct TScaledTempo {
  uint32_t Value = 0;
  uint32_t Quotient = 0;
  uint32_t Divisor = 1;
};
TScaledTempo ScaleTempo(uint32_t tempoMicros, uint32_t tempoPercent);

// A channel message as the sequencer sends it: volume (controller 7) scaled by the
// master volume and fade level, pan (controller 10) moved by the balance.
uint32_t ScaledChannelMessage(uint32_t message, uint32_t volume, uint32_t fadeLevel, uint32_t balance);

// The services the sequencer runs on. All must outlive the player.
struct TMidiPlatform {
  platform::MidiOut& out;
  platform::Clock& clock;
  platform::Timers& timers;
  // Runs the timer's system-exclusive sends and tempo changes on the owning thread.
  platform::MainThreadQueue& mainThread;
  uint32_t timerPeriodMs = 1;
};

class TMidiMessageSink;

class TMidiPlayer {
 public:
  // Opens the output (EMidiError with its text, std::bad_alloc for out of memory) and
  // starts the timer, which runs until destruction; it is held (asleep on a timer thread)
  // while no song plays.
  explicit TMidiPlayer(const TMidiPlatform& platform);
  ~TMidiPlayer();
  TMidiPlayer(const TMidiPlayer&) = delete;
  TMidiPlayer& operator=(const TMidiPlayer&) = delete;

  // Stops, then parses the file (see ParseMidiFile); a missing file is an EGameError.
  void LoadFromFile(const std::filesystem::path& fileName);
  void LoadFromBytes(std::span<const uint8_t> bytes, const std::string& fileName);
  // Starts the loaded song from its beginning with volume 100, balance 50 and tempo
  // 100 %: a caller sets those after Play.
  void Play();
  void Stop();
  void FadeIn(uint32_t milliseconds);
  void FadeOut(uint32_t milliseconds);
  void SetBalance(int balance);  // 0..100
  void SetVolume(int volume);    // 0..100
  void SetTempo(int percent);    // 1..10000

  bool Playing() const;
  // The song passed its end (looped or stopped there) since it was started.
  bool ReachedEnd() const;
  uint32_t Position() const;  // ticks
  std::string FileName() const;

 private:
  void ForgetSong();
  void Install(TMidiSong song, const std::string& fileName);
  void Tick();
  std::optional<uint32_t> TickLocked(uint32_t now);
  bool StartupHoldsSong(uint32_t now, std::optional<uint32_t>& exclusive);
  void Advance();
  std::optional<uint32_t> SendDueEvents();
  bool LoopHasLength() const;
  void StopLocked();
  void StartFade(uint32_t milliseconds, bool in);
  void ApplyTempoScaling();
  void UpdateFade(uint32_t now);
  void SendVolumes(uint32_t now);
  void SendPans(uint32_t now);
  void SendPitchBendRange(uint32_t now);
  void SendChannelMessage(uint32_t message);
  void SendToEachChannel(std::initializer_list<std::array<uint8_t, 2>> controllers);
  // Sink requests, on the owning thread.
  void SendSysEx(uint32_t index);
  void ChangeTempo(uint32_t tempoMicros);

  platform::MidiOut& device_;
  platform::Clock& clock_;
  mutable std::mutex mutex_;  // guards everything below against the timer thread

  std::string fileName_;
  TMidiSong song_;
  bool playing_ = false;
  bool reachedEnd_ = false;

  uint32_t timerPeriodMicros_;
  uint32_t tickNumerator_ = 0;
  uint32_t tempoMicros_ = 500000;
  TScaledTempo scaledTempo_;
  std::array<uint16_t, 16> channelVolume_{};
  std::array<uint16_t, 16> channelPan_{};
  uint32_t eventIndex_ = 0;
  uint32_t position_ = 0;
  uint32_t tickRemainder_ = 0;

  uint32_t balance_ = 50;
  uint32_t volume_ = 100;
  uint32_t tempoPercent_ = 100;
  bool fadingIn_ = false;
  bool fadingOut_ = false;
  uint32_t fadeMillis_ = 0;
  uint32_t fadeLevel_ = 100;
  uint32_t fadeStartLevel_ = 100;
  bool resetSent_ = false;
  bool resetDone_ = false;
  bool controllersSent_ = false;
  bool volumesSent_ = false;
  bool pansSent_ = false;
  uint32_t fadeStartTime_ = 0;
  uint32_t lastVolumeUpdate_ = 0;
  uint32_t startTime_ = 0;

  // The destructor closes the sink, releasing a timer step that waits on it, and only
  // then stops the timer: stopping it first would wait on that step forever.
  std::unique_ptr<TMidiMessageSink> messageSink_;
  std::unique_ptr<platform::TimerHandle> timerId_;
};
