/*
 * Lists the chunks of a common event record: its name, trigger, switch condition and script. The
 * script is stored as a size chunk (21) followed by a bytes chunk (22).
 */
#include "files/LD_CommonEvent.h"
#include "files/LD_TableRecordMembers.h"

const TFieldTable<TLcfCommonEventItem>& TLcfCommonEventItem::Fields() {
  using R = TLcfCommonEventItem;
  using F = TFieldRows<R>;
  // Both script rows derive their ids from this one constant, so the bytes chunk always stays one
  // above the size chunk.
  constexpr int32_t kScriptSizeId = 21;
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::RawByte<&R::Trigger>(11, "Trigger", kTriggerCalled),
      F::Flag<&R::UseSwitch>(12, "UseSwitch", 0),
      F::Integer<&R::SwitchId>(13, "SwitchId", 1),
      F::Custom(kScriptSizeId, "ScriptSize",
                [](R& event, TCatalogVarData& var, bool) { event.DescribeScript(kScriptSizeId, kScriptSizeId, var); }),
      F::Custom(kScriptSizeId + 1, "ScriptBytes",
                [](R& event, TCatalogVarData& var, bool) {
                  // Each script row hands DescribeScript its own chunk id and the size chunk's id;
                  // the reading flag is not used.
                  event.DescribeScript(kScriptSizeId + 1, kScriptSizeId, var);
                }),
  });
  return table;
}
template class TTableRecord<TLcfCommonEventItem, TLcfBaseEventPageItem>;
