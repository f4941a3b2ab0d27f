/*
 * Re-chooses event pages only when something their conditions read has changed. Learn walks every
 * event's template pages, keeps one entry per switch, variable, item, hero or timer together with
 * the list positions that read it, stores the current values, and records the list's storage and
 * size. Refresh reads each input again and calls ChoosePage only on the events of inputs that
 * changed. RefreshWhole re-chooses every event and learns again; it runs after MarkWhole-style
 * flags or when the map's list is no longer the one learned. Both return a work estimate.
 */
#include "world/LGD_PageWatch.h"

#include <algorithm>
#include <map>
#include <utility>

#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_World.h"

int32_t TEventPageWatch::Read(const TInput& input, const TWorldHooks& hooks) {
  switch (input.kind) {
    // Flags read as 1 or 0, so a switch going from off to on counts as a changed value.
    case TInputKind::Switch: return hooks.getSwitch(input.id) ? 1 : 0;
    case TInputKind::Variable: return hooks.getVariable(input.id);
    case TInputKind::Item: return hooks.partyHasItem(input.id) ? 1 : 0;
    case TInputKind::Hero: return hooks.partyHasMember(input.id) ? 1 : 0;
    case TInputKind::Timer: return hooks.timerSeconds(input.id);
  }
  return 0;
}

// Only storage and size are compared; a list rebuilt into the same storage at the same size passes
// as the same.
bool TEventPageWatch::SameList(const TLcfgMap& map) const {
  return listData_ == map.Events.data() && listSize_ == map.Events.size();
}

int64_t TEventPageWatch::Refresh(TLcfgMap& map, const TWorldHooks& hooks) {
  // Falls back to a full pass when asked to, or when the event list is not the one Learn recorded.
  if (whole_ || !SameList(map)) return RefreshWhole(map, hooks);
  due_.clear();
  int32_t changed = 0;
  for (TInput& input : inputs_) {
    const int32_t now = Read(input, hooks);
    if (now == input.value) continue;
    input.value = now;
    due_.insert(due_.end(), input.events.begin(), input.events.end());
    ++changed;
  }
  // A single changed input needs no sort: Learn appends its positions ascending and without
  // repeats.
  if (changed > 1) {
    // In list order, each once: a page taken draws from the game's random numbers.
    std::sort(due_.begin(), due_.end());
    due_.erase(std::unique(due_.begin(), due_.end()), due_.end());
  }
  for (const int32_t position : due_) {
    if (auto* event = dynamic_cast<TLcfgEventItem*>(map.Events[static_cast<size_t>(position)].get())) event->ChoosePage();
  }
  // The inputs compared, divided by kComparesPerEvent, plus the events whose pages were chosen
  // again.
  return static_cast<int64_t>(inputs_.size() / kComparesPerEvent + due_.size());
}

int64_t TEventPageWatch::RefreshWhole(TLcfgMap& map, const TWorldHooks& hooks) {
  // By position: a page change cannot add or remove events.
  for (size_t i = 0; i < map.Events.size(); ++i) {
    if (auto* event = dynamic_cast<TLcfgEventItem*>(map.Events[i].get())) event->ChoosePage();
  }
  Learn(map, hooks);
  // Every event was re-chosen, so the count of events is the work done.
  return static_cast<int64_t>(map.Events.size());
}

void TEventPageWatch::Learn(const TLcfgMap& map, const TWorldHooks& hooks) {
  inputs_.clear();
  std::map<std::pair<TInputKind, int32_t>, size_t> known;
  auto watch = [&](TInputKind kind, int32_t id, int32_t position) {
    // `known` maps each (kind, id) to its slot in inputs_, so an input read by many pages is kept
    // once.
    const auto [at, added] = known.try_emplace({kind, id}, inputs_.size());
    if (added) inputs_.push_back({kind, id, 0, {}});
    std::vector<int32_t>& events = inputs_[at->second].events;
    // Positions arrive ascending as `i` grows; checking only the last entry drops the repeats that
    // come from several pages of one event.
    if (events.empty() || events.back() != position) events.push_back(position);
  };
  using C = TLcfEventCondition;
  for (size_t i = 0; i < map.Events.size(); ++i) {
    const auto* event = dynamic_cast<const TLcfgEventItem*>(map.Events[i].get());
    // Entries that are not TLcfgEventItem, or that have no template, have no conditions to watch.
    if (!event || !event->Template) continue;
    const auto position = static_cast<int32_t>(i);
    for (int32_t p = 0; p < event->Template->Pages.Count(); ++p) {
      const TLcfEventCondition& c = event->Template->Pages.ItemAt(p)->Condition;
      if (c.Flags & C::kSwitchA) watch(TInputKind::Switch, c.SwitchA, position);
      if (c.Flags & C::kSwitchB) watch(TInputKind::Switch, c.SwitchB, position);
      if (c.Flags & C::kVariable) watch(TInputKind::Variable, c.Variable, position);
      if (c.Flags & C::kItem) watch(TInputKind::Item, c.Item, position);
      if (c.Flags & C::kHero) watch(TInputKind::Hero, c.Hero, position);
      if (c.Flags & C::kTimer1) watch(TInputKind::Timer, 1, position);
      if (c.Flags & C::kTimer2) watch(TInputKind::Timer, 2, position);
    }
  }
  // Values are read after all inputs are known, so the next Refresh reports only changes made
  // since this point.
  for (TInput& input : inputs_) input.value = Read(input, hooks);
  listData_ = map.Events.data();
  listSize_ = map.Events.size();
  whole_ = false;
}
