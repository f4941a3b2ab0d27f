#pragma once
// A record's plain fields as one table: chunk id, name, kind, member and the value
// Clear sets, which is also the value the writer leaves out. DescribeField, Clear
// and FieldName all read the same row, so a default cannot differ between them.
// Fields with more to them (scripts, layers, fixed blocks) are rows of kind Special,
// which give only the name; the record describes and clears those itself.

#include <cstdint>
#include <span>
#include <string>

#include "files/Catalog.h"

enum class TLcfFieldKind : uint8_t {
  Integer,  // a number, left out at its default
  Flag,     // one byte, left out at its default
  RawByte,  // one byte, always written, read only from a chunk of exactly one byte
  String,   // the bytes, left out when empty
  Nested,   // a nested record or list, always written; cleared by the record itself
  Special,  // described and cleared by the record itself
};

template <class TRecord>
struct TLcfField {
  int32_t Id = 0;
  const char* Name = nullptr;
  TLcfFieldKind Kind = TLcfFieldKind::Special;
  int32_t TRecord::*IntegerMember = nullptr;
  uint8_t TRecord::*ByteMember = nullptr;
  std::string TRecord::*StringMember = nullptr;
  TStreamable& (*NestedObject)(TRecord&) = nullptr;
  int32_t Default = 0;

  static constexpr TLcfField Integer(int32_t id, const char* name, int32_t TRecord::*member, int32_t value) {
    return {id, name, TLcfFieldKind::Integer, member, nullptr, nullptr, nullptr, value};
  }
  static constexpr TLcfField Flag(int32_t id, const char* name, uint8_t TRecord::*member, uint8_t value) {
    return {id, name, TLcfFieldKind::Flag, nullptr, member, nullptr, nullptr, value};
  }
  static constexpr TLcfField RawByte(int32_t id, const char* name, uint8_t TRecord::*member, uint8_t value) {
    return {id, name, TLcfFieldKind::RawByte, nullptr, member, nullptr, nullptr, value};
  }
  static constexpr TLcfField String(int32_t id, const char* name, std::string TRecord::*member) {
    return {id, name, TLcfFieldKind::String, nullptr, nullptr, member, nullptr, 0};
  }
  static constexpr TLcfField Nested(int32_t id, const char* name, TStreamable& (*object)(TRecord&)) {
    return {id, name, TLcfFieldKind::Nested, nullptr, nullptr, nullptr, object, 0};
  }
  static constexpr TLcfField Special(int32_t id, const char* name) {
    return {id, name, TLcfFieldKind::Special, nullptr, nullptr, nullptr, nullptr, 0};
  }
};

template <class TRecord>
const TLcfField<TRecord>* FindTableField(std::span<const TLcfField<TRecord>> table, int32_t id) {
  for (const auto& field : table) {
    if (field.Id == id) return &field;
  }
  return nullptr;
}

// Describes chunk `id` from the table; a Special row or an id not in the table is
// left at vdNone for the record to describe.
template <class TRecord>
void DescribeTableField(std::span<const TLcfField<TRecord>> table, TRecord& record, int32_t id,
                        TCatalogVarData& var) {
  const TLcfField<TRecord>* field = FindTableField(table, id);
  if (!field) return;
  switch (field->Kind) {
    case TLcfFieldKind::Integer: var.SetInteger(&(record.*field->IntegerMember), field->Default); break;
    case TLcfFieldKind::Flag:
      var.SetByte(&(record.*field->ByteMember), static_cast<uint8_t>(field->Default));
      break;
    case TLcfFieldKind::RawByte: var.SetData(vdFixed, &(record.*field->ByteMember), 1); break;
    case TLcfFieldKind::String: var.SetString(&(record.*field->StringMember), true); break;
    case TLcfFieldKind::Nested: var.SetData(vdRecord, &field->NestedObject(record)); break;
    case TLcfFieldKind::Special: break;
  }
}

// Sets every integer, byte and string of the table to its default.
template <class TRecord>
void ClearTableFields(std::span<const TLcfField<TRecord>> table, TRecord& record) {
  for (const auto& field : table) {
    switch (field.Kind) {
      case TLcfFieldKind::Integer: record.*field.IntegerMember = field.Default; break;
      case TLcfFieldKind::Flag:
      case TLcfFieldKind::RawByte: record.*field.ByteMember = static_cast<uint8_t>(field.Default); break;
      case TLcfFieldKind::String: (record.*field.StringMember).clear(); break;
      case TLcfFieldKind::Nested:
      case TLcfFieldKind::Special: break;
    }
  }
}

template <class TRecord>
const char* TableFieldName(std::span<const TLcfField<TRecord>> table, int32_t id) {
  const TLcfField<TRecord>* field = FindTableField(table, id);
  return field ? field->Name : nullptr;
}
