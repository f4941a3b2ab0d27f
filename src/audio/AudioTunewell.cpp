/*
 * Routes the game's audio calls to three players built on the devices that UseDevices takes.
 * UseDevices makes the mixer and the MP3 player, and OpenMidi and OpenWave make the other two, so
 * the devices must come first. Music goes to one player, chosen by the file's first bytes or its
 * extension, while stop, fade, volume, tempo and balance go to every open player. Sound effects
 * share the wave player's slots, tracked by reserved_ and lastSlot_. The Tunewell functions wrap
 * one static front and turn exceptions into false.
 */
#include "audio/AudioTunewell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "audio/AudioFile.h"
#include "audio/MovieSound.h"
#include "platform/MidiOut.h"

namespace {

constexpr int32_t kNoSlot = -1;

// Lower-cases ASCII letters only, so "SONG.MP3" and "song.Mp3" both match; a name without an
// extension never matches.
bool HasMp3Extension(const std::string& fileName) {
  std::string extension = std::filesystem::path(fileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return extension == ".mp3";
}

// Compares the first four bytes with the four letters of magic, leaving out its terminating NUL; a
// head shorter than four never matches.
bool HeadIs(const std::vector<uint8_t>& head, const char (&magic)[5]) {
  return head.size() >= 4 && std::memcmp(head.data(), magic, 4) == 0;
}

// Runs one player's part; its failure is reported without keeping the others from theirs.
template <class Call>
bool Attempt(Call call) {
  // An exception of any type becomes false, so one player's failure neither ends the loop in
  // EachMusicPlayer nor reaches its caller.
  try {
    call();
    return true;
  } catch (...) {
    return false;
  }
}

// The MIDI fades take unsigned milliseconds: a negative time becomes 0, an instant fade, rather
// than wrapping to a huge one.
uint32_t Milliseconds(int32_t ms) { return static_cast<uint32_t>(std::max(ms, 0)); }

}  // namespace

TAudioTunewell::~TAudioTunewell() = default;

bool TAudioTunewell::UseDevices(const TAudioDevices& devices) {
  // The open MIDI and wave players hold references to the old devices and mixer, so changing them
  // underneath is refused.
  if (midi_ || wave_) return false;
  // The MP3 player goes before the mixer it was built on, so it never outlives it.
  mp3_.reset();
  mixer_.reset();
  devices_ = devices;
  // Missing audio, clock or main timers is not a failure: the front stays without a mixer and an
  // MP3 player, and OpenWave will then throw.
  if (!devices_.Audio || !devices_.Clock || !devices_.MainTimers) return true;
  mixer_ = std::make_unique<TWaveMixer>(*devices_.Audio);
  mp3_ = std::make_unique<TMP3Player>(*mixer_, *devices_.Clock, *devices_.MainTimers, devices_.OpenMp3);
  SetPlayerVolumes(playerMusic_, playerSound_);
  return true;
}

namespace {
// Loudness follows the square of the amplitude closely enough that equal steps of the
// setting sound like equal steps.
float PercentGain(int percent) {
  // Example: 50 percent gives 0.5 squared, a gain of 0.25; values outside 0..100 are clamped
  // first.
  const float share = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  return share * share;
}
}  // namespace

void TAudioTunewell::SetPlayerVolumes(int music, int sound) {
  playerMusic_ = music;
  playerSound_ = sound;
  if (mixer_) {
    mixer_->SetGroupGain(TVoiceGroup::Music, PercentGain(music));
    mixer_->SetGroupGain(TVoiceGroup::Sound, PercentGain(sound));
  }
  // The MIDI output has one gain, taken from the music volume; the sound volume never touches it.
  if (devices_.Midi) devices_.Midi->SetOutputGain(PercentGain(music));
}

void TAudioTunewell::OpenMidi() {
  if (midi_) return;
  // The MIDI player also needs its own timer thread and the main queue; WithFront passes the error
  // text on to TunewellLastError.
  if (!devices_.Midi || !devices_.Clock || !devices_.MidiTimers || !devices_.MainQueue) {
    throw EMidiError("No MIDI output");
  }
  midi_ = std::make_unique<TMidiPlayer>(
      TMidiPlatform{*devices_.Midi, *devices_.Clock, *devices_.MidiTimers, *devices_.MainQueue});
}

void TAudioTunewell::OpenWave() {
  if (wave_) return;
  // With no mixer (UseDevices not called, or given no audio device) wave output cannot open.
  if (!mixer_) throw EDirectSoundError("Unable to use DirectSound");
  wave_ = std::make_unique<TWavePlayer>(*mixer_, *devices_.Clock, *devices_.MainTimers);
  wave_->SetBufferCount(kSoundSlots);
}

void TAudioTunewell::CloseWave() {
  wave_.reset();
  // The slots come back empty, so no reservation holds any more.
  reserved_.fill(false);
}

bool TAudioTunewell::EachMusicPlayer(const std::function<void(TMidiPlayer&)>& midi,
                                     const std::function<void(TWaveBuffer&)>& wave,
                                     const std::function<void(TMP3Player&)>& mp3) {
  // Starts true and is and-ed with each attempt, so every open player is tried and one failure
  // makes the result false; with no player open the result is true.
  bool done = true;
  if (midi_) done &= Attempt([&] { midi(*midi_); });
  if (wave_) done &= Attempt([&] { wave(wave_->MusicBuffer()); });
  if (mp3_) done &= Attempt([&] { mp3(*mp3_); });
  return done;
}

bool TAudioTunewell::PlayMusic(const std::string& fileName) {
  // When a stop fails on any player, the new song is not started over music that may still be
  // playing.
  if (!StopMusic()) return false;
  const std::vector<uint8_t> head = ReadAudioFileHead(fileName, 4);
  // Files shorter than four bytes, missing files and folders all end here, because
  // ReadAudioFileHead returns short or empty for them.
  if (head.size() < 4) return false;
  // A MIDI header with no MIDI player open falls through to the checks below; MP3 is picked by
  // extension alone, after the header checks.
  if (HeadIs(head, "MThd") && midi_) {
    midi_->LoadFromFile(fileName);
    midi_->Play();
    return true;
  }
  if (HeadIs(head, "RIFF") && wave_) {
    wave_->MusicBuffer().LoadFromFile(fileName);
    wave_->MusicBuffer().PlayVoice(100, 100, true, 50);
    return true;
  }
  if (HasMp3Extension(fileName) && mp3_) {
    mp3_->Play(fileName);
    return true;
  }
  return false;
}

bool TAudioTunewell::StopMusic() {
  return EachMusicPlayer([](TMidiPlayer& midi) { midi.Stop(); }, [](TWaveBuffer& wave) { wave.StopAll(); },
                         [](TMP3Player& mp3) { mp3.Stop(); });
}

bool TAudioTunewell::FadeInMusic(int32_t ms) {
  return EachMusicPlayer([&](TMidiPlayer& midi) { midi.FadeIn(Milliseconds(ms)); },
                         [&](TWaveBuffer& wave) { wave.FadeIn(ms); }, [&](TMP3Player& mp3) { mp3.FadeIn(ms); });
}

bool TAudioTunewell::FadeOutMusic(int32_t ms) {
  return EachMusicPlayer([&](TMidiPlayer& midi) { midi.FadeOut(Milliseconds(ms)); },
                         [&](TWaveBuffer& wave) { wave.FadeOut(ms); }, [&](TMP3Player& mp3) { mp3.FadeOut(ms); });
}

bool TAudioTunewell::SetMusicVolume(int32_t volume) {
  return EachMusicPlayer([&](TMidiPlayer& midi) { midi.SetVolume(volume); },
                         [&](TWaveBuffer& wave) { wave.SetVoiceVolume(TWaveBuffer::kAllVoices, volume); },
                         [&](TMP3Player& mp3) { mp3.SetVolume(volume); });
}

bool TAudioTunewell::SetMusicTempo(int32_t percent) {
  return EachMusicPlayer([&](TMidiPlayer& midi) { midi.SetTempo(percent); },
                         [&](TWaveBuffer& wave) { wave.SetSpeed(TWaveBuffer::kAllVoices, percent); },
                         [&](TMP3Player& mp3) { mp3.SetSpeed(percent); });
}

bool TAudioTunewell::SetMusicBalance(int32_t balance) {
  return EachMusicPlayer([&](TMidiPlayer& midi) { midi.SetBalance(balance); },
                         [&](TWaveBuffer& wave) { wave.SetPan(TWaveBuffer::kAllVoices, balance); },
                         [&](TMP3Player& mp3) { mp3.SetBalance(balance); });
}

bool TAudioTunewell::MusicPlaying() const {
  return (mp3_ && mp3_->Playing()) || (wave_ && wave_->MusicBuffer().IsPlaying()) || (midi_ && midi_->Playing());
}

// Wave music never reports a loop.
bool TAudioTunewell::MusicLooped() const { return (mp3_ && mp3_->Looped()) || (midi_ && midi_->ReachedEnd()); }

int32_t TAudioTunewell::MusicPosition() const {
  // Units differ by player: MIDI reports its song position in ticks, MP3 reports whole seconds;
  // the first player found playing is used, else the result is 0.
  if (midi_ && midi_->Playing()) return static_cast<int32_t>(midi_->Position());
  if (wave_ && wave_->MusicBuffer().IsPlaying()) return static_cast<int32_t>(wave_->MusicBuffer().PlaySeconds());
  if (mp3_ && mp3_->Playing()) return static_cast<int32_t>(mp3_->PositionSeconds());
  return 0;
}

int32_t TAudioTunewell::FreeSoundSlot() {
  if (!wave_) return kNoSlot;
  for (int32_t slot = 0; slot < kSoundSlots; ++slot) {
    if (!reserved_[static_cast<size_t>(slot)] && !Slot(slot).IsPlaying()) return lastSlot_ = slot;
  }
  // Every slot is busy: the one after the last chosen gives way, reserved or not.
  lastSlot_ = (lastSlot_ + 1) % kSoundSlots;
  return lastSlot_;
}

bool TAudioTunewell::PlaySound(const std::string& fileName, int32_t volume, int32_t speed, int32_t balance) {
  if (!wave_) return false;
  for (int32_t slot = 0; slot < kSoundSlots; ++slot) {
    // A slot that already holds this file plays it again without reloading, whether it is reserved
    // or not, which is how reserved sounds get played.
    if (Slot(slot).Loaded() && Slot(slot).FileName() == fileName) {
      Slot(slot).PlayVoice(volume, speed, false, balance);
      return true;
    }
  }
  const int32_t slot = FreeSoundSlot();
  if (slot == kNoSlot) return false;
  Slot(slot).LoadFromFile(fileName);
  Slot(slot).PlayVoice(volume, speed, false, balance);
  return true;
}

void TAudioTunewell::StopSounds() {
  if (!wave_) return;
  for (int32_t slot = 0; slot < kSoundSlots; ++slot) Slot(slot).StopAll();
}

void TAudioTunewell::ReserveSound(const std::string& fileName) {
  // Takes a slot as PlaySound would and marks it, so FreeSoundSlot passes over it while other
  // slots are free; with all slots busy it may take a reserved one.
  const int32_t slot = FreeSoundSlot();
  if (slot == kNoSlot) return;
  Slot(slot).LoadFromFile(fileName);
  reserved_[static_cast<size_t>(slot)] = true;
}

void TAudioTunewell::ReleaseSound(const std::string& fileName) {
  if (!wave_) return;
  for (int32_t slot = 0; slot < kSoundSlots; ++slot) {
    // Only the first reserved slot with that name is freed; its sound stays loaded and can still
    // be replayed from it.
    if (reserved_[static_cast<size_t>(slot)] && Slot(slot).FileName() == fileName) {
      reserved_[static_cast<size_t>(slot)] = false;
      return;
    }
  }
}

std::unique_ptr<platform::MovieSound> TAudioTunewell::StartMovieSound(platform::MovieDecoder& decoder) {
  // Uses the mixer rather than the wave player, so a movie's sound plays while wave output is
  // closed.
  if (!mixer_) return nullptr;
  return ::StartMovieSound(*mixer_, decoder);
}

// The procedural interface over the one global front.

namespace {

// A function-local static, made on first use; TunewellFree resets it, and otherwise the front is
// destroyed at program exit.
std::unique_ptr<TAudioTunewell>& Global() {
  static std::unique_ptr<TAudioTunewell> global;
  return global;
}

std::string& LastError() {
  static std::string error;
  return error;
}

// Runs an operation on the global front; false without one or on any error.
template <class Operation>
bool WithFront(Operation operation) {
  if (!Global()) return false;
  try {
    return operation(*Global());
  } catch (const std::exception& e) {
    // Only std::exception carries text; other throws fail without touching LastError, so it can
    // still describe an earlier failure.
    LastError() = e.what();
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool TunewellCreate() {
  if (Global()) return false;
  try {
    Global() = std::make_unique<TAudioTunewell>();
    return true;
  } catch (...) {
    return false;
  }
}

bool TunewellSetDevices(const TAudioDevices& devices) {
  return WithFront([&](TAudioTunewell& front) { return front.UseDevices(devices); });
}

bool TunewellFree() {
  if (!Global()) return false;
  try {
    // Any error while the players shut down is swallowed; true still reports that there was a
    // front to free.
    Global().reset();
  } catch (...) {
  }
  return true;
}

std::string TunewellLastError() { return LastError(); }

bool TunewellOpenMidi() {
  return WithFront([](TAudioTunewell& front) {
    front.OpenMidi();
    return true;
  });
}

bool TunewellOpenWave() {
  return WithFront([](TAudioTunewell& front) {
    front.OpenWave();
    return true;
  });
}

bool TunewellCloseWave() {
  return WithFront([](TAudioTunewell& front) {
    front.CloseWave();
    return true;
  });
}

bool TunewellPlayMusic(const std::string& fileName) {
  return WithFront([&](TAudioTunewell& front) { return front.PlayMusic(fileName); });
}

bool TunewellFadeInMusic(int32_t ms) {
  return WithFront([&](TAudioTunewell& front) { return front.FadeInMusic(ms); });
}

bool TunewellFadeOutMusic(int32_t ms) {
  return WithFront([&](TAudioTunewell& front) { return front.FadeOutMusic(ms); });
}

bool TunewellSetMusicVolume(int32_t volume) {
  return WithFront([&](TAudioTunewell& front) { return front.SetMusicVolume(volume); });
}

void TunewellSetPlayerVolumes(int music, int sound) {
  // The result is dropped, because this call has none to give.
  WithFront([&](TAudioTunewell& front) {
    front.SetPlayerVolumes(music, sound);
    return true;
  });
}

bool TunewellSetMusicTempo(int32_t percent) {
  return WithFront([&](TAudioTunewell& front) { return front.SetMusicTempo(percent); });
}

bool TunewellSetMusicBalance(int32_t balance) {
  return WithFront([&](TAudioTunewell& front) { return front.SetMusicBalance(balance); });
}

bool TunewellStopMusic() {
  return WithFront([](TAudioTunewell& front) { return front.StopMusic(); });
}

bool TunewellMusicPlaying() {
  return WithFront([](TAudioTunewell& front) { return front.MusicPlaying(); });
}

bool TunewellMusicLooped() {
  return WithFront([](TAudioTunewell& front) { return front.MusicLooped(); });
}

bool TunewellPlaySound(const std::string& fileName, int32_t volume, int32_t speed, int32_t balance) {
  return WithFront([&](TAudioTunewell& front) { return front.PlaySound(fileName, volume, speed, balance); });
}

bool TunewellStopSounds() {
  return WithFront([](TAudioTunewell& front) {
    front.StopSounds();
    return true;
  });
}

bool TunewellReserveSound(const std::string& fileName) {
  return WithFront([&](TAudioTunewell& front) {
    front.ReserveSound(fileName);
    return true;
  });
}

bool TunewellReleaseSound(const std::string& fileName) {
  return WithFront([&](TAudioTunewell& front) {
    front.ReleaseSound(fileName);
    return true;
  });
}

int32_t TunewellMusicPosition() {
  int32_t position = 0;
  // Stays 0 when there is no front or the query throws.
  WithFront([&](TAudioTunewell& front) {
    position = front.MusicPosition();
    return true;
  });
  return position;
}

TAudioTunewell* TunewellObject() { return Global().get(); }

std::unique_ptr<platform::MovieSound> TunewellStartMovieSound(platform::MovieDecoder& decoder) {
  // Stays null when there is no front, on error, or when StartMovieSound returns none.
  std::unique_ptr<platform::MovieSound> sound;
  WithFront([&](TAudioTunewell& front) {
    sound = front.StartMovieSound(decoder);
    return true;
  });
  return sound;
}
