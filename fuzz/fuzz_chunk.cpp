// Chunk files from hostile bytes: the generic reader into records and lists of every
// field kind, the top-level chunk loop of the database and saves, and the generic
// chunk tree of the dump tool. Whatever loads must write back the same way twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "../tests/files/SampleRecords.h"
#include "files/ChunkDump.h"
#include "files/ChunkTree.h"
#include "files/LcfStream.h"

namespace {

std::vector<uint8_t> Save(TStreamable& object) {
  TMemoryStream out;
  object.SaveToStream(out);
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

// Reading what was written and writing it again must give the same bytes.
template <class TObject>
void CheckStableRewrite(TObject& loaded) {
  const std::vector<uint8_t> first = Save(loaded);
  TObject again;
  TMemoryStream in(first);
  again.LoadFromStream(in);
  if (Save(again) != first) std::abort();
}

template <class TObject>
void LoadAndRewrite(std::span<const uint8_t> bytes) {
  TObject object;
  try {
    TMemoryStream in(bytes);
    object.LoadFromStream(in);
  } catch (const EGameError&) {
    return;
  }
  CheckStableRewrite(object);
}

// The layout of the database and the saves: chunks up to the end of the stream.
void LoadTopLevelChunks(std::span<const uint8_t> bytes) {
  TSampleRecord record;
  TCatalogOf<TSampleItem> list;
  try {
    TMemoryStream in(bytes);
    ReadChunksToEnd(in, [&](int32_t id) {
      if (id == 1) record.LoadFromStream(in);
      if (id == 2) list.LoadFromStream(in);
      return id != 3;
    });
  } catch (const EGameError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  LoadAndRewrite<TSampleRecord>(bytes);
  LoadAndRewrite<TCatalogOf<TSampleItem>>(bytes);
  LoadAndRewrite<TLcfMusic>(bytes);
  LoadTopLevelChunks(bytes);
  const std::string json = ChunkFileToJson(ParseChunkFile(bytes));
  if (json.empty()) std::abort();
  return 0;
}
