#pragma once
// Small Standard MIDI Files made in code, for the sequencer's tests and benchmark.

#include <cstdint>
#include <vector>

namespace midi_fixtures {

using Bytes = std::vector<uint8_t>;

// A variable-length number: seven bits a byte, most significant first.
inline Bytes Number(uint32_t value) {
  Bytes groups{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return groups;
}

inline void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

inline void AppendBigEndian(Bytes& to, uint32_t value, int size) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) to.push_back(static_cast<uint8_t>(value >> shift));
}

// A track's bytes: each event is a delta time and the bytes after it.
class Track {
 public:
  Track& At(uint32_t delta, const Bytes& event) {
    Append(bytes_, Number(delta));
    Append(bytes_, event);
    return *this;
  }
  Track& Tempo(uint32_t delta, uint32_t micros) {
    return At(delta, {0xFF, 0x51, 0x03, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)});
  }
  Track& End(uint32_t delta = 0) { return At(delta, {0xFF, 0x2F, 0x00}); }
  const Bytes& Raw() const { return bytes_; }

 private:
  Bytes bytes_;
};

inline Bytes MidiFile(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
  Bytes file{'M', 'T', 'h', 'd'};
  AppendBigEndian(file, 6, 4);
  AppendBigEndian(file, format, 2);
  AppendBigEndian(file, static_cast<uint32_t>(tracks.size()), 2);
  AppendBigEndian(file, division, 2);
  for (const Bytes& track : tracks) {
    Append(file, {'M', 'T', 'r', 'k'});
    AppendBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    Append(file, track);
  }
  return file;
}

inline Bytes OneTrackFile(const Track& track, uint16_t division = 96) { return MidiFile(0, division, {track.Raw()}); }

}  // namespace midi_fixtures
