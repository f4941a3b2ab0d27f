#pragma once
// What the map events' page conditions read, and when choosing pages again can change
// anything. Every switch, variable, item or hero operation asks all the events of the
// map to choose their pages again; on a map with thousands of events, hundreds of them
// parallel scripts changing variables every frame, doing that for every event would
// cost more than the rest of the frame. The watch learns which switches, variables,
// items, heroes and timers the conditions read and the values they had when the pages
// were chosen; a refresh then visits only the events whose conditions read something
// that changed since. Any other event would choose the page it has.

#include <cstddef>
#include <cstdint>
#include <vector>

class TLcfgMap;
struct TWorldHooks;

class TEventPageWatch {
 public:
  // An event chose its page apart from a refresh (it was made, reset or read from a
  // save), or a page lost for good may have left an event blocking: the next refresh
  // visits every event and learns the conditions again.
  void Invalidate() { whole_ = true; }

  // Every event whose page could change chooses it again, in list order. Answers the
  // work done in events visited, a value compared counting as a fraction of one.
  int64_t Refresh(TLcfgMap& map, const TWorldHooks& hooks);

  // Values compared for the work of one event choosing its page.
  static constexpr size_t kComparesPerEvent = 8;

 private:
  enum class TInputKind : uint8_t { Switch, Variable, Item, Hero, Timer };
  // One value the conditions read, and the positions of the events whose conditions
  // read it, ascending.
  struct TInput {
    TInputKind kind;
    int32_t id;
    int32_t value;
    std::vector<int32_t> events;
  };

  static int32_t Read(const TInput& input, const TWorldHooks& hooks);
  // Every event chooses again, and the inputs are learnt from their pages.
  int64_t RefreshWhole(TLcfgMap& map, const TWorldHooks& hooks);
  void Learn(const TLcfgMap& map, const TWorldHooks& hooks);
  bool SameList(const TLcfgMap& map) const;

  std::vector<TInput> inputs_;
  std::vector<int32_t> due_;  // reused, so that a refresh allocates nothing
  // The event list the inputs were learnt from.
  const void* listData_ = nullptr;
  size_t listSize_ = 0;
  bool whole_ = true;
};
