#pragma once
// The members of TTableRecord. Included only by the unit that defines a record's
// Fields(), right before it instantiates the record's base:
//   template class TTableRecord<TLcfSkillItem>;

#include "files/LD_Fields.h"

template <class R, class TBase>
void TTableRecord<R, TBase>::DescribeField(int32_t id, TCatalogVarData& var, bool reading) {
  if (const auto* row = R::Fields().Find(id)) row->Describe(Self(), var, reading);
}

template <class R, class TBase>
int32_t TTableRecord<R, TBase>::LastFieldId() const {
  return R::Fields().LastId();
}

template <class R, class TBase>
void TTableRecord<R, TBase>::Clear() {
  TBase::Clear();
  R::Fields().ClearAll(Self());
}

template <class R, class TBase>
const char* TTableRecord<R, TBase>::FieldName(int32_t id) const {
  const auto* row = R::Fields().Find(id);
  return row ? row->Info.Name.c_str() : nullptr;
}

template <class R, class TBase>
TFieldInfo TTableRecord<R, TBase>::FieldInfo(int32_t id) const {
  const auto* row = R::Fields().Find(id);
  return row ? row->Info : TFieldInfo{};
}
