#pragma once
// The parallel interpreter as the world sees it. Every map event and common event owns
// one; the interpreter library implements it and the game installs a maker in the
// world's hooks (TWorldHooks::makeRunner). The world itself never depends on the
// interpreter: without a maker it uses an idle runner, and parallel pages do nothing.

#include <cstdint>

#include "files/Catalog.h"
#include "files/LD_Event.h"

class TLcfgEventRunner : public TCatalogBaseItem {
 public:
  // Resets, then runs a private copy of `script` for the event `eventId` (0 for a
  // common event).
  virtual void Start(const TLcfEventScriptList& script, int32_t eventId) = 0;
  virtual bool Running() const = 0;
  // One frame's worth of the script.
  virtual void RunParallel() = 0;
  // No script any more: every frame and every wait dropped.
  void Reset() { Clear(); }
};

// The runner of a world without an interpreter: never runs and saves as an empty record.
class TLcfgIdleRunner final : public TLcfgEventRunner {
 public:
  void DescribeField(int32_t, TCatalogVarData&, bool) override {}
  int32_t LastFieldId() const override { return 0; }
  void Start(const TLcfEventScriptList&, int32_t) override {}
  bool Running() const override { return false; }
  void RunParallel() override {}
};
