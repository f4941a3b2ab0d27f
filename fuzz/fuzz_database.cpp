// The database from hostile bytes: loading must end in the read error or in a database
// that writes back the same way twice, and the typed dump must cope with whatever
// loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "files/LD_DataBase.h"
#include "files/LD_Dump.h"

namespace {

std::vector<uint8_t> Save(TLctDataBase& db) {
  TMemoryStream out;
  db.SaveToStream(out);
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLctDataBase db;
  try {
    db.LoadFromBytes(std::span<const uint8_t>(data, size));
  } catch (const EGameError&) {
    return 0;
  }
  const std::vector<uint8_t> first = Save(db);
  TLctDataBase again;
  again.LoadFromBytes(first);
  if (Save(again) != first) std::abort();
  if (DataBaseToJson(again).empty()) std::abort();
  return 0;
}
