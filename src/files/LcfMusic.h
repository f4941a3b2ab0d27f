#pragma once
// A piece of music or a sound effect with its playback settings, as the database, the
// map tree, event commands and the runtime state name them. "(OFF)" means silence.

#include <cstdint>
#include <string>

#include "files/Catalog.h"

inline constexpr char kSilenceName[] = "(OFF)";

class TLcfMusic : public TCatalogBaseItem {
 public:
  TLcfMusic() { Clear(); }
  TLcfMusic(const TLcfMusic&) = default;
  TLcfMusic& operator=(const TLcfMusic&) = default;

  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  int32_t LastFieldId() const override { return 5; }
  const char* FieldName(int32_t id) const override;
  void Clear() override;
  // A direct copy, and only from another TLcfMusic.
  void Assign(TCatalogBaseItem& source) override;
  bool operator==(const TLcfMusic& other) const;

  std::string Name;     // file in "Music"
  int32_t FadeIn = 0;   // milliseconds
  int32_t Volume = 0;   // percent
  int32_t Tempo = 0;    // percent
  int32_t Balance = 0;  // 0 left to 100 right, 50 centred
};

class TLcfSound : public TCatalogBaseItem {
 public:
  TLcfSound() { Clear(); }
  TLcfSound(const TLcfSound&) = default;
  TLcfSound& operator=(const TLcfSound&) = default;

  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  int32_t LastFieldId() const override { return 5; }
  const char* FieldName(int32_t id) const override;
  void Clear() override;
  // A direct copy, and only from another TLcfSound.
  void Assign(TCatalogBaseItem& source) override;
  bool operator==(const TLcfSound& other) const;

  std::string Name;     // file in "Sound"
  int32_t Volume = 0;   // percent
  int32_t Tempo = 0;    // percent
  int32_t Balance = 0;  // 50 centred
};
