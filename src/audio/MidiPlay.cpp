#include "audio/MidiPlay.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <limits>
#include <new>
#include <queue>
#include <thread>

#include "assets/Clamp.h"
#include "files/ByteReader.h"
#include "files/LcfStream.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/MidiOut.h"

namespace {

constexpr uint32_t kDefaultTempo = 500000;
constexpr int kChannelCount = 16;
constexpr uint8_t kGeneralMidiSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// ---- Reading the file ----

// Any read past the end of the file or of a track is "Invalid MIDI File".
[[noreturn]] void RaiseInvalidMidi(const char*) { throw EInvalidMidiFile(); }

TByteReader MidiBytes(std::span<const uint8_t> bytes) {
  return TByteReader(bytes, kInvalidMidiFileMessage, RaiseInvalidMidi);
}

bool TakeId(TByteReader& file, const char (&id)[5]) { return std::equal(id, id + 4, file.Bytes(4).begin()); }

// One track during the merge. Every read is checked against the track's own bytes.
class TMidiTrack {
 public:
  explicit TMidiTrack(std::span<const uint8_t> bytes) : bytes_(MidiBytes(bytes)) {}

  bool HasBytes() const { return !bytes_.AtEnd(); }
  uint32_t NextTick() const { return nextTick_; }

  uint8_t ReadByte() { return bytes_.U8(); }
  // Seven bits a byte, most significant first, while the top bit is set. Leading empty
  // groups are harmless; a value beyond 32 bits is refused rather than wrapped.
  uint32_t ReadNumber() {
    uint64_t value = 0;
    uint8_t byte;
    do {
      byte = ReadByte();
      value = value << 7 | (byte & 0x7F);
      if (value > std::numeric_limits<uint32_t>::max()) throw EInvalidMidiFile();
    } while (byte & 0x80);
    return static_cast<uint32_t>(value);
  }
  std::span<const uint8_t> ReadBytes(uint32_t count) { return bytes_.Bytes(count); }
  // Ticks beyond 32 bits would wrap and put the list out of order.
  void AddDelta() {
    const uint64_t tick = uint64_t{nextTick_} + ReadNumber();
    if (tick > std::numeric_limits<uint32_t>::max()) throw EInvalidMidiFile();
    nextTick_ = static_cast<uint32_t>(tick);
  }

  TMidiEvent ReadEvent();

 private:
  TMidiEvent ReadMetaOrExclusive(uint8_t status);

  TByteReader bytes_;
  uint8_t runningStatus_ = 0;
  uint32_t nextTick_ = 0;
};

TMidiEvent TMidiTrack::ReadMetaOrExclusive(uint8_t status) {
  TMidiEvent event;
  event.Tick = nextTick_;
  event.Data.push_back(status);
  const bool meta = status == 0xFF;
  if (meta) event.Data.push_back(ReadByte());
  auto body = ReadBytes(ReadNumber());
  event.Data.insert(event.Data.end(), body.begin(), body.end());
  if (event.IsTempo()) {
    if (body.size() != 3) throw EInvalidMidiFile();
    event.Tempo = uint32_t{body[0]} << 16 | uint32_t{body[1]} << 8 | body[2];
  }
  return event;
}

TMidiEvent TMidiTrack::ReadEvent() {
  const uint8_t first = ReadByte();
  if (first >= 0xF0) return ReadMetaOrExclusive(first);
  uint8_t data1 = first;
  if (first >= 0x80) {
    runningStatus_ = first;
    data1 = ReadByte();
  } else if (runningStatus_ == 0) {
    throw EInvalidMidiFile();
  }
  const uint8_t status = runningStatus_;
  const bool oneDataByte = status >= 0xC0 && status <= 0xDF;
  const uint8_t data2 = oneDataByte ? 0 : ReadByte();
  TMidiEvent event;
  event.Tick = nextTick_;
  event.ShortMessage = status | uint32_t{data1} << 8 | uint32_t{data2} << 16;
  return event;
}

void AppendEvent(TMidiSong& song, TMidiEvent event) {
  if (song.Events.size() >= TMidiSong::kMaxEvents) throw EInvalidMidiFile();
  if (event.IsLoopMarker()) {
    // The list is in tick order, so the first event at the marker's tick is found by
    // bisection; many markers at one tick cost no quadratic time.
    song.LoopTick = event.Tick;
    auto first = std::lower_bound(song.Events.begin(), song.Events.end(), event.Tick,
                                  [](const TMidiEvent& e, uint32_t tick) { return e.Tick < tick; });
    song.LoopIndex = static_cast<uint32_t>(first - song.Events.begin());
  }
  if (event.IsSysEx()) {
    event.SysExIndex = static_cast<uint32_t>(song.SysExList.size());
    song.SysExList.push_back({event.Data});
  }
  song.Events.push_back(std::move(event));
}

// Takes the track whose next event comes first (the lower track on a tie) until every
// track is used up.
void MergeTracks(std::vector<TMidiTrack>& tracks, TMidiSong& song) {
  using Due = std::pair<uint32_t, size_t>;  // tick, track
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].HasBytes()) due.emplace(tracks[i].NextTick(), i);
  }
  while (!due.empty()) {
    const size_t index = due.top().second;
    due.pop();
    TMidiTrack& track = tracks[index];
    AppendEvent(song, track.ReadEvent());
    if (!track.HasBytes()) continue;
    track.AddDelta();
    if (track.HasBytes()) due.emplace(track.NextTick(), index);
  }
  if (song.Events.empty()) throw EInvalidMidiFile();
  song.SongLength = song.Events.back().Tick;
}

std::vector<TMidiTrack> ReadTracks(TByteReader& file, uint32_t trackCount) {
  std::vector<TMidiTrack> tracks;
  for (uint32_t i = 0; i < trackCount; ++i) {
    if (!TakeId(file, "MTrk")) throw EInvalidMidiFile();
    TMidiTrack& track = tracks.emplace_back(file.Bytes(file.U32Be()));
    track.AddDelta();
  }
  return tracks;
}

// Clock comparisons that survive the 32-bit millisecond count wrapping.
bool Reached(uint32_t now, uint32_t time) { return static_cast<int32_t>(now - time) >= 0; }
bool After(uint32_t now, uint32_t time) { return static_cast<int32_t>(now - time) > 0; }

// A 64-bit product divided to the nearest integer, halves away from zero.
uint64_t MulDivNearest(uint64_t a, uint64_t b, uint64_t c) { return (a * b + c / 2) / c; }

uint32_t ControlChange(int channel, uint32_t controller, uint32_t value) {
  return (0xB0 | channel) | controller << 8 | value << 16;
}

// A division with its top bit set counts SMPTE time: the high byte is minus the frames
// per second, the low byte the ticks per frame. Taking it as ticks per quarter note
// would play such a song hundreds of times too slow, so its ticks are turned into a
// fixed tempo that the sequencer's quarter-note arithmetic runs unchanged.
void SetTimeBase(TMidiSong& song, uint32_t division) {
  if ((division & 0x8000) == 0) {
    song.Division = division;
    return;
  }
  const uint32_t framesPerSecond = 256 - (division >> 8);
  const uint32_t ticksPerFrame = division & 0xFF;
  // 29 stands for 30 frames a second slowed by 1000 / 1001 (drop-frame time code).
  const bool dropFrame = framesPerSecond == 29;
  song.Division = (dropFrame ? 30 : framesPerSecond) * ticksPerFrame;
  song.FixedTempo = dropFrame ? 1001000 : 1000000;
}

}  // namespace

TMidiSong ParseMidiFile(std::span<const uint8_t> bytes) {
  TByteReader file = MidiBytes(bytes);
  if (!TakeId(file, "MThd") || file.U32Be() != 6) throw EInvalidMidiFile();
  file.U16Be();  // the format: tracks are merged whatever it says
  const uint32_t trackCount = file.U16Be();
  TMidiSong song;
  SetTimeBase(song, file.U16Be());
  std::vector<TMidiTrack> tracks = ReadTracks(file, trackCount);
  song.SysExList.push_back({{std::begin(kGeneralMidiSystemOn), std::end(kGeneralMidiSystemOn)}});
  try {
    MergeTracks(tracks, song);
  } catch (const EInvalidMidiFile&) {
    // A song that cannot be read to its end stays silent rather than failing the game.
    TMidiSong empty;
    empty.Division = song.Division;
    empty.FixedTempo = song.FixedTempo;
    song = std::move(empty);
  }
  return song;
}

uint32_t InitialTempo(const TMidiSong& song) {
  if (!FollowsTempoEvents(song)) return song.FixedTempo;
  auto tempo = std::find_if(song.Events.begin(), song.Events.end(),
                            [](const TMidiEvent& e) { return e.IsTempo() && e.Tempo > 0; });
  return tempo == song.Events.end() ? kDefaultTempo : tempo->Tempo;
}

uint32_t PlayStartTick(const TMidiSong& song) {
  auto first = std::find_if(song.Events.begin(), song.Events.end(),
                            [](const TMidiEvent& e) { return e.IsNoteOn() || e.IsLoopMarker() || e.IsSysEx(); });
  if (first == song.Events.end()) return 0;
  // Kept to 16 signed bits as the game always did: a first note far into a song may
  // land the start anywhere before it, never after.
  const auto start = static_cast<int16_t>(static_cast<uint16_t>(first->Tick - song.Division / 2));
  return start < 0 ? 0 : static_cast<uint32_t>(start);
}

TScaledTempo ScaleTempo(uint32_t tempoMicros, uint32_t tempoPercent) {
  const uint64_t scaled = uint64_t{tempoMicros} * 100 / std::max<uint32_t>(tempoPercent, 1);
  TScaledTempo best{0, static_cast<uint32_t>(scaled / 1024), 1024};
  uint64_t bestRemainder = std::numeric_limits<uint64_t>::max();
  for (uint32_t divisor = 1; divisor <= 128; ++divisor) {
    if (scaled / divisor < 65536 && scaled % divisor < bestRemainder) {
      bestRemainder = scaled % divisor;
      best.Quotient = static_cast<uint32_t>(scaled / divisor);
      best.Divisor = divisor;
    }
  }
  best.Value = best.Quotient * best.Divisor;
  return best;
}

uint32_t ScaledChannelMessage(uint32_t message, uint32_t volume, uint32_t fadeLevel, uint32_t balance) {
  if ((message & 0xF0) != 0xB0) return message;
  const uint32_t controller = (message >> 8) & 0xFF;
  const int64_t value = (message >> 16) & 0xFF;
  int64_t sent = value;
  if (controller == 7) sent = value * volume / 100 * fadeLevel / 100;
  if (controller == 10) sent = value + 2 * int64_t{balance} - 100;
  return (message & 0xFFFF) | static_cast<uint32_t>(Clamp<int64_t>(sent, 0, 127)) << 16;
}

// ---- The main-thread hand-off ----

// Runs the timer thread's requests on the thread that owns the player. A synchronous
// request waits for its answer; closing the sink releases a waiting timer thread and
// drops requests still queued, so the player can stop its timer without deadlock and
// a late request never reaches a player that is gone.
class TMidiMessageSink {
 public:
  explicit TMidiMessageSink(platform::MainThreadQueue& queue)
      : queue_(queue), owner_(std::this_thread::get_id()), state_(std::make_shared<State>()) {}
  ~TMidiMessageSink() { Close(); }

  void Send(std::function<void()> request) {
    // A simulated clock ticks its timers on the owning thread: no hand-off is needed.
    if (std::this_thread::get_id() == owner_) return request();
    auto done = std::make_shared<bool>(false);
    queue_.Post([state = state_, done, request = std::move(request)] {
      if (state->Closed()) return;
      request();
      state->Finish(*done);
    });
    state_->Wait(*done);
  }

  void Post(std::function<void()> request) {
    queue_.Post([state = state_, request = std::move(request)] {
      if (!state->Closed()) request();
    });
  }

  // Owning thread only, as are the requests, so a request never runs half-closed.
  void Close() { state_->Close(); }

 private:
  class State {
   public:
    bool Closed() {
      std::lock_guard lock(mutex_);
      return closed_;
    }
    void Close() {
      std::lock_guard lock(mutex_);
      closed_ = true;
      changed_.notify_all();
    }
    void Finish(bool& done) {
      std::lock_guard lock(mutex_);
      done = true;
      changed_.notify_all();
    }
    void Wait(const bool& done) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return done || closed_; });
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
  };

  platform::MainThreadQueue& queue_;
  std::thread::id owner_;
  std::shared_ptr<State> state_;
};

// ---- The player ----

TMidiPlayer::TMidiPlayer(const TMidiPlatform& platform)
    : device_(platform.out),
      clock_(platform.clock),
      timerPeriodMicros_(std::max<uint32_t>(platform.timerPeriodMs, 1) * 1000) {
  const int code = device_.Open();
  if (code == platform::kMidiNoMemory) throw std::bad_alloc();
  if (code != platform::kMidiNoError) throw EMidiError(device_.ErrorText(code));
  scaledTempo_ = ScaleTempo(tempoMicros_, tempoPercent_);
  messageSink_ = std::make_unique<TMidiMessageSink>(platform.mainThread);
  timerId_ = platform.timers.StartPeriodic(std::max<uint32_t>(platform.timerPeriodMs, 1), [this] { Tick(); });
  timerId_->Hold(true);  // asleep until a song plays
}

TMidiPlayer::~TMidiPlayer() {
  Stop();
  messageSink_->Close();  // before the timer: its step may be waiting on this thread
  timerId_.reset();
  device_.Reset();
  device_.Close();
}

void TMidiPlayer::LoadFromFile(const std::filesystem::path& fileName) {
  ForgetSong();
  Install(ParseMidiFile(ReadFileBytes(fileName)), fileName.string());
}

void TMidiPlayer::LoadFromBytes(std::span<const uint8_t> bytes, const std::string& fileName) {
  ForgetSong();
  Install(ParseMidiFile(bytes), fileName);
}

// The song goes before the file is read, so a file that fails leaves no song behind.
// Parsing runs without the lock: the timer has nothing to do meanwhile.
void TMidiPlayer::ForgetSong() {
  std::lock_guard lock(mutex_);
  StopLocked();
  song_ = TMidiSong{};
  fileName_.clear();
}

void TMidiPlayer::Install(TMidiSong song, const std::string& fileName) {
  std::lock_guard lock(mutex_);
  tickNumerator_ = song.Division * timerPeriodMicros_;
  SendToEachChannel({{121, 0}});  // reset all controllers
  song_ = std::move(song);
  fileName_ = fileName;
}

void TMidiPlayer::Play() {
  std::lock_guard lock(mutex_);
  StopLocked();
  if (song_.Events.empty()) return;
  eventIndex_ = position_ = tickRemainder_ = 0;
  balance_ = 50;
  volume_ = 100;
  tempoPercent_ = 100;
  fadingIn_ = fadingOut_ = false;
  fadeMillis_ = 0;
  fadeLevel_ = 100;
  resetSent_ = resetDone_ = controllersSent_ = volumesSent_ = pansSent_ = false;
  tempoMicros_ = InitialTempo(song_);
  ApplyTempoScaling();
  position_ = PlayStartTick(song_);
  channelVolume_.fill(100);
  channelPan_.fill(64);
  playing_ = true;
  reachedEnd_ = false;
  startTime_ = clock_.Milliseconds();
  timerId_->Hold(false);
}

void TMidiPlayer::Stop() {
  std::lock_guard lock(mutex_);
  StopLocked();
}

void TMidiPlayer::StopLocked() {
  if (!playing_) return;
  playing_ = reachedEnd_ = false;
  SendToEachChannel({{64, 0}, {123, 0}});  // sustain off, all notes off
  timerId_->Hold(true);  // the step does nothing without a song playing
}

void TMidiPlayer::FadeIn(uint32_t milliseconds) { StartFade(milliseconds, /*in=*/true); }

void TMidiPlayer::FadeOut(uint32_t milliseconds) { StartFade(milliseconds, /*in=*/false); }

// A fade in starts from silence, a fade out from the level reached so far; a fade of
// no length lands on its end at once.
void TMidiPlayer::StartFade(uint32_t milliseconds, bool in) {
  std::lock_guard lock(mutex_);
  const uint32_t now = clock_.Milliseconds();
  fadingIn_ = in && milliseconds > 0;
  fadingOut_ = !in && milliseconds > 0;
  fadeMillis_ = milliseconds;
  fadeStartLevel_ = in ? 0 : fadeLevel_;
  if (milliseconds == 0) {
    fadeLevel_ = in ? 100 : 0;
  } else if (in) {
    fadeLevel_ = 0;
  }
  fadeStartTime_ = now;
  if (volumesSent_) SendVolumes(now);
}

void TMidiPlayer::SetBalance(int balance) {
  std::lock_guard lock(mutex_);
  balance_ = Clamp(balance, 0, 100);
  if (pansSent_) SendPans(clock_.Milliseconds());
}

void TMidiPlayer::SetVolume(int volume) {
  std::lock_guard lock(mutex_);
  volume_ = Clamp(volume, 0, 100);
  if (volumesSent_) SendVolumes(clock_.Milliseconds());
}

void TMidiPlayer::SetTempo(int percent) {
  std::lock_guard lock(mutex_);
  tempoPercent_ = Clamp(percent, 1, 10000);
  const uint32_t tempo = tempoMicros_;
  messageSink_->Post([this, tempo] { ChangeTempo(tempo); });
}

bool TMidiPlayer::Playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

bool TMidiPlayer::ReachedEnd() const {
  std::lock_guard lock(mutex_);
  return reachedEnd_;
}

uint32_t TMidiPlayer::Position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

std::string TMidiPlayer::FileName() const {
  std::lock_guard lock(mutex_);
  return fileName_;
}

// ---- The timer step ----

void TMidiPlayer::Tick() {
  std::optional<uint32_t> exclusive;
  {
    std::lock_guard lock(mutex_);
    exclusive = TickLocked(clock_.Milliseconds());
  }
  // Never wait on the main thread while holding the lock: it may be waiting for it.
  if (exclusive) messageSink_->Send([this, index = *exclusive] { SendSysEx(index); });
}

// Returns the system-exclusive message to hand to the main thread, if any.
std::optional<uint32_t> TMidiPlayer::TickLocked(uint32_t now) {
  if (!playing_) return std::nullopt;
  std::optional<uint32_t> exclusive;
  if (StartupHoldsSong(now, exclusive)) return exclusive;
  Advance();
  if ((fadingIn_ || fadingOut_) && Reached(now, lastVolumeUpdate_ + 100)) SendVolumes(now);
  return SendDueEvents();
}

// The synthesiser gets a reset, then the pitch-bend range, the volumes and the pans,
// one step per timer call, before the song's first event.
bool TMidiPlayer::StartupHoldsSong(uint32_t now, std::optional<uint32_t>& exclusive) {
  if (!resetSent_ && Reached(now, startTime_ + 50)) {
    resetSent_ = true;
    exclusive = 0;
    return true;
  }
  if (!resetDone_) return true;
  struct Step {
    bool TMidiPlayer::*done;
    uint32_t delay;
    void (TMidiPlayer::*send)(uint32_t now);
  };
  static constexpr Step kSteps[] = {
      {&TMidiPlayer::controllersSent_, 100, &TMidiPlayer::SendPitchBendRange},
      {&TMidiPlayer::volumesSent_, 120, &TMidiPlayer::SendVolumes},
      {&TMidiPlayer::pansSent_, 130, &TMidiPlayer::SendPans},
  };
  for (const Step& step : kSteps) {
    if (!(this->*step.done) && Reached(now, startTime_ + step.delay)) {
      this->*step.done = true;
      (this->*step.send)(now);
      return true;
    }
  }
  return !After(now, startTime_ + 140);
}

// Integer ticks with the remainder carried, so no time is lost between steps.
void TMidiPlayer::Advance() {
  const uint64_t elapsed = uint64_t{tickNumerator_} + tickRemainder_;
  const uint64_t tempo = scaledTempo_.Value;
  const uint64_t ticks = elapsed / tempo;
  position_ += static_cast<uint32_t>(ticks);
  tickRemainder_ = static_cast<uint32_t>(elapsed - tempo * ticks);
}

std::optional<uint32_t> TMidiPlayer::SendDueEvents() {
  const auto& events = song_.Events;
  for (;;) {
    if (eventIndex_ >= events.size()) {
      if (!LoopHasLength()) break;
      eventIndex_ = song_.LoopIndex;
      reachedEnd_ = true;
      position_ = events[eventIndex_].Tick;
      tickRemainder_ = 0;
    }
    const TMidiEvent& event = events[eventIndex_];
    if (event.Tick > position_) return std::nullopt;
    ++eventIndex_;
    if (event.IsChannelMessage()) {
      SendChannelMessage(event.ShortMessage);
    } else if (event.IsTempo() && FollowsTempoEvents(song_)) {
      messageSink_->Post([this, tempo = event.Tempo] { ChangeTempo(tempo); });
    } else if (event.IsSysEx()) {
      return event.SysExIndex;  // the events after it wait for the next step
    }
  }
  reachedEnd_ = true;
  return std::nullopt;
}

// A loop that would take no time (the marker at or after the last event, or every
// event of the loop at one tick) leaves the song at its end instead of replaying the
// same events forever within one timer step.
bool TMidiPlayer::LoopHasLength() const {
  return song_.LoopTick < song_.SongLength && song_.Events[song_.LoopIndex].Tick < song_.SongLength;
}

void TMidiPlayer::ApplyTempoScaling() {
  const TScaledTempo scaled = ScaleTempo(tempoMicros_, tempoPercent_);
  if (scaled.Value > 0) scaledTempo_ = scaled;  // a tempo that scales to 0 would stop time
}

void TMidiPlayer::UpdateFade(uint32_t now) {
  if (fadeMillis_ == 0 || !(fadingIn_ || fadingOut_)) return;
  const auto step = static_cast<int64_t>(MulDivNearest(now - fadeStartTime_, 100, fadeMillis_));
  if (fadingIn_) {
    const int64_t level = fadeStartLevel_ + step;
    fadingIn_ = level < 100;
    fadeLevel_ = static_cast<uint32_t>(std::min<int64_t>(level, 100));
  } else {
    const int64_t level = fadeStartLevel_ - step;
    fadingOut_ = level > 0;
    fadeLevel_ = static_cast<uint32_t>(std::max<int64_t>(level, 0));
  }
}

void TMidiPlayer::SendVolumes(uint32_t now) {
  UpdateFade(now);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const uint64_t volume = MulDivNearest(MulDivNearest(channelVolume_[channel], volume_, 100), fadeLevel_, 100);
    device_.ShortMessage(ControlChange(channel, 7, static_cast<uint32_t>(std::min<uint64_t>(volume, 127))));
  }
  lastVolumeUpdate_ = now;
}

void TMidiPlayer::SendPans(uint32_t) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const int64_t pan = int64_t{channelPan_[channel]} + 2 * int64_t{balance_} - 100;
    device_.ShortMessage(ControlChange(channel, 10, static_cast<uint32_t>(Clamp<int64_t>(pan, 0, 127))));
  }
}

// Registered parameter 0 (pitch-bend range) set to 2 semitones on every channel.
void TMidiPlayer::SendPitchBendRange(uint32_t) { SendToEachChannel({{101, 0}, {100, 0}, {6, 2}, {38, 0}}); }

void TMidiPlayer::SendChannelMessage(uint32_t message) {
  if ((message & 0xF0) == 0xB0) {
    const uint32_t channel = message & 0x0F;
    const uint32_t controller = (message >> 8) & 0xFF;
    const auto value = static_cast<uint16_t>((message >> 16) & 0xFF);
    if (controller == 7) channelVolume_[channel] = value;
    if (controller == 10) channelPan_[channel] = value;
  }
  device_.ShortMessage(ScaledChannelMessage(message, volume_, fadeLevel_, balance_));
}

void TMidiPlayer::SendToEachChannel(std::initializer_list<std::array<uint8_t, 2>> controllers) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (const auto& [controller, value] : controllers) device_.ShortMessage(ControlChange(channel, controller, value));
  }
}

// ---- Sink requests ----

void TMidiPlayer::SendSysEx(uint32_t index) {
  std::lock_guard lock(mutex_);
  if (index >= song_.SysExList.size()) return;
  device_.SystemExclusive(song_.SysExList[index].Data);
  if (index == 0) {
    resetDone_ = true;
    startTime_ = clock_.Milliseconds() - 50;
  }
}

void TMidiPlayer::ChangeTempo(uint32_t tempoMicros) {
  std::lock_guard lock(mutex_);
  if (tempoMicros == 0) return;  // no time would pass
  tempoMicros_ = tempoMicros;
  ApplyTempoScaling();
}
