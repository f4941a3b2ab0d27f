#pragma once
// A numbered database table whose lookups raise the table's own message when the
// element is missing ("Event script referenced a hero that does not exist.").

#include <cstdint>

#include "files/Catalog.h"
#include "platform/Error.h"

template <class TItem, const char* MissingMessage>
class TLookupTable : public TCatalogOf<TItem> {
 public:
  static constexpr const char* kMissingMessage = MissingMessage;

  // The element with this id.
  TItem& ById(int32_t id) const { return Found(this->Find(id)); }
  // The element at a 0-based position.
  TItem& At(int64_t position) const { return Found(this->ItemAt(position)); }

 private:
  static TItem& Found(TItem* item) {
    if (!item) throw EGameError(MissingMessage);
    return *item;
  }
};
