// The demo game's songs, written out as Standard MIDI files (format 1, 96 ticks per
// quarter note, General MIDI instruments).
//
// A song is a tempo and a few parts; a part is one instrument on one channel playing a
// line of notes. The note lines read like this:
//   "C4"      middle C;  "F#3", "Bb4"  sharps and flats;  "C4+E4+G4"  a chord;
//   ":4"      a length in sixteenth notes (4 a quarter, 16 a whole bar), which carries
//             over to the following notes until another length is given;
//   "r"       a rest;  "|"  a bar line, only for the reader.
// Drum parts (channel 10) name drums instead of notes: k kick, s snare, h closed hat,
// o open hat, c crash, t low tom, m high tom.
//
// Looping: the player jumps back to the loop marker (controller 111) after the song's
// last event, or to the start when there is none. A marker at the very end makes a
// jingle that plays once and then stays silent.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "files/ByteWriter.h"
#include "tools/demo_assets.h"
#include "tools/demo_audio.h"

namespace demo {

namespace {

constexpr int kDivision = 96;               // ticks per quarter note
constexpr int kSixteenth = kDivision / 4;   // the unit of note lengths
constexpr int kDrumChannel = 9;
constexpr int kLoopMarker = 111;
constexpr int kNoLoop = -1, kLoopAtEnd = -2;

struct Part {
  int channel;
  int program;  // General MIDI, counted from 0
  int volume;   // controller 7
  int pan;      // controller 10, 64 centre
  int velocity;
  int gate;     // per cent of each note's length that sounds
  std::string notes;
};

struct Song {
  const char* name;
  int bpm;
  int loopAt;  // in sixteenths from the start; kNoLoop or kLoopAtEnd
  std::vector<Part> parts;
};

// ---- The songs ----

const std::vector<Song>& Songs() {
  static const std::vector<Song> songs = {
      {"Title", 84, kNoLoop,
       {
           {0, 60, 100, 64, 96, 95,  // French horn
            "E4:4 G4 C5:8 | B4:4 A4 E5:8 | F4:4 A4 C5 F5 | D5:12 r:4 | "
            "E5:4 D5:2 C5 G4:8 | A4:4 B4:2 C5 E5:8 | F5:4 E5:2 D5 D5:4 B4 | C5:16"},
           {1, 48, 80, 44, 70, 100,  // strings
            "C4+E4+G4:16 | A3+C4+E4 | A3+C4+F4 | B3+D4+G4 | C4+E4+G4 | A3+C4+E4 | A3+C4+F4:8 B3+D4+G4 | C4+E4+G4:16"},
           {2, 46, 90, 84, 80, 90,  // harp
            "C3:2 G3 C4 E4 G4 E4 C4 G3 | A2 E3 A3 C4 E4 C4 A3 E3 | F2 C3 F3 A3 C4 A3 F3 C3 | "
            "G2 D3 G3 B3 D4 B3 G3 D3 | C3 G3 C4 E4 G4 E4 C4 G3 | A2 E3 A3 C4 E4 C4 A3 E3 | "
            "F2 C3 F3 A3 G2 D3 G3 B3 | C3 G3 C4 E4 G4:8"},
           {3, 43, 90, 64, 80, 100,  // contrabass
            "C2:16 | A1 | F1 | G1 | C2 | A1 | F1:8 G1 | C2:16"},
       }},
      {"Town", 104, kNoLoop,
       {
           {0, 73, 100, 64, 96, 90,  // flute
            "A4:4 C5:2 A4 G4:4 F4 | G4:4 E4:2 G4 C5:8 | D5:4 C5:2 A4 F4:4 A4 | G4:6 F4:2 D4:8 | "
            "A4:4 C5:2 A4 G4:4 F4 | G4:4 A4:2 Bb4 C5:8 | D5:4 Bb4 E5 C5 | F5:12 r:4"},
           {1, 24, 85, 40, 72, 70,  // nylon guitar, bass note and chord
            "F3:4 A3+C4+F4 C3 A3+C4+F4 | C3 G3+C4+E4 G2 G3+C4+E4 | D3 A3+D4+F4 A2 A3+D4+F4 | "
            "Bb2 Bb3+D4+F4 F2 Bb3+D4+F4 | F3 A3+C4+F4 C3 A3+C4+F4 | C3 G3+C4+E4 G2 G3+C4+E4 | "
            "Bb2 Bb3+D4+F4 C3 G3+C4+E4 | F3 A3+C4+F4 F2:8"},
           {2, 32, 90, 64, 80, 80,  // acoustic bass
            "F2:8 C3 | C2 G2 | D2 A2 | Bb1 F2 | F2 C3 | C2 G2 | Bb1 C2 | F2 F2"},
       }},
      {"Field", 126, kNoLoop,
       {
           {0, 56, 95, 64, 92, 90,  // trumpet
            "D4:4 F#4:2 A4 D5:6 A4:2 | B4:4 A4:2 G4 B4:8 | A4:4 G4:2 F#4 E4:4 A4 | F#4:12 r:4 | "
            "B4:4 D5:2 B4 F#4:4 B4 | G4:4 B4:2 D5 G5:8 | E5:4 D5:2 B4 C#5:4 E5 | D5:12 r:4"},
           {1, 48, 75, 40, 64, 100,  // strings
            "D4+F#4+A4:16 | D4+G4+B4 | C#4+E4+A4 | D4+F#4+A4 | D4+F#4+B4 | D4+G4+B4 | "
            "E4+G4+B4:8 C#4+E4+A4 | D4+F#4+A4:16"},
           {2, 33, 90, 64, 84, 80,  // fingered bass
            "D2:4 D2:2 A2 D2:4 A2 | G2:4 G2:2 D3 G2:4 D3 | A2:4 A2:2 E3 A2:4 E3 | D2:4 D2:2 A2 D2:4 A2 | "
            "B1:4 B1:2 F#2 B1:4 F#2 | G2:4 G2:2 D3 G2:4 D3 | E2:4 E2:2 B2 A2:4 E2 | D2:4 D2:2 A2 D2:8"},
           {kDrumChannel, 0, 80, 64, 80, 50,
            "k+h:2 h s+h h k+h k+h s+h h | k+h h s+h h k+h k+h s+h h | k+h h s+h h k+h k+h s+h h | "
            "k+h h s+h h k+h s s s | k+h h s+h h k+h k+h s+h h | k+h h s+h h k+h k+h s+h h | "
            "k+h h s+h h k+h k+h s+h h | k+c:4 s:2 s s:4 s"},
       }},
      {"Dungeon", 72, kNoLoop,
       {
           {0, 75, 85, 70, 80, 95,  // pan flute
            "A4:8 C5:4 B4 | A4:12 r:4 | F4:8 A4:4 G4 | E4:12 G#4:4 | "
            "A4:8 C5:4 E5 | D5:4 C5 A4:8 | F4:4 D4 E4 B3 | A3:12 r:4"},
           {1, 42, 90, 50, 76, 85,  // cello
            "A2:2 E3 A3 E3 A2 E3 A3 E3 | F2 C3 F3 C3 F2 C3 F3 C3 | D2 A2 D3 A2 D2 A2 D3 A2 | "
            "E2 B2 E3 B2 E2 B2 E3 B2 | A2 E3 A3 E3 A2 E3 A3 E3 | F2 C3 F3 C3 F2 C3 F3 C3 | "
            "D2 A2 D3 A2 E2 B2 E3 B2 | A2 E3 A3 E3 A2:8"},
           {2, 52, 60, 84, 60, 100,  // choir
            "A3+C4+E4:16 | A3+C4+F4 | A3+D4+F4 | G#3+B3+E4 | A3+C4+E4 | A3+C4+F4 | A3+D4+F4:8 G#3+B3+E4 | "
            "A3+C4+E4:16"},
       }},
      {"Battle", 152, 16,
       {
           {0, 81, 90, 64, 100, 90,  // sawtooth lead
            "E4:2 E4 r E4 G4 r A4 B4 | "
            "E5:4 B4:2 E5 G5:4 F#5:2 E5 | E5 D5 C5:4 G4 C5 | D5 A4:2 D5 F#5:4 E5:2 D5 | D#5:6 B4:2 F#4:8 | "
            "E5:4 G5:2 E5 B5:4 A5:2 G5 | G5 F#5 E5:4 C5 E5 | A5 G5:2 F#5 E5:4 C5 | B4 D#5 F#5 B5"},
           {1, 61, 80, 40, 90, 80,  // brass section stabs
            "E3+B3:2 E3+B3 r E3+B3 G3+D4 r A3+E4 B3+F#4 | "
            "E4+G4+B4:3 E4+G4+B4 E4+G4+B4:2 r:8 | E4+G4+C5:3 E4+G4+C5 E4+G4+C5:2 r:8 | "
            "D4+F#4+A4:3 D4+F#4+A4 D4+F#4+A4:2 r:8 | D#4+F#4+B4:3 D#4+F#4+B4 D#4+F#4+B4:2 r:8 | "
            "E4+G4+B4:3 E4+G4+B4 E4+G4+B4:2 r:8 | E4+G4+C5:3 E4+G4+C5 E4+G4+C5:2 r:8 | "
            "E4+A4+C5:3 E4+A4+C5 E4+A4+C5:2 r:8 | D#4+F#4+B4:3 D#4+F#4+B4 D#4+F#4+B4:2 r:8"},
           {2, 34, 95, 64, 96, 75,  // picked bass
            "E2:2 E2 r E2 G2 r A2 B2 | E2 E2 E2 E2 E2 E2 E2 E2 | C2 C2 C2 C2 C2 C2 C2 C2 | "
            "D2 D2 D2 D2 D2 D2 D2 D2 | B1 B1 B1 B1 B1 B1 B1 B1 | E2 E2 E2 E2 E2 E2 E2 E2 | "
            "C2 C2 C2 C2 C2 C2 C2 C2 | A1 A1 A1 A1 A1 A1 A1 A1 | B1 B1 B1 B1 B1 B1 B1 B1"},
           {kDrumChannel, 0, 85, 64, 96, 50,
            "k+c:2 r s k s r s+m t | "
            "k+c h s+h h k+h k+h s+h h | k+h h s+h h k+h k+h s+h h | k+h h s+h h k+h k+h s+h h | "
            "k+h h s+h h k+h s m t | k+c h s+h h k+h k+h s+h h | k+h h s+h h k+h k+h s+h h | "
            "k+h h s+h h k+h k+h s+h h | k+h s s s s+m s+m s+t s+t"},
       }},
      {"Victory", 140, kLoopAtEnd,
       {
           {0, 56, 100, 64, 110, 90,  // trumpet
            "G4:2 C5 E5 G5:6 E5:2 G5 | A5:4 G5:2 F5 E5:4 D5 | E5:2 F5 G5 A5 B5:4 D6 | C6:12 r:4"},
           {1, 61, 80, 44, 90, 95,  // brass section
            "C4+E4+G4:16 | C4+F4+A4 | D4+G4+B4 | E4+G4+C5:12 r:4"},
           {2, 57, 85, 84, 90, 90,  // trombone
            "C3:8 G2 | F2 A2 | G2 B2 | C3:12 r:4"},
           {kDrumChannel, 0, 85, 64, 100, 50,
            "k+c:4 s:2 s k:4 s | k s:2 s k:4 s | k s:2 s s s s s | k+c:12 r:4"},
       }},
      {"Inn", 90, kLoopAtEnd,
       {
           {0, 10, 100, 64, 90, 100,  // music box
            "G5:4 D5 B4 D5 | C5 E5 A4 F#4 | G4:12 r:4"},
           {1, 49, 70, 64, 64, 100,  // slow strings
            "G3+B3+D4:16 | A3+C4+E4:8 D3+F#3+A3 | G3+B3+D4:12 r:4"},
       }},
  };
  return songs;
}

// ---- Reading note lines ----

struct Note {
  int key;  // MIDI key
  int start, length;  // ticks
};

int DrumKey(char name) {
  static const std::map<char, int> drums = {{'k', 36}, {'s', 38}, {'h', 42}, {'o', 46},
                                            {'c', 49}, {'t', 45}, {'m', 48}};
  const auto found = drums.find(name);
  if (found == drums.end()) throw std::runtime_error(std::string("unknown drum ") + name);
  return found->second;
}

int PitchKey(const std::string& name) {
  static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  size_t i = 0;
  int key = steps.at(name[i++]);
  if (i < name.size() && name[i] == '#') ++key, ++i;
  if (i < name.size() && name[i] == 'b') --key, ++i;
  const int octave = std::stoi(name.substr(i));
  return 12 * (octave + 1) + key;  // C4 is 60
}

// Turns a note line into timed notes; returns the line's length in ticks.
int ReadNotes(const std::string& line, bool drums, std::vector<Note>& notes) {
  std::istringstream words(line);
  std::string word;
  int at = 0, length = 4 * kSixteenth;
  while (words >> word) {
    if (word == "|") continue;
    const size_t colon = word.find(':');
    if (colon != std::string::npos) length = std::stoi(word.substr(colon + 1)) * kSixteenth;
    const std::string sound = word.substr(0, colon);
    if (sound != "r") {
      std::istringstream chord(sound);
      std::string one;
      while (std::getline(chord, one, '+')) notes.push_back({drums ? DrumKey(one[0]) : PitchKey(one), at, length});
    }
    at += length;
  }
  return at;
}

// ---- Writing the file ----

struct Event {
  int tick;
  int order;  // at one tick: note-offs first, then set-up, then note-ons
  std::vector<uint8_t> bytes;
};

void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buffer[5];
  int n = 0;
  do {
    buffer[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n--) out.push_back(static_cast<uint8_t>(buffer[n] | (n ? 0x80 : 0)));
}

std::vector<uint8_t> TrackChunk(std::vector<Event> events, int endTick) {
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::vector<uint8_t> body;
  int last = 0;
  for (const auto& e : events) {
    PutVarLen(body, static_cast<uint32_t>(e.tick - last));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    last = e.tick;
  }
  PutVarLen(body, static_cast<uint32_t>(std::max(0, endTick - last)));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});  // end of track
  std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
  AppendU32Be(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

Event Channel(int tick, int order, int status, int channel, int a, int b = -1) {
  Event e{tick, order, {static_cast<uint8_t>(status | channel), static_cast<uint8_t>(a)}};
  if (b >= 0) e.bytes.push_back(static_cast<uint8_t>(b));
  return e;
}

Event Meta(int tick, uint8_t type, std::vector<uint8_t> data) {
  Event e{tick, 1, {}};
  e.bytes.reserve(3 + data.size());  // sized first: g++ 12 at -O3 warns falsely on growing it
  for (const uint8_t byte : {uint8_t{0xFF}, type, static_cast<uint8_t>(data.size())}) e.bytes.push_back(byte);
  e.bytes.insert(e.bytes.end(), data.begin(), data.end());
  return e;
}

std::vector<Event> PartEvents(const Part& part, const std::vector<Note>& notes) {
  std::vector<Event> events;
  if (part.channel != kDrumChannel) events.push_back(Channel(0, 1, 0xC0, part.channel, part.program));
  events.push_back(Channel(0, 1, 0xB0, part.channel, 7, part.volume));
  events.push_back(Channel(0, 1, 0xB0, part.channel, 10, part.pan));
  events.push_back(Channel(0, 1, 0xB0, part.channel, 91, 40));  // a little reverb
  for (const auto& n : notes) {
    const int sounding = std::max(kSixteenth / 4, n.length * part.gate / 100);
    events.push_back(Channel(n.start, 2, 0x90, part.channel, n.key, part.velocity));
    events.push_back(Channel(n.start + sounding, 0, 0x80, part.channel, n.key, 0));
  }
  return events;
}

std::vector<uint8_t> SongFile(const Song& song) {
  std::vector<std::vector<Event>> tracks;
  int length = 0;
  for (const auto& part : song.parts) {
    std::vector<Note> notes;
    const int partLength = ReadNotes(part.notes, part.channel == kDrumChannel, notes);
    // Parts of different lengths would drift apart at every loop.
    if (length && partLength != length) throw std::runtime_error(std::string("parts differ in length in ") + song.name);
    length = partLength;
    tracks.push_back(PartEvents(part, notes));
  }
  // The conductor track: tempo, 4/4 time and the loop marker.
  const uint32_t tempo = 60000000u / static_cast<uint32_t>(song.bpm);
  std::vector<Event> conductor = {
      Meta(0, 0x03, std::vector<uint8_t>(song.name, song.name + std::char_traits<char>::length(song.name))),
      Meta(0, 0x58, {4, 2, 24, 8}),
      Meta(0, 0x51, {uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)}),
  };
  if (song.loopAt != kNoLoop) {
    const int loopTick = song.loopAt == kLoopAtEnd ? length : song.loopAt * kSixteenth;
    conductor.push_back(Channel(loopTick, 1, 0xB0, 0, kLoopMarker, 0));
  }
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  const size_t trackCount = tracks.size() + 1;
  out.insert(out.end(), {uint8_t(trackCount >> 8), uint8_t(trackCount), uint8_t(kDivision >> 8), uint8_t(kDivision)});
  auto first = TrackChunk(conductor, length);
  out.insert(out.end(), first.begin(), first.end());
  for (auto& events : tracks) {
    auto chunk = TrackChunk(std::move(events), length);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace

void WriteDemoMusic(const std::filesystem::path& musicDir) {
  for (const auto& song : Songs()) WriteAssetFile(musicDir / (std::string(song.name) + ".mid"), SongFile(song));
}

}  // namespace demo
