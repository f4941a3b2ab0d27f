// The commands that reach the runtime system state, the audio and the other scenes: the
// system's music, sound effects, graphic and transitions, music and sound effects,
// movies, erasing, showing and panning the screen, and the calls of the save screen,
// the game over and the title, with the save and menu permissions.

#include "interpreter/LGD_Scripter.h"
#include "world/LGD_Party.h"
#include "world/LGD_World.h"

namespace {

// Slots 0 to 6 are accepted for system music; a line naming any other slot is ignored.
constexpr int32_t kSystemMusicSlots = 7;
constexpr int32_t kSystemSoundSlots = 12;
constexpr int32_t kTransitionSlots = 6;
// Every out-of-range transition type is held to this value.
constexpr uint8_t kTransitionNone = 20;
// A pan wait comes from the walker's camera; these are the camera modes by p0.
constexpr int32_t kCameraStays = 0, kCameraFollows = 1, kCameraPans = 2, kCameraReturns = 3;

// The hooked system may be null; each command that needs it then does nothing.
TScripterSystem* SystemOf(const TLcfgBaseScripter& s) { return s.Context().hooks.system; }

// The range is half-open: with a count of 7, values 0 to 6 pass, while 7 and any negative value
// fail.
bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

// Types 20 and above all mean no transition; held to 20 so that no value of a script
// can wrap around to a real transition or to the byte that means "the database's".
uint8_t TransitionType(int32_t type) {
  // For example, -3 and 25 both become 20, and 4 stays 4.
  return type < 0 || type > kTransitionNone ? kTransitionNone : static_cast<uint8_t>(type);
}

// The transition of an erase or show line: p0, or the system's teleport transition when
// p0 is negative.
std::optional<uint8_t> ScreenTransition(const TLcfEventScriptLine& line) {
  if (line.Param(0) < 0) return std::nullopt;
  return TransitionType(line.Param(0));
}

void CloseMessage(const TLcfgBaseScripter& s) {
  s.Context().hooks.closeMessage();
}

// Fields not set here keep the values a default-constructed TLcfMusic has.
TLcfMusic MusicOf(std::string name, int32_t fadeIn, int32_t volume, int32_t tempo, int32_t balance) {
  TLcfMusic music;
  music.Name = std::move(name);
  music.FadeIn = fadeIn;
  music.Volume = volume;
  music.Tempo = tempo;
  music.Balance = balance;
  return music;
}

TLcfSound SoundOf(std::string name, int32_t volume, int32_t tempo, int32_t balance) {
  TLcfSound sound;
  sound.Name = std::move(name);
  sound.Volume = volume;
  sound.Tempo = tempo;
  sound.Balance = balance;
  return sound;
}

}  // namespace

// p0 is the slot, the line's text is the file name, and p1 to p4 are the fade-in, volume, tempo
// and balance.
void ChangeSystemMusic(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = SystemOf(s);
  if (!system || !InRange(line.Param(0), kSystemMusicSlots)) return;
  system->SetSystemMusic(line.Param(0),
                         MusicOf(line.Text, line.Param(1), line.Param(2), line.Param(3), line.Param(4)));
}

// As for music, but a sound has no fade-in, so p1 to p3 are volume, tempo and balance.
void ChangeSystemSound(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = SystemOf(s);
  if (!system || !InRange(line.Param(0), kSystemSoundSlots)) return;
  system->SetSystemSound(line.Param(0), SoundOf(line.Text, line.Param(1), line.Param(2), line.Param(3)));
}

// The text and p0 and p1 are passed on unchecked.
void ChangeSystemGraphic(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TScripterSystem* system = SystemOf(s)) system->SetSystemGraphic(line.Text, line.Param(0), line.Param(1));
}

void ChangeTransition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = SystemOf(s);
  if (!system || !InRange(line.Param(0), kTransitionSlots)) return;
  // p0 picks one of 6 transition slots, and p1 is the type, held to 0 to 20.
  system->SetTransition(line.Param(0), TransitionType(line.Param(1)));
}

void EraseScreen(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // The message is closed before the system is looked up, so it closes even when no system is
  // hooked.
  CloseMessage(s);
  if (TScripterSystem* system = SystemOf(s)) system->EraseScreen(ScreenTransition(line));
}

void ShowScreen(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  CloseMessage(s);
  if (TScripterSystem* system = SystemOf(s)) system->ShowScreen(ScreenTransition(line));
}

// This works on the party's camera directly and needs no system. Modes 0 and 1 only switch
// following off or on, and unknown modes change nothing.
void PanScreen(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgParty& party = s.World().Party();
  const int32_t mode = line.Param(0);
  switch (mode) {
    case kCameraStays: party.CameraFollows = 0; break;
    case kCameraFollows: party.CameraFollows = 1; break;
    case kCameraPans: party.PanCamera(line.Param(1), line.Param(2), line.Param(3)); break;
    case kCameraReturns: party.ReturnCamera(line.Param(3)); break;
    default: break;
  }
  // A wait is set only when the low byte of p4 is nonzero; a p4 of 256, for example, sets no wait.
  // Because the test is mode >= 2, a mode above 3 also waits for whatever pan is left.
  if (mode >= kCameraPans && (line.Param(4) & 0xFF) != 0) s.WaitFrames = party.PanFramesLeft();
}

void PlayMusic(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = SystemOf(s);
  if (!system) return;
  system->PlayMusic(MusicOf(line.Text, line.Param(0), line.Param(1), line.Param(2), line.Param(3)));
}

void FadeOutMusic(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TScripterSystem* system = SystemOf(s)) system->FadeOutMusic(line.Param(0));
}

void MemoriseMusic(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  if (TScripterSystem* system = SystemOf(s)) system->MemoriseMusic();
}

void PlayMemorisedMusic(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  if (TScripterSystem* system = SystemOf(s)) system->PlayMemorisedMusic();
}

void PlaySound(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = SystemOf(s);
  if (!system) return;
  // A sound named kSilenceName stops the sounds playing instead of being played.
  if (line.Text == kSilenceName) system->StopSounds();
  else system->PlaySound(SoundOf(line.Text, line.Param(0), line.Param(1), line.Param(2)));
}

void PlayMovie(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = SystemOf(s);
  if (!system) return;
  // With a nonzero p0, p1 and p2 are variable ids: p0 = 1 and p1 = 5 put x at the value of
  // variable 5.
  const bool byVariables = line.Param(0) != 0;
  const int32_t x = byVariables ? s.GetVariable(line.Param(1)) : line.Param(1);
  const int32_t y = byVariables ? s.GetVariable(line.Param(2)) : line.Param(2);
  system->PlayMovie(line.Text, x, y, line.Param(3), line.Param(4));
}

void OpenSaveScreen(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  if (TScripterSystem* system = SystemOf(s)) system->OpenSaveScreen();
}

void AllowSaving(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // Any nonzero p0 allows saving; 0 forbids it.
  if (TScripterSystem* system = SystemOf(s)) system->SetSavingAllowed(line.Param(0) != 0);
}

void AllowMenu(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TScripterSystem* system = SystemOf(s)) system->SetMenuAllowed(line.Param(0) != 0);
}

void OpenShop(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = SystemOf(s);
  if (!system) return;
  // Only p0 and p1 reach the shop ahead of the goods. With 7 parameters, the goods are p4, p5 and
  // p6, and a line with 4 or fewer parameters gives an empty list.
  constexpr int32_t kFirstGood = 4;
  std::vector<int32_t> goods;
  for (int32_t k = kFirstGood; k < line.ParamCount(); ++k) goods.push_back(line.Param(k));
  s.Context().hooks.closeMessage();
  // The messages hook is optional, so marking is skipped when it is absent.
  if (TScripterMessages* messages = s.Context().hooks.messages) messages->MarkFromEvent();
  // The branch entry of the top frame at this line's indent is passed by address, so the shop
  // works on that entry in place.
  system->OpenShop(line.Param(0), line.Param(1), std::move(goods), &s.TopFrame().BranchEntry(line.Indent));
}

void OpenMainMenu(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  if (TScripterSystem* system = SystemOf(s)) system->OpenMainMenu();
}

namespace {

}  // namespace

void GameOver(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  if (TScripterSystem* system = SystemOf(s)) system->GameOver();
}

void ReturnToTitle(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  if (TScripterSystem* system = SystemOf(s)) system->ReturnToTitle();
}

// Only operands 3 and 8 are read from the system, and they read 0 when no system is hooked; every
// other operand goes to PartyCounterOperand.
int32_t CounterOperand(const TLcfgBaseScripter& s, int32_t which) {
  constexpr int32_t kSaveCount = 3, kMusicPosition = 8;
  if (which != kSaveCount && which != kMusicPosition) return PartyCounterOperand(s, which);
  const TScripterSystem* system = SystemOf(s);
  if (!system) return 0;
  return which == kSaveCount ? system->SaveCount() : system->MusicPosition();
}
