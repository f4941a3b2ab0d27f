#pragma once
// Records and numbered lists that serialise themselves as chunks.
//
// A record never touches bytes: asked about a chunk id, it describes the field with
// that number in a TCatalogVarData, and one generic reader and one generic writer do
// the rest. Every persistent object is a TCatalogBaseItem (a record), a TCatalogItem
// (an element of a numbered list) or a TCatalog (the list).

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "files/LcfStream.h"

// How a field looks in a file. Never stored: both sides know it from the description.
enum TVarKind : uint8_t {
  vdInteger = 0,  // a number; left out when equal to its default
  vdFixed = 1,    // raw bytes of a fixed size; always written
  vdBlock = 2,    // raw bytes of a variable-size buffer; always written
  vdString = 3,   // the string's bytes; always written unless flagged to skip empty
  vdList = 4,     // a nested object's own serialised form; always written
  vdRecord = 5,   // the same as vdList
  vdByte = 6,     // one raw byte; left out when equal to its default
  vdReal = 7,     // an 8-byte double; left out when equal to its default
  vdNone = 8,     // no such field
};

// The buffer of a vdBlock field: little-endian 8-, 16- or 32-bit elements kept as the
// bytes the file holds. The element count a record keeps in another field may
// disagree with the bytes a file gave, so element access is bounded by the bytes.
class TBlockData {
 public:
  int64_t ByteSize() const { return static_cast<int64_t>(bytes_.size()); }
  void Resize(int64_t byteSize) { bytes_.resize(static_cast<size_t>(byteSize < 0 ? 0 : byteSize)); }
  // Becomes a copy of `bytes`.
  void Assign(std::span<const uint8_t> bytes) { bytes_.assign(bytes.begin(), bytes.end()); }
  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }

  template <class T>
  int64_t Count() const {
    return ByteSize() / static_cast<int64_t>(sizeof(T));
  }
  // The part of `count` elements the buffer really holds.
  template <class T>
  int64_t ClampCount(int64_t count) const {
    return count < 0 ? 0 : (count < Count<T>() ? count : Count<T>());
  }
  // 0 for an element the buffer does not hold.
  template <class T>
  T Get(int64_t index) const {
    T value{};
    if (index >= 0 && index < Count<T>()) std::memcpy(&value, bytes_.data() + index * sizeof(T), sizeof(T));
    return value;
  }
  // Ignored for an element the buffer does not hold.
  template <class T>
  void Set(int64_t index, T value) {
    if (index >= 0 && index < Count<T>()) std::memcpy(bytes_.data() + index * sizeof(T), &value, sizeof(T));
  }

  bool operator==(const TBlockData&) const = default;

 private:
  std::vector<uint8_t> bytes_;
};

// The description of one field, filled in by a record's DescribeField.
struct TCatalogVarData {
  TVarKind Kind = vdNone;
  // The field: an integer, byte, double, std::string, TBlockData, TStreamable or raw
  // fixed-size memory, as the kind and the setter used say.
  void* Data = nullptr;
  // Bytes of vdFixed, vdBlock (count times element size: the bytes written), vdByte
  // (1) and vdReal (8). 64-bit, as a count from a file times 4 may not fit 32 bits.
  int64_t Size = 0;
  int32_t DefaultInteger = 0;
  uint8_t DefaultByte = 0;
  double DefaultReal = 0.0;
  bool SkipEmpty = false;
  // vdRecord: the owner's Clear clears this record too, so the first time a file gives it
  // in the owner it is read without being cleared again.
  bool ClearedWithOwner = false;
  // Width in bytes of a vdInteger field in memory (4, 2 or 1) and whether it is signed;
  // a narrower field keeps the low bits of the value read and writes its own value.
  uint8_t IntegerWidth = 4;
  bool IntegerSigned = true;

  // Every record describes a field per chunk read or written, so these are inline.
  void SetInteger(int32_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 4, true); }
  void SetInteger(int16_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 2, true); }
  void SetInteger(uint16_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 2, false); }
  void SetInteger(int8_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 1, true); }
  void SetInteger(uint8_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 1, false); }
  void SetByte(uint8_t* data, uint8_t defaultValue) {
    Kind = vdByte;
    Data = data;
    Size = 1;
    DefaultByte = defaultValue;
  }
  void SetReal(double* data, double defaultValue) {
    Kind = vdReal;
    Data = data;
    Size = 8;
    DefaultReal = defaultValue;
  }
  void SetString(std::string* data, bool skipEmpty) {
    Kind = vdString;
    Data = data;
    Size = 0;
    SkipEmpty = skipEmpty;
  }
  // vdFixed: `size` raw bytes at `data`.
  void SetData(TVarKind kind, void* data, int64_t size) {
    if (kind != vdFixed) ThrowWrongKind();
    SetDataField(kind, data, size);
  }
  // vdBlock: the first `size` bytes of the buffer are written (fewer if it holds fewer).
  void SetData(TVarKind kind, TBlockData* data, int64_t size) {
    if (kind != vdBlock) ThrowWrongKind();
    SetDataField(kind, data, size);
  }
  // vdRecord or vdList: the owned nested object.
  void SetData(TVarKind kind, TStreamable* data) {
    if (kind != vdRecord && kind != vdList) ThrowWrongKind();
    SetDataField(kind, data, 0);
  }
  // vdRecord: an owned nested record that the owner's Clear clears too, of a class read
  // by the generic reader alone (see kReadByGenericReader).
  template <class TRecord>
  void SetClearedRecord(TRecord* data);

  // The vdInteger field's value, widened from its width in memory.
  int32_t IntegerValue() const;
  void StoreInteger(int32_t value) const;

 private:
  [[noreturn]] static void ThrowWrongKind();
  void SetIntegerField(void* data, int32_t defaultValue, uint8_t width, bool isSigned) {
    Kind = vdInteger;
    Data = data;
    Size = 0;
    DefaultInteger = defaultValue;
    IntegerWidth = width;
    IntegerSigned = isSigned;
  }
  void SetDataField(TVarKind kind, void* data, int64_t size) {
    Kind = kind;
    Data = data;
    Size = size;
    DefaultInteger = std::numeric_limits<int32_t>::max();
    ClearedWithOwner = false;
  }
};

// A record: serialised as its chunks in ascending id order and a closing 0.
class TCatalogBaseItem : public TStreamable {
 public:
  // Chunk ids run from 1 to this.
  static constexpr int32_t kLastFieldId = 999;

  // Describes the field of chunk `id`, or leaves `var` at vdNone. `reading` is true
  // while loading: a record may size a buffer for it, or answer vdNone when writing
  // to leave out an array that still holds its defaults everywhere.
  virtual void DescribeField(int32_t id, TCatalogVarData& var, bool reading) = 0;
  // The highest chunk id DescribeField ever answers for; the writer asks no further.
  // Only a speed-up for small records: leaving it at 999 is always correct.
  virtual int32_t LastFieldId() const { return kLastFieldId; }
  // The name of the field of chunk `id` for readable dumps ("ChipSetId"), or null
  // where the record gives none.
  virtual const char* FieldName(int32_t id) const {
    (void)id;
    return nullptr;
  }
  // Sets every field to the default its DescribeField declares. Reading calls it first.
  virtual void Clear() {}
  // Becomes a copy of `source` by writing it and reading the bytes back. Not const:
  // writing may bring the source's encoded form up to date.
  virtual void Assign(TCatalogBaseItem& source);
  // The generic reader: a chunk the record does not describe is skipped, a repeated
  // one overwrites, and each body is read only within its own chunk.
  void LoadFromStream(TStream& stream) override;
  // The generic writer: defaults are left out.
  void SaveToStream(TStream& stream) override;

 protected:
  TCatalogBaseItem() = default;
  TCatalogBaseItem(const TCatalogBaseItem&) = default;
  TCatalogBaseItem& operator=(const TCatalogBaseItem&) = default;
};

// Whether TRecord has no reader of its own: one that reads before the generic reader
// could hand the mark that a record is cleared (TStream::MarkRecordCleared) to another.
template <class TRecord>
inline constexpr bool kReadByGenericReader =
    std::is_same_v<decltype(&TRecord::LoadFromStream), void (TCatalogBaseItem::*)(TStream&)>;

template <class TRecord>
void TCatalogVarData::SetClearedRecord(TRecord* data) {
  static_assert(kReadByGenericReader<TRecord>);
  SetDataField(vdRecord, static_cast<TStreamable*>(data), 0);
  ClearedWithOwner = true;
}

// An element of a numbered list: its number and its name. The name is not serialised
// here; nearly every element class describes it as chunk 1, skipped when empty.
class TCatalogItem : public TCatalogBaseItem {
 public:
  explicit TCatalogItem(int32_t index = 0) : Index(index) {}

  virtual void SetIndex(int32_t index) { Index = index; }
  // Empties the name; a derived Clear calls this first. The index is kept.
  void Clear() override { Name.clear(); }

  int32_t Index;
  std::string Name;
};

// How a list makes its elements: a new element with the given index, cleared, on the
// heap or in memory the list provides (of Size bytes, aligned for any object).
struct TCatalogItemClass {
  std::unique_ptr<TCatalogItem> (*Make)(int32_t index);
  TCatalogItem* (*MakeAt)(void* place, int32_t index);
  size_t Size;
};

// Ends an element's life: an element in a list's pool is only destroyed, as the pool
// owns its memory.
struct TCatalogItemDeleter {
  bool InPool = false;
  void operator()(TCatalogItem* item) const {
    if (InPool) item->~TCatalogItem();
    else delete item;
  }
};
using TCatalogItemPtr = std::unique_ptr<TCatalogItem, TCatalogItemDeleter>;

// Memory for the elements a list reads, taken in blocks: reading a table of thousands of
// elements asks the allocator for a few blocks rather than once per element. A slot is
// not reused when its element goes; the list frees the blocks once it holds no element.
class TCatalogItemPool {
 public:
  TCatalogItemPool() = default;
  TCatalogItemPool(TCatalogItemPool&& other) noexcept { *this = std::move(other); }
  TCatalogItemPool& operator=(TCatalogItemPool&& other) noexcept;
  ~TCatalogItemPool() { Release(); }

  // Room for a slot of `size` bytes, a multiple of kAlignment.
  bool HasRoom(size_t size) const { return size <= static_cast<size_t>(end_ - next_); }
  // Starts a new block of `slots` slots of `size` bytes.
  void AddBlock(size_t size, size_t slots);
  // A slot of `size` bytes; call HasRoom first.
  void* Take(size_t size) { return std::exchange(next_, next_ + size); }
  // Frees every block: only once no element lives in them.
  void Release();

  static constexpr size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

 private:
  // Each block starts with a link to the block made before it, so that a small list's
  // pool costs one allocation.
  struct TBlock {
    std::unique_ptr<std::byte[]> Previous;
  };
  static constexpr size_t kBlockHeader = (sizeof(TBlock) + kAlignment - 1) / kAlignment * kAlignment;

  std::unique_ptr<std::byte[]> last_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

// A numbered list of owned elements of one class, always sorted by ascending index.
// Serialised as a count, then each element's index and record body.
class TCatalog : public TStreamable {
 public:
  explicit TCatalog(const TCatalogItemClass& itemClass) : itemClass_(&itemClass) {}
  TCatalog(const TCatalog&) = delete;
  TCatalog& operator=(const TCatalog&) = delete;
  TCatalog(TCatalog&&) = default;
  // Empties this list first: its elements must go before the pool they may live in.
  TCatalog& operator=(TCatalog&& other) noexcept;

  virtual void LoadItem(int32_t position, TStream& stream);
  virtual void SaveItem(int32_t position, TStream& stream);
  // Becomes a copy of `source`, element by element.
  virtual void Assign(TCatalog& source);
  // Reads a list body; elements end up sorted by index, and an index listed twice
  // gives one element holding the later entry. On an error the list is left empty.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The element at a 0-based position, or null outside the list.
  TCatalogItem* ItemAt(int64_t position) const;
  // The element with this index, or null.
  TCatalogItem* Find(int32_t index) const;
  // The element with this index, made and put in its place when missing.
  TCatalogItem& GetOrCreate(int32_t index);
  // A new element numbered one past the last (1 for an empty list).
  TCatalogItem& Append();
  // Removes the element with this index and numbers those after it one lower, so
  // the indexes stay without gaps.
  void Delete(int32_t index);
  // Removes the element with this index; the others keep their indexes.
  void Remove(int32_t index);
  // Empties the list, then makes elements 1 to count.
  void Resize(int32_t count);
  void Clear() {
    items_.clear();
    pool_.Release();
  }
  // Reading a list of more elements raises ELcfReadError: elements can be large records
  // that a file describes in two bytes each.
  void SetMaxCount(int32_t count) { maxCount_ = count; }

  const std::vector<TCatalogItemPtr>& Items() const { return items_; }
  std::unique_ptr<TCatalogItem> CreateItem(int32_t index) const { return itemClass_->Make(index); }

 private:
  // Position of the first element whose index is not below `index`.
  size_t LowerBound(int32_t index) const;
  // Sorts elements read in any order, keeping the later of two with one index.
  void SortLoadedItems();
  // An element made on the heap, as every element but those read.
  TCatalogItemPtr MakeItem(int32_t index) const { return TCatalogItemPtr(CreateItem(index).release()); }
  // An element read from `stream`, made in the pool; `entriesLeft` counts it and the
  // entries after it that the list's count announces.
  TCatalogItemPtr MakeReadItem(int32_t index, int64_t entriesLeft, const TStream& stream);

  const TCatalogItemClass* itemClass_;
  // Declared before the elements, so that they are destroyed before their memory.
  TCatalogItemPool pool_;
  std::vector<TCatalogItemPtr> items_;
  int32_t maxCount_ = std::numeric_limits<int32_t>::max();
};

// A numbered list its owner keeps in a form of its own, serialised as a TCatalog is
// (a count, then each element's index and record body). Dumps show it as a list.
class TItemSequence : public TStreamable {
 public:
  virtual int32_t ItemCount() const = 0;
  // The element at a 0-based position, or null outside the list.
  virtual TCatalogItem* ItemAtPosition(int32_t position) const = 0;

 protected:
  TItemSequence() = default;
};

// A TCatalog of TItem elements; TItem has a constructor taking the index that clears it
// (reading an element the list has just made does not clear it again).
template <class TItem>
class TCatalogOf : public TCatalog {
 public:
  TCatalogOf() : TCatalog(kItemClass) {}

  TItem* ItemAt(int64_t position) const { return static_cast<TItem*>(TCatalog::ItemAt(position)); }
  TItem* Find(int32_t index) const { return static_cast<TItem*>(TCatalog::Find(index)); }
  TItem& GetOrCreate(int32_t index) { return static_cast<TItem&>(TCatalog::GetOrCreate(index)); }
  TItem& Append() { return static_cast<TItem&>(TCatalog::Append()); }

 private:
  static_assert(alignof(TItem) <= TCatalogItemPool::kAlignment);
  static std::unique_ptr<TCatalogItem> Make(int32_t index) { return std::make_unique<TItem>(index); }
  // Placement in the list's pool, which owns the memory.
  static TCatalogItem* MakeAt(void* place, int32_t index) { return ::new (place) TItem(index); }
  static constexpr TCatalogItemClass kItemClass{&Make, &MakeAt, sizeof(TItem)};
};
