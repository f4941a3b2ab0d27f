/*
 * Walks a project object's records, and the lists, sequences and records nested in their fields,
 * to reach every string and every event script. ForEachRecord dispatches on the object's dynamic
 * type, and VisitNested recurses through fields of record or list kind. ForEachText and
 * ForEachScript act on each visited record, and CollectTexts copies the non-empty strings out.
 */
#include "files/GameTexts.h"

#include <algorithm>

#include "files/Catalog.h"
#include "files/LD_DataBase.h"
#include "files/LD_Event.h"

namespace {

using TVisit = std::function<void(std::string&)>;
using TVisitScript = std::function<void(TLcfEventScriptList&)>;

// Every record in the object, nested ones included, once each.
void ForEachRecord(TStreamable& object, const std::function<void(TCatalogBaseItem&)>& visit);

void VisitNested(TCatalogBaseItem& record, const std::function<void(TCatalogBaseItem&)>& visit) {
  visit(record);
  // Field ids run from 1 and are capped at TCatalogBaseItem::kLastFieldId, even when the record
  // reports a higher last id.
  for (int32_t id = 1; id <= std::min(record.LastFieldId(), TCatalogBaseItem::kLastFieldId); ++id) {
    TCatalogVarData var;
    record.DescribeField(id, var, false);
    // This recurses through ForEachRecord, so the walk goes as deep as the records nest.
    if (var.Kind == vdRecord || var.Kind == vdList) ForEachRecord(*static_cast<TStreamable*>(var.Data), visit);
  }
}

void ForEachRecord(TStreamable& object, const std::function<void(TCatalogBaseItem&)>& visit) {
  // An object that is none of the three types is skipped without a visit.
  if (auto* list = dynamic_cast<TCatalog*>(&object)) {
    for (int32_t i = 0; i < list->Count(); ++i) VisitNested(*list->ItemAt(i), visit);
  } else if (auto* sequence = dynamic_cast<TItemSequence*>(&object)) {
    for (int32_t i = 0; i < sequence->ItemCount(); ++i) {
      // A position that holds no item is skipped.
      if (TCatalogItem* item = sequence->ItemAtPosition(i)) VisitNested(*item, visit);
    }
  } else if (auto* record = dynamic_cast<TCatalogBaseItem*>(&object)) {
    VisitNested(*record, visit);
  }
}

}  // namespace

// A list element's name is one of its fields.
void ForEachText(TStreamable& object, const TVisit& visit) {
  ForEachRecord(object, [&visit](TCatalogBaseItem& record) {
    for (int32_t id = 1; id <= std::min(record.LastFieldId(), TCatalogBaseItem::kLastFieldId); ++id) {
      TCatalogVarData var;
      record.DescribeField(id, var, false);
      if (var.Kind == vdString) visit(*static_cast<std::string*>(var.Data));
    }
    if (auto* page = dynamic_cast<TLcfBaseEventPageItem*>(&record)) {
      // Script lines are not fields, so their texts are visited here in addition to the string
      // fields above.
      for (int32_t i = 0; i < page->Script.LineCount(); ++i) visit(page->Script.LineAt(i).Text);
    }
  });
}

void ForEachScript(TStreamable& object, const TVisitScript& visit) {
  ForEachRecord(object, [&visit](TCatalogBaseItem& record) {
    if (auto* page = dynamic_cast<TLcfBaseEventPageItem*>(&record)) visit(page->Script);
  });
}

void ForEachText(TLctDataBase& dataBase, const TVisit& visit) {
  for (const auto& chunk : dataBase.Chunks()) ForEachText(*chunk.Table, visit);
}

void CollectTexts(TStreamable& object, std::vector<std::string>& texts) {
  ForEachText(object, [&texts](std::string& text) {
    if (!text.empty()) texts.push_back(text);
  });
}

void CollectTexts(TLctDataBase& dataBase, std::vector<std::string>& texts) {
  ForEachText(dataBase, [&texts](std::string& text) {
    if (!text.empty()) texts.push_back(text);
  });
}
