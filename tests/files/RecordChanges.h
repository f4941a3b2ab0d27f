#pragma once
// Moving every field of a record off what it holds, and checking that a record made by
// its constructor is in the state Clear leaves: a list reads each element into a record
// it has just made without clearing it again, so the two must never differ.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "files/Catalog.h"
#include "files/ChunkBytes.h"

// Moves every field of the record, and of the records nested in it, off whatever it
// holds; nested lists get one element more.
inline void ChangeEveryField(TCatalogBaseItem& record) {
  for (int32_t id = 1; id <= record.LastFieldId(); ++id) {
    TCatalogVarData var;
    record.DescribeField(id, var, true);
    switch (var.Kind) {
      case vdInteger: var.StoreInteger(var.IntegerValue() + 7); break;
      case vdByte: *static_cast<uint8_t*>(var.Data) ^= 0x5A; break;
      case vdString: *static_cast<std::string*>(var.Data) = "changed"; break;
      case vdFixed: std::memset(var.Data, 0x5A, static_cast<size_t>(var.Size)); break;
      case vdBlock: static_cast<TBlockData*>(var.Data)->Resize(3); break;
      case vdRecord:
      case vdList: {
        auto* nested = static_cast<TStreamable*>(var.Data);
        if (auto* list = dynamic_cast<TCatalog*>(nested)) list->Append();
        if (auto* inner = dynamic_cast<TCatalogBaseItem*>(nested)) ChangeEveryField(*inner);
        break;
      }
      default: break;
    }
  }
}

// Each nested record the record clears along with itself is what its own Clear leaves,
// as reading relies on: the first time a file gives it, it is not cleared again.
inline void ExpectNestedRecordsCleared(TCatalogBaseItem& record, const std::string& name) {
  for (int32_t id = 1; id <= record.LastFieldId(); ++id) {
    TCatalogVarData var;
    record.DescribeField(id, var, true);
    if (var.Kind != vdRecord || !var.ClearedWithOwner) continue;
    auto* nested = dynamic_cast<TCatalogBaseItem*>(static_cast<TStreamable*>(var.Data));
    ASSERT_NE(nested, nullptr) << name << " chunk " << id;
    const TByteVector asCleared = SaveBytes(*nested);
    nested->Clear();
    EXPECT_EQ(SaveBytes(*nested), asCleared) << name << " chunk " << id;
    ExpectNestedRecordsCleared(*nested, name + " chunk " + std::to_string(id));
  }
}

// A list element kind made by its constructor (the way a list makes the elements it
// reads) writes what the same kind writes once cleared: cleared as made, and, where Clear
// resets every field (`clearResetsAll`), cleared after every field was changed.
template <class TItem>
void ExpectMadeCleared(const char* name, bool clearResetsAll = true) {
  TItem made(3);
  const TByteVector madeBytes = SaveBytes(made);
  TItem cleared(3);
  cleared.Clear();
  EXPECT_EQ(SaveBytes(cleared), madeBytes) << name << ": cleared as made";
  ExpectNestedRecordsCleared(made, name);
  if (!clearResetsAll) return;
  TItem changed(3);
  ChangeEveryField(changed);
  changed.Clear();
  EXPECT_EQ(SaveBytes(changed), madeBytes) << name << ": cleared after a change";
  ExpectNestedRecordsCleared(changed, name);
}
