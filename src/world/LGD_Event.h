#pragma once
// Map events and common events at run time. A map event is a character that chooses
// its active page from the game state, takes its looks and movement from the page,
// asks the main interpreter to run the page's script when touched or when the page
// starts by itself, and runs a parallel page's script in its own runner. A common event
// holds the runner of its parallel script.

#include <cstdint>
#include <memory>

#include "files/Catalog.h"
#include "files/LD_CommonEvent.h"
#include "files/LD_Event.h"
#include "world/LGD_Character.h"
#include "world/LGD_EventRunner.h"

class TLcfgMap;
class TWorld;

// Page triggers.
enum TPageTrigger : int32_t {
  ptAction = 0, ptTouched = 1, ptTouching = 2, ptAutoStart = 3, ptParallel = 4, ptNone = 5,
};

// Page move types.
enum TPageMoveType : uint8_t {
  pmStay = 0, pmRandom = 1, pmUpDown = 2, pmLeftRight = 3, pmTowardHero = 4, pmAwayFromHero = 5, pmRoute = 6,
};

// The runner the world's hooks make, or an idle one.
std::unique_ptr<TLcfgEventRunner> MakeEventRunner(TWorld& world);

class TLcfgEventItem : public TLcfgCharacter {
 public:
  // Save chunks after the character's own.
  static constexpr int32_t kStartRequestedChunk = 101;
  static constexpr int32_t kPageRouteIndexChunk = 102;
  static constexpr int32_t kStartedByActionChunk = 103;
  static constexpr int32_t kParallelChunk = 108;

  // An event of the loaded map, reset: at the template's place with its page chosen.
  // The template is looked up by id in the map file; without one the event has no page.
  TLcfgEventItem(TWorld& world, int32_t id);

  // The character reset, the template found again and placed, the page chosen.
  void Reset();
  // Clears the saved fields the reader fills; the template and the page stay, so that
  // after a read the same page keeps its route position and script.
  void Clear() override;
  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  const char* FieldName(int32_t id) const override;
  void LoadFromStream(TStream& stream) override;

  // Chooses the page now; the page watch learns the conditions again at the next
  // refresh.
  void SelectPage();
  int32_t PageIndex() const { return CurrentPage ? CurrentPage->Index : 0; }

  bool HasPage() const override { return CurrentPage != nullptr; }
  int32_t Trigger() const override { return CurrentPage ? CurrentPage->Trigger : static_cast<int32_t>(ptNone); }
  // Asks the main interpreter to run the page; the mark tells the script how it began.
  void Start(bool byAction) override;
  void Start();
  bool CheckTouchHere();
  bool CheckTouchAhead();

  void Move(int32_t direction) override;
  void DecideMove() override;
  void UpdateFacing() override;
  void Update() override;
  void Draw(TVesperBoard& board) override;

  TLcfEventItem* Template = nullptr;
  TLcfEventPageItem* CurrentPage = nullptr;
  uint8_t StartRequested = 0;
  int32_t PageRouteIndex = 0;
  uint8_t StartedByAction = 0;
  std::unique_ptr<TLcfgEventRunner> Parallel;

 private:
  friend class TEventPageWatch;
  // SelectPage as the page watch's refresh makes it, the watch knowing the conditions.
  void ChoosePage();
  bool PageHolds(const TLcfEventPageItem& page) const;
  void TakePage(TLcfEventPageItem& page);
  bool InterpreterRunning() const;
  bool TouchStarts();
  void DecideMoveOnPage();
  void MoveByType(uint8_t moveType, int32_t wait);
  void FindTemplate();
};

// The run-time events of the map, in the map's list order.
class TLcfgEvent {
 public:
  explicit TLcfgEvent(TLcfgMap& map) : map_(map) {}

  int32_t Count() const;
  // Raise "Event script referenced an event that does not exist." when missing.
  TLcfgEventItem& ByIndex(int64_t position) const;
  TLcfgEventItem& ById(int32_t id) const;
  // The event with this id, or null.
  TLcfgEventItem* Find(int32_t id) const;
  // Every event chooses its page again, in list order; only those whose conditions
  // read a switch, variable, item, hero or timer that changed since the last refresh do
  // (for the others nothing could change). Answers the work done, in events visited.
  int64_t RefreshPages() const;
  bool AnyStartRequested() const;

 private:
  TLcfgMap& map_;
};

class TLcfgCommonEventItem : public TCatalogItem {
 public:
  static constexpr int32_t kRunnerChunk = 1;

  explicit TLcfgCommonEventItem(int32_t index = 0) : TCatalogItem(index), Parallel(std::make_unique<TLcfgIdleRunner>()) {}

  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  const char* FieldName(int32_t id) const override { return id == kRunnerChunk ? "Parallel" : nullptr; }
  int32_t LastFieldId() const override { return kRunnerChunk; }
  void Clear() override;

  // The database record of this common event, or null when the database has none.
  const TLcfCommonEventItem* Record(TWorld& world) const;
  bool WantsAutoStart(TWorld& world) const;
  void RunParallelStep(TWorld& world);

  std::unique_ptr<TLcfgEventRunner> Parallel;
};

// The common events' runners, one per common event of the database.
class TLcfgCommonEvent : public TCatalogOf<TLcfgCommonEventItem> {
 public:
  // Each saved entry owns an interpreter: no more entries are read than a database
  // can have common events.
  explicit TLcfgCommonEvent(TWorld& world);

  // One fresh item for each common event of the database.
  void Reset();
  // The saved list, when the database is the one the game was saved with; then items
  // for every common event of the database, fresh where missing.
  void LoadFromStream(TStream& stream) override;
  void LoadItem(int32_t position, TStream& stream) override;

  // Raises "Event script referenced a common event that does not exist." when missing.
  TLcfgCommonEventItem& ById(int32_t id) const;
  // A save looked into without playing it keeps every entry as written.
  bool AsSaved = false;
  // Whether a common event would start by itself now.
  bool AnyWantsAutoStart() const;
  // One parallel step of every parallel common event, in order.
  void RunParallelSteps();

 private:
  void EnsureItems();
  TWorld& world_;
};

// Whether `value` compares with `operand` by `op`: 0 equal, 1 at least, 2 at most, 3
// greater, 4 less, 5 not equal; any other op is false.
bool CompareValues(int32_t value, int32_t operand, int32_t op);

// Whether the common event record's switch condition holds.
bool CommonEventSwitchHolds(TWorld& world, const TLcfCommonEventItem& record);
