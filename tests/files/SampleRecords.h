/*
 * Defines a record whose fields cover every kind the catalog layer can describe: a string,
 * integers and a byte with defaults, a real, a fixed array, a block sized by another field, a
 * record cleared with its owner, a list of TSampleItem and an optional child of the same type.
 * DescribeField gives each field together with its default, and Clear sets those same defaults, so
 * a freshly made record and a cleared one hold the same values.
 */
#pragma once
// A record with one field of every kind, for the chunk tests, the chunk fuzzer and the
// file benchmark.

#include <cstdint>
#include <memory>
#include <string>

#include "files/Catalog.h"
#include "files/LcfMusic.h"

class TSampleItem : public TCatalogItem {
 public:
  // Calling Clear here makes a newly made element start in the cleared state.
  explicit TSampleItem(int32_t index) : TCatalogItem(index) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    switch (id) {
      case 1: var.SetString(&Name, true); break;
      case 2: var.SetInteger(&Value, 0); break;
      default: break;
    }
  }
  int32_t LastFieldId() const override { return 2; }
  void Clear() override {
    TCatalogItem::Clear();
    Value = 0;
  }

  int32_t Value = 0;
};

class TSampleRecord : public TCatalogBaseItem {
 public:
  enum : int32_t {
    kName = 1,
    kNumber,
    kSmall,
    kFlag,
    kRatio,
    kRect,
    kValueCount,
    kValues,
    kLabel,
    kMusic,
    kElements,
    kChild,
  };

  TSampleRecord() { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override {
    switch (id) {
      case kName: var.SetString(&Name, true); break;
      case kNumber: var.SetInteger(&Number, 7); break;
      case kSmall: var.SetInteger(&Small, -2); break;
      case kFlag: var.SetByte(&Flag, 1); break;
      case kRatio: var.SetReal(&Ratio, 0.5); break;
      case kRect: var.SetData(vdFixed, Rect, sizeof Rect); break;
      case kValueCount: var.SetInteger(&ValueCount, 0); break;
      // The block's byte size comes from ValueCount at two bytes per value, so ValueCount 3 gives
      // a 6-byte block. kValueCount has the lower field id.
      case kValues: var.SetData(vdBlock, &Values, int64_t{ValueCount} * 2); break;
      case kLabel: var.SetString(&Label, false); break;
      case kMusic: var.SetClearedRecord(&Music); break;
      case kElements: var.SetData(vdList, &Elements); break;
      case kChild:
        // A child only where a file has one, so nesting follows the file.
        if (reading && !Child) Child = std::make_unique<TSampleRecord>();
        // Outside reading, a record with no child leaves var untouched, so there is no child field
        // to write.
        if (Child) var.SetData(vdRecord, Child.get());
        break;
      default: break;
    }
  }
  int32_t LastFieldId() const override { return kChild; }

  void Clear() override {
    Name.clear();
    Number = 7;
    Small = -2;
    Flag = 1;
    Ratio = 0.5;
    for (auto& side : Rect) side = 0;
    ValueCount = 0;
    Values.Resize(0);
    Label = "(OFF)";
    Music.Clear();
    Elements.Clear();
    // Dropping the child means a cleared record writes no nested child.
    Child.reset();
  }

  // The values the count field and the buffer agree on.
  int64_t HeldValues() const { return Values.ClampCount<int16_t>(ValueCount); }

  std::string Name;
  int32_t Number = 0;
  int16_t Small = 0;
  uint8_t Flag = 0;
  double Ratio = 0.0;
  int32_t Rect[4] = {};
  int32_t ValueCount = 0;
  TBlockData Values;
  std::string Label;
  TLcfMusic Music;
  TCatalogOf<TSampleItem> Elements;
  std::unique_ptr<TSampleRecord> Child;
};
