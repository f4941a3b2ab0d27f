#include "files/Catalog.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Whether the writer leaves the field out: no field, or a value equal to its default.
bool IsLeftOut(const TCatalogVarData& var) {
  switch (var.Kind) {
    case vdNone: return true;
    case vdInteger: return var.IntegerValue() == var.DefaultInteger;
    case vdByte: return *static_cast<const uint8_t*>(var.Data) == var.DefaultByte;
    case vdReal: return *static_cast<const double*>(var.Data) == var.DefaultReal;
    case vdString: return var.SkipEmpty && static_cast<const std::string*>(var.Data)->empty();
    default: return false;
  }
}

std::span<const uint8_t> RawBytes(const void* data, int64_t size) {
  return {static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
}

void WriteFieldChunk(TStream& stream, int32_t id, const TCatalogVarData& var) {
  switch (var.Kind) {
    case vdInteger:
      WriteNumber(stream, id);
      WriteNumber(stream, var.IntegerValue(), true);
      break;
    case vdFixed:
    case vdByte:
    case vdReal: WriteChunk(stream, id, RawBytes(var.Data, var.Size)); break;
    case vdBlock: {
      // Never more than the buffer holds, whatever count the record computed the size from.
      const auto* block = static_cast<const TBlockData*>(var.Data);
      WriteChunk(stream, id, RawBytes(block->Bytes(), std::clamp<int64_t>(var.Size, 0, block->ByteSize())));
      break;
    }
    case vdString: {
      const auto* text = static_cast<const std::string*>(var.Data);
      WriteChunk(stream, id, RawBytes(text->data(), static_cast<int64_t>(text->size())));
      break;
    }
    case vdList:
    case vdRecord: WriteChunk(stream, id, *static_cast<TStreamable*>(var.Data)); break;
    case vdNone: break;
  }
}

void ReadField(TStream& stream, const TCatalogVarData& var, int64_t length) {
  switch (var.Kind) {
    case vdInteger: var.StoreInteger(ReadNumber(stream)); break;
    case vdFixed:
    case vdByte:
    case vdReal:
      // A fixed-size field whose chunk has another length keeps its default.
      if (length == var.Size) stream.Read(var.Data, length);
      break;
    case vdBlock: {
      auto* block = static_cast<TBlockData*>(var.Data);
      block->Resize(length);
      stream.Read(block->Bytes(), length);
      break;
    }
    case vdString: {
      auto* text = static_cast<std::string*>(var.Data);
      text->resize(static_cast<size_t>(length));
      stream.Read(text->data(), length);
      break;
    }
    case vdList:
    case vdRecord: static_cast<TStreamable*>(var.Data)->LoadFromStream(stream); break;
    case vdNone: break;
  }
}

// A field that holds no chunks of its own reads at most its chunk's bytes by itself (a
// number checks each byte against the chunk's end), so it is read without confining the
// stream to the chunk: the same bytes and the same errors, without the limit's cost on
// every field of every record.
bool IsLeafKind(TVarKind kind) { return kind != vdList && kind != vdRecord; }

// ReadField for a leaf chunk whose bytes are already in memory.
void ReadLeafBytes(const TCatalogVarData& var, std::span<const uint8_t> bytes) {
  const auto length = static_cast<int64_t>(bytes.size());
  // Most fields are 32-bit numbers: tested first, ahead of the jump by kind.
  if (var.Kind == vdInteger && var.IntegerWidth == 4) [[likely]] {
    *static_cast<int32_t*>(var.Data) = ReadNumberIn(bytes);
    return;
  }
  switch (var.Kind) {
    case vdInteger: var.StoreInteger(ReadNumberIn(bytes)); break;
    case vdFixed:
    case vdByte:
    case vdReal:
      if (length == var.Size) std::memcpy(var.Data, bytes.data(), bytes.size());
      break;
    case vdBlock: static_cast<TBlockData*>(var.Data)->Assign(bytes); break;
    case vdString:
      static_cast<std::string*>(var.Data)->assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      break;
    default: break;
  }
}

struct TFieldHeader {
  int32_t Id = 0;  // 0 ends the record
  int64_t Length = 0;
  // The body, where the stream's window holds it whole (nearly always); null otherwise.
  const uint8_t* Body = nullptr;
};

// The next field's id and length, with ReadNumber's and ReadLength's errors. Nearly every
// header lies whole in the stream's window and is decoded there; one that runs past it
// is read through the stream.
TFieldHeader ReadFieldHeader(TStream& stream) {
  const std::span<const uint8_t> window = stream.Buffered();
  const uint8_t* const start = window.data();
  const uint8_t* const end = start + window.size();
  TFieldHeader header;
  int32_t length = 0;
  const uint8_t* at = nullptr;
  // Most ids and lengths take a byte each: both are taken at once.
  if (end - start >= 2 && start[0] != 0 && ((start[0] | start[1]) & 0x80u) == 0) {
    header.Id = start[0];
    length = start[1];
    at = start + 2;
  } else {
    at = DecodeNumber(start, end, header.Id);
    if (at && header.Id != 0) at = DecodeNumber(at, end, length);
  }
  if (!at) {
    header.Id = ReadNumber(stream);
    if (header.Id != 0) header.Length = ReadLength(stream);
    return header;
  }
  stream.SkipBuffered(static_cast<size_t>(at - start));
  if (header.Id == 0) return header;
  if (length < 0) throw ELcfReadError();
  if (length <= end - at) header.Body = at;
  else if (!stream.HasBytes(length)) throw EStreamReadError();
  header.Length = length;
  return header;
}

void ReadLeafChunk(TStream& stream, const TCatalogVarData& var, const TFieldHeader& header) {
  if (stream.AtNestingLimit()) throw ELcfReadError();
  const int64_t length = header.Length;
  std::optional<std::span<const uint8_t>> bytes;
  if (header.Body) {
    stream.SkipBuffered(static_cast<size_t>(length));
    bytes.emplace(header.Body, static_cast<size_t>(length));
  } else {
    bytes = stream.TakeBuffered(length);
  }
  if (bytes) return ReadLeafBytes(var, *bytes);
  const int64_t end = stream.Position() + length;
  if (var.Kind == vdInteger) var.StoreInteger(ReadNumberBefore(stream, end));
  else ReadField(stream, var, length);
  stream.MoveTo(end);
}

// A record or list field; `cleared` says the record is in its cleared state already.
// Kept out of line: the loop over a record's fields is mostly leaves.
[[gnu::noinline]] void ReadNestedChunk(TStream& stream, const TCatalogVarData& var, int64_t length, bool cleared) {
  ReadChunkBody(stream, length, [&] {
    const TStream::TClearedRecordScope mark(stream, cleared && var.Kind == vdRecord);
    ReadField(stream, var, length);
  });
}

}  // namespace

// --- TCatalogVarData -------------------------------------------------------------------

void TCatalogVarData::ThrowWrongKind() { throw std::logic_error("field described with a kind its data cannot hold"); }

int32_t TCatalogVarData::IntegerValue() const {
  switch (IntegerWidth) {
    case 2:
      return IntegerSigned ? *static_cast<const int16_t*>(Data) : *static_cast<const uint16_t*>(Data);
    case 1:
      return IntegerSigned ? *static_cast<const int8_t*>(Data) : *static_cast<const uint8_t*>(Data);
    default: return *static_cast<const int32_t*>(Data);
  }
}

void TCatalogVarData::StoreInteger(int32_t value) const {
  const auto bits = static_cast<uint32_t>(value);
  switch (IntegerWidth) {
    case 2: *static_cast<uint16_t*>(Data) = static_cast<uint16_t>(bits); break;
    case 1: *static_cast<uint8_t*>(Data) = static_cast<uint8_t>(bits); break;
    default: *static_cast<int32_t*>(Data) = value; break;
  }
}

// --- TCatalogBaseItem ------------------------------------------------------------------

void TCatalogBaseItem::Assign(TCatalogBaseItem& source) {
  // Written before anything is cleared, so assigning a record to itself keeps it;
  // reading clears first.
  TMemoryStream copy;
  source.SaveToStream(copy);
  copy.SetPosition(0);
  LoadFromStream(copy);
}

void TCatalogBaseItem::LoadFromStream(TStream& stream) {
  if (!stream.TakeRecordCleared()) Clear();
  // One description serves every field: each setter fills in all that reading its kind
  // uses, so only the kind is reset for a field the record may not describe.
  TCatalogVarData var;
  int32_t highestId = 0;  // of the fields read so far
  for (;;) {
    const TFieldHeader header = ReadFieldHeader(stream);
    if (header.Id == 0) return;
    var.Kind = vdNone;
    DescribeField(header.Id, var, true);
    if (IsLeafKind(var.Kind)) {
      ReadLeafChunk(stream, var, header);
    } else {
      // A field whose id is above every id read so far is read for the first time: a
      // nested record that clearing this one cleared is still cleared.
      ReadNestedChunk(stream, var, header.Length, header.Id > highestId && var.ClearedWithOwner);
    }
    highestId = std::max(highestId, header.Id);
  }
}

void TCatalogBaseItem::SaveToStream(TStream& stream) {
  const int32_t lastId = std::min(LastFieldId(), kLastFieldId);
  for (int32_t id = 1; id <= lastId; ++id) {
    TCatalogVarData var;
    DescribeField(id, var, false);
    if (!IsLeftOut(var)) WriteFieldChunk(stream, id, var);
  }
  WriteNumber(stream, 0);
}

// --- TCatalogItemPool ------------------------------------------------------------------

TCatalogItemPool& TCatalogItemPool::operator=(TCatalogItemPool&& other) noexcept {
  Release();
  last_ = std::move(other.last_);
  next_ = std::exchange(other.next_, nullptr);
  end_ = std::exchange(other.end_, nullptr);
  return *this;
}

void TCatalogItemPool::AddBlock(size_t size, size_t slots) {
  auto block = std::make_unique_for_overwrite<std::byte[]>(kBlockHeader + size * slots);
  ::new (block.get()) TBlock{std::move(last_)};
  last_ = std::move(block);
  next_ = last_.get() + kBlockHeader;
  end_ = next_ + size * slots;
}

void TCatalogItemPool::Release() {
  // One block after another rather than by recursion: a list may have many.
  while (last_) {
    auto* header = std::launder(reinterpret_cast<TBlock*>(last_.get()));
    std::unique_ptr<std::byte[]> previous = std::move(header->Previous);
    header->~TBlock();
    last_ = std::move(previous);
  }
  next_ = end_ = nullptr;
}

// --- TCatalog --------------------------------------------------------------------------

namespace {

// A pool block's greatest size; a single larger element gets a block of its own.
constexpr size_t kPoolBlockBytes = 64 * 1024;

size_t PoolSlotSize(size_t size) {
  constexpr size_t align = TCatalogItemPool::kAlignment;
  return (size + align - 1) / align * align;
}

}  // namespace

TCatalog& TCatalog::operator=(TCatalog&& other) noexcept {
  if (&other == this) return *this;
  Clear();
  itemClass_ = other.itemClass_;
  pool_ = std::move(other.pool_);
  items_ = std::move(other.items_);
  maxCount_ = other.maxCount_;
  return *this;
}

TCatalogItemPtr TCatalog::MakeReadItem(int32_t index, int64_t entriesLeft, const TStream& stream) {
  const size_t size = PoolSlotSize(itemClass_->Size);
  if (!pool_.HasRoom(size)) {
    // This entry's body takes at least a byte and every later entry two, so a count the
    // file cannot hold sizes no block beyond what its bytes could fill.
    const int64_t entriesThatFit = (stream.Remaining() + 1) / 2;
    const auto mostSlots = static_cast<int64_t>(std::max<size_t>(1, kPoolBlockBytes / size));
    const int64_t slots = std::clamp<int64_t>(std::min(entriesLeft, entriesThatFit), 1, mostSlots);
    pool_.AddBlock(size, static_cast<size_t>(slots));
  }
  return TCatalogItemPtr(itemClass_->MakeAt(pool_.Take(size), index), TCatalogItemDeleter{true});
}

void TCatalog::LoadItem(int32_t position, TStream& stream) { items_[static_cast<size_t>(position)]->LoadFromStream(stream); }

void TCatalog::SaveItem(int32_t position, TStream& stream) { items_[static_cast<size_t>(position)]->SaveToStream(stream); }

void TCatalog::Assign(TCatalog& source) {
  if (&source == this) return;  // clearing first would lose the elements to copy
  Clear();
  for (const auto& item : source.items_) GetOrCreate(item->Index).Assign(*item);
}

void TCatalog::LoadFromStream(TStream& stream) {
  Clear();
  try {
    const int32_t count = ReadNumber(stream);
    if (count > maxCount_) throw ELcfReadError();
    // Every entry takes at least two bytes, so a hostile count reserves no more than
    // the stream could fill.
    items_.reserve(static_cast<size_t>(std::clamp<int64_t>(count, 0, stream.Remaining() / 2)));
    bool ascending = true;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = ReadNumber(stream);
      items_.push_back(MakeReadItem(index, int64_t{count} - i, stream));
      // Elements are made cleared (see TCatalogOf), so reading them skips clearing.
      {
        const TStream::TClearedRecordScope mark(stream, true);
        LoadItem(i, stream);
      }
      if (i > 0 && items_[i]->Index <= items_[i - 1]->Index) ascending = false;
    }
    if (!ascending) SortLoadedItems();
  } catch (...) {
    Clear();
    throw;
  }
}

void TCatalog::SortLoadedItems() {
  const auto byIndex = [](const auto& a, const auto& b) { return a->Index < b->Index; };
  // Files list their elements in order; sorting once, instead of inserting each element
  // in its place, keeps a hostile order from costing quadratic time.
  std::stable_sort(items_.begin(), items_.end(), byIndex);
  std::vector<TCatalogItemPtr> kept;
  kept.reserve(items_.size());
  for (auto& item : items_) {
    if (!kept.empty() && kept.back()->Index == item->Index) kept.back() = std::move(item);
    else kept.push_back(std::move(item));
  }
  items_ = std::move(kept);
}

void TCatalog::SaveToStream(TStream& stream) {
  WriteNumber(stream, Count());
  for (int32_t position = 0; position < Count(); ++position) {
    WriteNumber(stream, items_[static_cast<size_t>(position)]->Index);
    SaveItem(position, stream);
  }
}

TCatalogItem* TCatalog::ItemAt(int64_t position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return items_[static_cast<size_t>(position)].get();
}

size_t TCatalog::LowerBound(int32_t index) const {
  const auto found = std::lower_bound(items_.begin(), items_.end(), index,
                                      [](const auto& item, int32_t wanted) { return item->Index < wanted; });
  return static_cast<size_t>(found - items_.begin());
}

TCatalogItem* TCatalog::Find(int32_t index) const {
  if (items_.empty() || items_.back()->Index < index) return nullptr;
  // Tables without gaps hold element n at position n - 1.
  if (index >= 1 && index <= Count() && items_[static_cast<size_t>(index - 1)]->Index == index) {
    return items_[static_cast<size_t>(index - 1)].get();
  }
  const size_t position = LowerBound(index);
  return position < items_.size() && items_[position]->Index == index ? items_[position].get() : nullptr;
}

TCatalogItem& TCatalog::GetOrCreate(int32_t index) {
  const size_t position = LowerBound(index);
  if (position < items_.size() && items_[position]->Index == index) return *items_[position];
  const auto inserted = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), MakeItem(index));
  return **inserted;
}

TCatalogItem& TCatalog::Append() {
  const int64_t index = items_.empty() ? 1 : int64_t{items_.back()->Index} + 1;
  if (index > std::numeric_limits<int32_t>::max()) {
    throw EGameError("List index out of bounds (" + std::to_string(index) + ")");
  }
  items_.push_back(MakeItem(static_cast<int32_t>(index)));
  return *items_.back();
}

void TCatalog::Delete(int32_t index) {
  const size_t position = LowerBound(index);
  if (position >= items_.size() || items_[position]->Index != index) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  for (size_t i = position; i < items_.size(); ++i) items_[i]->SetIndex(items_[i]->Index - 1);
}

void TCatalog::Remove(int32_t index) {
  const size_t position = LowerBound(index);
  if (position < items_.size() && items_[position]->Index == index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  }
}

void TCatalog::Resize(int32_t count) {
  Clear();
  items_.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t index = 1; index <= count; ++index) items_.push_back(MakeItem(index));
}
