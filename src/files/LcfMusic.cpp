#include "files/LcfMusic.h"

namespace {

constexpr int32_t kDefaultVolume = 100;
constexpr int32_t kDefaultTempo = 100;
constexpr int32_t kDefaultBalance = 50;

// The chunks both records share; the music adds its fade-in as chunk 2.
template <class TRecord>
void DescribeSharedField(TRecord& record, int32_t id, TCatalogVarData& var) {
  switch (id) {
    // An empty name must survive a save, as it clears to "(OFF)".
    case 1: var.SetString(&record.Name, false); break;
    case 3: var.SetInteger(&record.Volume, kDefaultVolume); break;
    case 4: var.SetInteger(&record.Tempo, kDefaultTempo); break;
    case 5: var.SetInteger(&record.Balance, kDefaultBalance); break;
    default: break;
  }
}

template <class TRecord>
void ClearShared(TRecord& record) {
  // Records are mostly cleared as they are made and again by their owner's Clear: a name
  // that is "(OFF)" already is not copied again.
  if (record.Name != kSilenceName) record.Name = kSilenceName;
  record.Volume = kDefaultVolume;
  record.Tempo = kDefaultTempo;
  record.Balance = kDefaultBalance;
}

// Names for readable dumps, by chunk id; the sound has no fade-in (chunk 2).
constexpr const char* kFieldNames[] = {nullptr, "Name", "FadeIn", "Volume", "Tempo", "Balance"};

const char* NameOf(int32_t id) { return id >= 1 && id <= 5 ? kFieldNames[id] : nullptr; }

}  // namespace

const char* TLcfMusic::FieldName(int32_t id) const { return NameOf(id); }

const char* TLcfSound::FieldName(int32_t id) const { return id == 2 ? nullptr : NameOf(id); }

void TLcfMusic::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  if (id == 2) var.SetInteger(&FadeIn, 0);
  else DescribeSharedField(*this, id, var);
}

void TLcfMusic::Clear() {
  ClearShared(*this);
  FadeIn = 0;
}

void TLcfMusic::Assign(TCatalogBaseItem& source) {
  if (const auto* music = dynamic_cast<const TLcfMusic*>(&source)) *this = *music;
}

bool TLcfMusic::operator==(const TLcfMusic& other) const {
  return Name == other.Name && FadeIn == other.FadeIn && Volume == other.Volume && Tempo == other.Tempo &&
         Balance == other.Balance;
}

void TLcfSound::DescribeField(int32_t id, TCatalogVarData& var, bool) { DescribeSharedField(*this, id, var); }

void TLcfSound::Clear() { ClearShared(*this); }

void TLcfSound::Assign(TCatalogBaseItem& source) {
  if (const auto* sound = dynamic_cast<const TLcfSound*>(&source)) *this = *sound;
}

bool TLcfSound::operator==(const TLcfSound& other) const {
  return Name == other.Name && Volume == other.Volume && Tempo == other.Tempo && Balance == other.Balance;
}
