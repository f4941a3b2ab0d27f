#pragma once
// The audio front: the only way the game reaches sound. It owns the MIDI sequencer,
// the wave player and the MP3 player, sends background music to whichever can play
// the file, and keeps 16 sound-effect slots, some reserved for frequent sounds.
//
// The Tunewell functions put one global front behind a procedural interface; each
// catches every error beneath it and answers only success or failure, so no audio
// failure ever reaches the game.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/MP3Player.h"
#include "audio/MidiPlay.h"
#include "audio/WaveMixer.h"
#include "audio/WavePlayer.h"
#include "platform/MovieDecoder.h"

namespace platform {
class AudioDevice;
class MidiOut;
}  // namespace platform

// What the front plays on. The program hands it the SDL device, the system clock and
// the display's main-thread timers; tests and headless runs offline and recording
// ones. The caller keeps them alive until the front is freed.
struct TAudioDevices {
  platform::AudioDevice* Audio = nullptr;
  platform::Clock* Clock = nullptr;
  platform::MainThreadTimers* MainTimers = nullptr;  // the 50 ms fades
  platform::MidiOut* Midi = nullptr;
  platform::Timers* MidiTimers = nullptr;  // the sequencer's own timer thread
  platform::MainThreadQueue* MainQueue = nullptr;
  TMp3Opener OpenMp3;  // none: MP3 music stays silent
};

class TAudioTunewell {
 public:
  static constexpr int kSoundSlots = 16;

  TAudioTunewell() = default;
  ~TAudioTunewell();
  TAudioTunewell(const TAudioTunewell&) = delete;
  TAudioTunewell& operator=(const TAudioTunewell&) = delete;

  // Makes the mixer and the MP3 player on these devices. Refused (false) while the
  // MIDI or wave player is open, as they play on the devices they were made with.
  bool UseDevices(const TAudioDevices& devices);
  void OpenMidi();
  void OpenWave();
  void CloseWave();

  // False when no player takes the file.
  bool PlayMusic(const std::string& fileName);
  // Each runs on every player there is; false when one of them failed (the others
  // still did their part).
  bool StopMusic();
  bool FadeInMusic(int32_t ms);
  bool FadeOutMusic(int32_t ms);
  bool SetMusicVolume(int32_t volume);
  // The player's own volumes in percent, over everything the game sets; kept for the
  // devices and players made later.
  void SetPlayerVolumes(int music, int sound);
  bool SetMusicTempo(int32_t percent);
  bool SetMusicBalance(int32_t balance);
  bool MusicPlaying() const;
  bool MusicLooped() const;
  int32_t MusicPosition() const;

  bool PlaySound(const std::string& fileName, int32_t volume, int32_t speed, int32_t balance);
  void StopSounds();
  void ReserveSound(const std::string& fileName);
  void ReleaseSound(const std::string& fileName);
  // The first slot neither reserved nor playing, else the one after the last chosen;
  // -1 without a wave player.
  int32_t FreeSoundSlot();
  // A movie's sound in the mixer, which stays open while the wave output is closed
  // around a movie; null without a mixer or without sound in the movie.
  std::unique_ptr<platform::MovieSound> StartMovieSound(platform::MovieDecoder& decoder);

  TMidiPlayer* Midi() const { return midi_.get(); }
  TWavePlayer* Wave() const { return wave_.get(); }
  TMP3Player* Mp3() const { return mp3_.get(); }
  bool Reserved(int32_t slot) const { return reserved_.at(static_cast<size_t>(slot)); }
  int32_t LastSlot() const { return lastSlot_; }

 private:
  TWaveBuffer& Slot(int32_t slot) { return wave_->BufferAt(slot); }
  bool EachMusicPlayer(const std::function<void(TMidiPlayer&)>& midi, const std::function<void(TWaveBuffer&)>& wave,
                       const std::function<void(TMP3Player&)>& mp3);

  TAudioDevices devices_;
  std::unique_ptr<TWaveMixer> mixer_;  // first: the players below play through it
  std::unique_ptr<TMidiPlayer> midi_;
  std::unique_ptr<TWavePlayer> wave_;
  std::unique_ptr<TMP3Player> mp3_;
  std::array<bool, kSoundSlots> reserved_{};
  int32_t lastSlot_ = 0;
  int playerMusic_ = 100, playerSound_ = 100;
};

bool TunewellCreate();
// Hands the global front its devices; call it after TunewellCreate and before
// TunewellOpenMidi and TunewellOpenWave.
bool TunewellSetDevices(const TAudioDevices& devices);
bool TunewellFree();
bool TunewellOpenMidi();
// Why the last operation of the front that failed on an error did (opening the MIDI
// output without its sound font, say).
std::string TunewellLastError();
bool TunewellOpenWave();
bool TunewellCloseWave();
bool TunewellPlayMusic(const std::string& fileName);
bool TunewellFadeInMusic(int32_t ms);
bool TunewellFadeOutMusic(int32_t ms);
bool TunewellSetMusicVolume(int32_t volume);
void TunewellSetPlayerVolumes(int music, int sound);
bool TunewellSetMusicTempo(int32_t percent);
bool TunewellSetMusicBalance(int32_t balance);
bool TunewellStopMusic();
bool TunewellMusicPlaying();
bool TunewellMusicLooped();
bool TunewellPlaySound(const std::string& fileName, int32_t volume, int32_t speed, int32_t balance);
bool TunewellStopSounds();
bool TunewellReserveSound(const std::string& fileName);
bool TunewellReleaseSound(const std::string& fileName);
int32_t TunewellMusicPosition();
// The sound of a playing movie; null when there is no front or nothing to play. The
// caller drops it before the front is freed.
std::unique_ptr<platform::MovieSound> TunewellStartMovieSound(platform::MovieDecoder& decoder);
// The global front (tests look inside it); null before TunewellCreate.
TAudioTunewell* TunewellObject();
