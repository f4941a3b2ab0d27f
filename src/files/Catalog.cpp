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

void ReadLeafChunk(TStream& stream, const TCatalogVarData& var, int64_t length) {
  if (stream.AtNestingLimit()) throw ELcfReadError();
  // Nearly every chunk lies whole in the stream's window.
  if (const auto bytes = stream.TakeBuffered(length)) return ReadLeafBytes(var, *bytes);
  const int64_t end = stream.Position() + length;
  if (var.Kind == vdInteger) var.StoreInteger(ReadNumberBefore(stream, end));
  else ReadField(stream, var, length);
  stream.MoveTo(end);
}

[[noreturn]] void ThrowWrongKind() { throw std::logic_error("field described with a kind its data cannot hold"); }

}  // namespace

// --- TCatalogVarData -------------------------------------------------------------------

void TCatalogVarData::SetIntegerField(void* data, int32_t defaultValue, uint8_t width, bool isSigned) {
  Kind = vdInteger;
  Data = data;
  Size = 0;
  DefaultInteger = defaultValue;
  IntegerWidth = width;
  IntegerSigned = isSigned;
}

void TCatalogVarData::SetInteger(int32_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 4, true); }
void TCatalogVarData::SetInteger(int16_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 2, true); }
void TCatalogVarData::SetInteger(uint16_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 2, false); }
void TCatalogVarData::SetInteger(int8_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 1, true); }
void TCatalogVarData::SetInteger(uint8_t* data, int32_t defaultValue) { SetIntegerField(data, defaultValue, 1, false); }

void TCatalogVarData::SetByte(uint8_t* data, uint8_t defaultValue) {
  Kind = vdByte;
  Data = data;
  Size = 1;
  DefaultByte = defaultValue;
}

void TCatalogVarData::SetReal(double* data, double defaultValue) {
  Kind = vdReal;
  Data = data;
  Size = 8;
  DefaultReal = defaultValue;
}

void TCatalogVarData::SetString(std::string* data, bool skipEmpty) {
  Kind = vdString;
  Data = data;
  Size = 0;
  SkipEmpty = skipEmpty;
}

void TCatalogVarData::SetDataField(TVarKind kind, void* data, int64_t size) {
  Kind = kind;
  Data = data;
  Size = size;
  DefaultInteger = std::numeric_limits<int32_t>::max();
}

void TCatalogVarData::SetData(TVarKind kind, void* data, int64_t size) {
  if (kind != vdFixed) ThrowWrongKind();
  SetDataField(kind, data, size);
}

void TCatalogVarData::SetData(TVarKind kind, TBlockData* data, int64_t size) {
  if (kind != vdBlock) ThrowWrongKind();
  SetDataField(kind, data, size);
}

void TCatalogVarData::SetData(TVarKind kind, TStreamable* data) {
  if (kind != vdRecord && kind != vdList) ThrowWrongKind();
  SetDataField(kind, data, 0);
}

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
  Clear();
  for (;;) {
    const int32_t id = ReadNumber(stream);
    if (id == 0) return;
    const int64_t length = ReadLength(stream);
    TCatalogVarData var;
    DescribeField(id, var, true);
    if (IsLeafKind(var.Kind)) ReadLeafChunk(stream, var, length);
    else ReadChunkBody(stream, length, [&] { ReadField(stream, var, length); });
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

// --- TCatalog --------------------------------------------------------------------------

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
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = ReadNumber(stream);
      items_.push_back(CreateItem(index));
      LoadItem(static_cast<int32_t>(items_.size() - 1), stream);
    }
    SortLoadedItems();
  } catch (...) {
    Clear();
    throw;
  }
}

void TCatalog::SortLoadedItems() {
  const auto byIndex = [](const auto& a, const auto& b) { return a->Index < b->Index; };
  const auto notAbove = [](const auto& a, const auto& b) { return a->Index >= b->Index; };
  // Files list their elements in order; sorting once, instead of inserting each element
  // in its place, keeps a hostile order from costing quadratic time.
  if (std::adjacent_find(items_.begin(), items_.end(), notAbove) == items_.end()) return;
  std::stable_sort(items_.begin(), items_.end(), byIndex);
  std::vector<std::unique_ptr<TCatalogItem>> kept;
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
  const auto inserted = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), CreateItem(index));
  return **inserted;
}

TCatalogItem& TCatalog::Append() {
  const int64_t index = items_.empty() ? 1 : int64_t{items_.back()->Index} + 1;
  if (index > std::numeric_limits<int32_t>::max()) {
    throw EGameError("List index out of bounds (" + std::to_string(index) + ")");
  }
  items_.push_back(CreateItem(static_cast<int32_t>(index)));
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
  for (int32_t index = 1; index <= count; ++index) items_.push_back(CreateItem(index));
}
