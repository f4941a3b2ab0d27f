#pragma once
// The database's common events: scripts called by other scripts, or started by
// themselves (automatically or in parallel) while a switch is on.

#include <cstdint>

#include "files/LD_Event.h"
#include "files/LD_Fields.h"
#include "files/LD_Table.h"

class TLcfCommonEventItem : public TTableRecord<TLcfCommonEventItem, TLcfBaseEventPageItem> {
 public:
  static constexpr uint8_t kTriggerAutomatic = 3;
  static constexpr uint8_t kTriggerParallel = 4;
  static constexpr uint8_t kTriggerCalled = 5;

  explicit TLcfCommonEventItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfCommonEventItem>& Fields();

  uint8_t Trigger = 0;  // 3 automatic, 4 parallel, any other value only when called
  uint8_t UseSwitch = 0;
  int32_t SwitchId = 0;
};

using TLcfCommonEvent = TLookupTable<TLcfCommonEventItem, kMissingCommonEventMessage>;
