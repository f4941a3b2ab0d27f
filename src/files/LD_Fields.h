#pragma once
// Record classes whose fields are rows of a table: chunk id, name, kind, default. One
// table answers DescribeField, sets the defaults in Clear and names the fields for the
// dump tool, so a default can never be declared in one place and cleared to another.
//
// A class derives from TTableRecord<Itself> and provides
//   static const TFieldTable<Itself>& Fields();
// built from the row makers of TFieldRows<Itself>.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "files/Catalog.h"

// What the dump tool needs beyond a field's kind: its name and, for raw arrays (vdFixed
// and vdBlock), the width and signedness of one element.
struct TFieldInfo {
  std::string Name;  // empty: the record does not describe the id
  uint8_t ElementSize = 1;
  bool Signed = false;
  // Elements per row when the array is a table (the level curves: 99 per parameter);
  // 0 for a plain list.
  int32_t RowLength = 0;
};

// A record that knows the element type of its raw arrays.
class TTypedFields {
 public:
  virtual ~TTypedFields() = default;
  virtual TFieldInfo FieldInfo(int32_t id) const = 0;

 protected:
  TTypedFields() = default;
  TTypedFields(const TTypedFields&) = default;
  TTypedFields& operator=(const TTypedFields&) = default;
};

// How a row reaches its field in a record R, one alternative per way of describing it.
// A plain field is held as a pointer to the member, which reaching costs an addition;
// the others go through a small function.
namespace field_binding {
template <class R>
struct TInteger {
  int32_t R::*Field;
  int32_t Default;
};
// An integer chunk kept in an unsigned 16-bit field: the low 16 bits of the value.
template <class R>
struct TWord {
  uint16_t R::*Field;
  int32_t Default;
};
// An integer chunk written whatever its value (counts and places every save carries).
// Clear leaves it alone: the record sets it in its own Clear.
template <class R>
struct TIntegerAlways {
  int32_t R::*Field;
};
// vdByte: one byte, left out when equal to its default.
template <class R>
struct TFlag {
  uint8_t R::*Field;
  uint8_t Default;
};
// vdFixed of one byte: always written.
template <class R>
struct TRawByte {
  uint8_t& (*Field)(R&);
  uint8_t Default;
};
template <class R>
struct TText {
  std::string R::*Field;
  bool SkipEmpty;
};
// A buffer whose written size is its count field times the element size.
template <class R>
struct TBlock {
  TBlockData R::*Field;
  int32_t R::*Count;
};
// A fixed-size array, always written; Clear zeroes it and the record sets other defaults.
template <class R>
struct TFixed {
  std::span<uint8_t> (*Bytes)(R&);
};
template <class R>
struct TNested {
  TStreamable& (*Object)(R&);
  void (*Clear)(R&);
  TVarKind Kind;
  // A record read by the generic reader alone: clearing the row clears it.
  bool ClearedWithOwner;
};
// Anything else: the record describes the field itself and clears it in its own Clear.
template <class R>
struct TCustom {
  void (*Describe)(R&, TCatalogVarData&, bool reading);
};
}  // namespace field_binding

template <class R>
struct TFieldRow {
  using TBinding = std::variant<field_binding::TInteger<R>, field_binding::TIntegerAlways<R>,
                                field_binding::TWord<R>, field_binding::TFlag<R>,
                                field_binding::TRawByte<R>, field_binding::TText<R>, field_binding::TBlock<R>,
                                field_binding::TFixed<R>, field_binding::TNested<R>, field_binding::TCustom<R>>;

  int32_t Id = 0;
  TFieldInfo Info;
  TBinding Binding;

  // The same row, its array shown as rows of `length` elements.
  TFieldRow InRowsOf(int32_t length) const {
    TFieldRow row = *this;
    row.Info.RowLength = length;
    return row;
  }

  void Describe(R& record, TCatalogVarData& var, bool reading) const {
    std::visit([&](const auto& b) { DescribeBinding(b, record, var, reading); }, Binding);
  }
  void Clear(R& record) const {
    std::visit([&](const auto& b) { ClearBinding(b, record); }, Binding);
  }

 private:
  template <class TBindingOf>
  void DescribeBinding(const TBindingOf& b, R& record, TCatalogVarData& var, [[maybe_unused]] bool reading) const {
    using namespace field_binding;
    if constexpr (std::is_same_v<TBindingOf, TInteger<R>> || std::is_same_v<TBindingOf, TWord<R>>) {
      var.SetInteger(&(record.*b.Field), b.Default);
    } else if constexpr (std::is_same_v<TBindingOf, TIntegerAlways<R>>) {
      // A default the field never holds, so the value is never left out.
      var.SetInteger(&(record.*b.Field), std::numeric_limits<int32_t>::max());
    } else if constexpr (std::is_same_v<TBindingOf, TFlag<R>>) {
      var.SetByte(&(record.*b.Field), b.Default);
    } else if constexpr (std::is_same_v<TBindingOf, TRawByte<R>>) {
      var.SetData(vdFixed, static_cast<void*>(&b.Field(record)), 1);
    } else if constexpr (std::is_same_v<TBindingOf, TText<R>>) {
      var.SetString(&(record.*b.Field), b.SkipEmpty);
    } else if constexpr (std::is_same_v<TBindingOf, TBlock<R>>) {
      // 64-bit: a count from a file times the element size may not fit 32 bits.
      var.SetData(vdBlock, &(record.*b.Field), int64_t{record.*b.Count} * Info.ElementSize);
    } else if constexpr (std::is_same_v<TBindingOf, TFixed<R>>) {
      const std::span<uint8_t> bytes = b.Bytes(record);
      var.SetData(vdFixed, static_cast<void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    } else if constexpr (std::is_same_v<TBindingOf, TNested<R>>) {
      var.SetData(b.Kind, &b.Object(record));
      var.ClearedWithOwner = b.ClearedWithOwner;
    } else {
      b.Describe(record, var, reading);
    }
  }

  template <class TBindingOf>
  static void ClearBinding(const TBindingOf& b, R& record) {
    using namespace field_binding;
    if constexpr (std::is_same_v<TBindingOf, TInteger<R>>) {
      record.*b.Field = b.Default;
    } else if constexpr (std::is_same_v<TBindingOf, TWord<R>>) {
      record.*b.Field = static_cast<uint16_t>(b.Default);
    } else if constexpr (std::is_same_v<TBindingOf, TFlag<R>>) {
      record.*b.Field = b.Default;
    } else if constexpr (std::is_same_v<TBindingOf, TRawByte<R>>) {
      b.Field(record) = b.Default;
    } else if constexpr (std::is_same_v<TBindingOf, TText<R>>) {
      (record.*b.Field).clear();
    } else if constexpr (std::is_same_v<TBindingOf, TBlock<R>>) {
      (record.*b.Field).Resize(0);
    } else if constexpr (std::is_same_v<TBindingOf, TFixed<R>>) {
      const std::span<uint8_t> bytes = b.Bytes(record);
      std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    } else if constexpr (std::is_same_v<TBindingOf, TNested<R>>) {
      b.Clear(record);
    }
  }
};

// The rows of one record class, looked up by id in constant time: the writer asks for
// every id up to the last one of every record it writes.
template <class R>
class TFieldTable {
 public:
  explicit TFieldTable(std::vector<TFieldRow<R>> rows) : rows_(std::move(rows)) {
    int32_t lastId = 0;
    for (const auto& row : rows_) lastId = std::max(lastId, row.Id);
    positionById_.assign(static_cast<size_t>(lastId) + 1, -1);
    for (size_t i = 0; i < rows_.size(); ++i) positionById_[static_cast<size_t>(rows_[i].Id)] = static_cast<int32_t>(i);
  }

  const TFieldRow<R>* Find(int32_t id) const {
    if (id < 0 || id >= static_cast<int32_t>(positionById_.size())) return nullptr;
    const int32_t position = positionById_[static_cast<size_t>(id)];
    return position < 0 ? nullptr : &rows_[static_cast<size_t>(position)];
  }
  int32_t LastId() const { return static_cast<int32_t>(positionById_.size()) - 1; }
  void ClearAll(R& record) const {
    for (const auto& row : rows_) row.Clear(record);
  }
  const std::vector<TFieldRow<R>>& Rows() const { return rows_; }

 private:
  std::vector<TFieldRow<R>> rows_;
  std::vector<int32_t> positionById_;
};

// Row makers: Integer<&R::MaxLevel>(8, "MaxLevel", 99).
template <class R>
struct TFieldRows {
  using TRow = TFieldRow<R>;

  template <auto Member>
  static TRow Integer(int32_t id, const char* name, int32_t defaultValue) {
    return Make(id, name, field_binding::TInteger<R>{Member, defaultValue});
  }
  // Written whatever its value; cleared by the record itself.
  template <auto Member>
  static TRow IntegerAlways(int32_t id, const char* name) {
    return Make(id, name, field_binding::TIntegerAlways<R>{Member}, ElementInfo<uint8_t>());
  }
  template <auto Member>
  static TRow Word(int32_t id, const char* name, int32_t defaultValue) {
    return Make(id, name, field_binding::TWord<R>{Member, defaultValue});
  }
  template <auto Member>
  static TRow Flag(int32_t id, const char* name, uint8_t defaultValue) {
    return Make(id, name, field_binding::TFlag<R>{Member, defaultValue});
  }
  // A byte field, or a field of a one-byte enum class (a kind stored as its byte).
  template <auto Member>
  static TRow RawByte(int32_t id, const char* name, uint8_t defaultValue = 0) {
    return Make(id, name, field_binding::TRawByte<R>{&ByteRef<Member>, defaultValue});
  }
  // Left out when empty.
  template <auto Member>
  static TRow Text(int32_t id, const char* name) {
    return Make(id, name, field_binding::TText<R>{Member, true});
  }
  // Written even when empty.
  template <auto Member>
  static TRow TextAlways(int32_t id, const char* name) {
    return Make(id, name, field_binding::TText<R>{Member, false});
  }
  template <auto Member, auto CountMember, class TElement>
  static TRow Block(int32_t id, const char* name) {
    return Make(id, name, field_binding::TBlock<R>{Member, CountMember}, ElementInfo<TElement>());
  }
  // A std::array or a single number, copied as its raw little-endian bytes.
  template <auto Member>
  static TRow Fixed(int32_t id, const char* name) {
    using TField = std::remove_reference_t<decltype(std::declval<R&>().*Member)>;
    return Make(id, name, field_binding::TFixed<R>{&BytesOf<Member>}, ElementInfo<typename TElementOf<TField>::Type>());
  }
  template <auto Member>
  static TRow Nested(int32_t id, const char* name) {
    using TObject = std::remove_reference_t<decltype(std::declval<R&>().*Member)>;
    constexpr TVarKind kind = std::is_base_of_v<TCatalog, TObject> ? vdList : vdRecord;
    constexpr bool clearedWithOwner = kind == vdRecord && kReadByGenericReader<TObject>;
    return Make(id, name, field_binding::TNested<R>{&StreamableOf<Member>, &ClearOf<Member>, kind, clearedWithOwner});
  }
  template <class TElement = uint8_t>
  static TRow Custom(int32_t id, const char* name, void (*describe)(R&, TCatalogVarData&, bool)) {
    return Make(id, name, field_binding::TCustom<R>{describe}, ElementInfo<TElement>());
  }

 private:
  template <auto Member>
  static uint8_t& ByteRef(R& record) {
    auto& field = record.*Member;
    static_assert(sizeof(field) == 1 && std::is_trivially_copyable_v<std::remove_reference_t<decltype(field)>>);
    // A byte may be reached through uint8_t whatever its declared type.
    return reinterpret_cast<uint8_t&>(field);
  }
  template <class TField>
  struct TElementOf {
    using Type = TField;
  };
  template <class TElement, size_t N>
  struct TElementOf<std::array<TElement, N>> {
    using Type = TElement;
  };
  template <auto Member>
  static std::span<uint8_t> BytesOf(R& record) {
    auto& field = record.*Member;
    static_assert(std::is_trivially_copyable_v<std::remove_reference_t<decltype(field)>>);
    return {reinterpret_cast<uint8_t*>(&field), sizeof(field)};
  }
  template <auto Member>
  static TStreamable& StreamableOf(R& record) {
    return record.*Member;
  }
  template <auto Member>
  static void ClearOf(R& record) {
    (record.*Member).Clear();
  }
  template <class TElement>
  static TFieldInfo ElementInfo() {
    return {{}, static_cast<uint8_t>(sizeof(TElement)), std::is_signed_v<TElement>};
  }
  template <class TBindingOf>
  static TRow Make(int32_t id, const char* name, TBindingOf binding, TFieldInfo info = {}) {
    info.Name = name;
    TRow row;
    row.Id = id;
    row.Info = std::move(info);
    row.Binding = binding;
    return row;
  }
};

// Rows made in parts (those several classes share) put together.
template <class R, class... TMore>
std::vector<TFieldRow<R>> JoinRows(std::vector<TFieldRow<R>> rows, const TMore&... more) {
  (rows.insert(rows.end(), more.begin(), more.end()), ...);
  return rows;
}

// The base of a table-described record: TBase is TCatalogItem for list elements,
// TCatalogBaseItem for single records.
//
// Its members are defined in files/LD_TableRecordMembers.h, which only the unit that
// defines a record's Fields() includes, and which instantiates the record's base there:
//   template class TTableRecord<TLcfSkillItem>;
// Every other unit that sees a record only declares them, so the visits over the field
// rows are compiled once per record rather than in every unit that names it.
template <class R, class TBase = TCatalogItem>
class TTableRecord : public TBase, public TTypedFields {
 public:
  using TBase::TBase;

  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  int32_t LastFieldId() const override;
  // Every field to its row's default; a class with more to reset adds to this.
  void Clear() override;
  const char* FieldName(int32_t id) const override;
  TFieldInfo FieldInfo(int32_t id) const override;

 private:
  R& Self() { return static_cast<R&>(*this); }
};
