#pragma once
// Event pages, their start conditions and move routes, and the script encoding shared
// by map event pages, common events and troop battle pages.
//
// Field names for readable dumps: the records here are table records (files/LD_Fields.h),
// so FieldName (id) and FieldInfo (id) name each chunk id ("GraphicName"); a dump can
// print a TLcfBaseEventPageItem's Script lines in place of "ScriptSize" and
// "ScriptBytes", and a TLcfMoveRoute's Commands in place of "RouteSize" and "RouteBytes".
//
// Records that carry a script (TLcfCommonEventItem, TLcfBattleEventPageItem and the
// map's TLcfEventPageItem) derive from TLcfBaseEventPageItem; their field tables hand
// their two script chunk ids to DescribeScript, and their Clear calls
// TLcfBaseEventPageItem::Clear first (a table record's Clear does).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/Catalog.h"
#include "files/LD_Fields.h"
#include "files/LD_Table.h"
#include "files/LcfStream.h"

inline constexpr char kMissingEventMessage[] = "Event script referenced an event that does not exist.";
inline constexpr char kMissingEventPageMessage[] = "Event script referenced an event page that does not exist.";
inline constexpr char kMissingCommonEventMessage[] = "Event script referenced a common event that does not exist.";

// The deepest indent a script line may have: far beyond any editor's nesting, small
// enough that the interpreter's per-indent branch entries stay a few kilobytes.
inline constexpr int32_t kMaxScriptIndent = 10000;

// The target codes with which commands name a character.
inline constexpr int32_t kTargetPartyWalker = 10001;
inline constexpr int32_t kTargetBoat = 10002;
inline constexpr int32_t kTargetShip = 10003;
inline constexpr int32_t kTargetAirship = 10004;
inline constexpr int32_t kTargetThisEvent = 10005;

// Runs `read`; a short read inside it becomes ELcfReadError, the one message for a
// project file that cannot be made sense of, since the bytes came from a file that
// claimed to hold them.
template <class TRead>
void ReadProjectData(TRead&& read) {
  try {
    read();
  } catch (const EStreamReadError&) {
    throw ELcfReadError();
  }
}

// A count or length read from a block that must fit in the bytes left, each unit
// taking at least one byte; a negative one or one that cannot fit is ELcfReadError.
int32_t ReadBoundedCount(TStream& stream);

// --- Scripts ---------------------------------------------------------------------------

// One command of a script: its code, its nesting depth, a string and integer parameters.
class TLcfEventScriptLine {
 public:
  int32_t Code = 0;
  int32_t Indent = 0;
  std::string Text;

  int32_t ParamCount() const { return static_cast<int32_t>(params_.size()); }
  // Parameter i, and 0 for an i not below ParamCount: commands read optional
  // parameters that older lines do not have.
  int32_t Param(int64_t i) const;
  // Ignored for an i not below ParamCount.
  void SetParam(int64_t i, int32_t value);
  // Keeps the parameters below n; new ones are 0.
  void SetParamCount(int32_t n);
  std::span<const int32_t> Params() const { return params_; }

  // One line of a script's encoding; see TLcfEventScriptList::ParseScript.
  void ParseLine(TStream& stream);
  void EncodeLine(TStream& stream) const;

  bool operator==(const TLcfEventScriptLine&) const = default;

 private:
  std::vector<int32_t> params_;
};

// The lines of one script; the last stored line has code 0.
class TLcfEventScriptList {
 public:
  // Empties the list, then reads lines until the stream's end. A line that does not
  // fit in the bytes left, an indent outside 0 to kMaxScriptIndent or a negative length
  // is ELcfReadError.
  void ParseScript(TStream& stream);
  void EncodeScript(TStream& stream) const;
  // Becomes a copy of `source` through its encoding; shares nothing with it. Answers
  // the size of the encoding, the work the copy took.
  int64_t CopyScript(const TLcfEventScriptList& source);

  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  // The line at a position inside the list; another position is an error.
  const TLcfEventScriptLine& LineAt(int64_t index) const;
  TLcfEventScriptLine& LineAt(int64_t index);
  TLcfEventScriptLine& AddLine(int32_t code, int32_t indent, std::string text = {}, std::vector<int32_t> params = {});
  void Clear() { lines_.clear(); }
  const std::vector<TLcfEventScriptLine>& Lines() const { return lines_; }

  bool operator==(const TLcfEventScriptList&) const = default;

 private:
  std::vector<TLcfEventScriptLine> lines_;
};

// Base of every record that carries a script. The script is kept parsed in Script;
// ScriptBytes and ScriptSize are its encoded form, brought up to date before writing.
class TLcfBaseEventPageItem : public TCatalogItem {
 public:
  explicit TLcfBaseEventPageItem(int32_t index = 0);

  // Resets the script to a single end line (four zero bytes).
  void Clear() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // Script becomes ScriptBytes parsed.
  void ParseScriptBytes();
  // ScriptBytes and ScriptSize become Script encoded.
  void EncodeScriptBytes();

  int32_t ScriptSize = 0;
  TBlockData ScriptBytes;
  TLcfEventScriptList Script;

 protected:
  // Describes chunk `sizeId` (the byte count) or `sizeId + 1` (the bytes) and answers
  // true; false for any other id.
  bool DescribeScript(int32_t id, int32_t sizeId, TCatalogVarData& var);
};

// --- Move routes -----------------------------------------------------------------------

enum TMoveCode : int32_t {
  mcSwitchOn = 32,
  mcSwitchOff = 33,
  mcChangeGraphic = 34,
  mcPlaySound = 35,
};

struct TLcfMoveRouteItem {
  int32_t Code = 0;
  int32_t SwitchId = 0;
  std::string GraphicName{};
  int32_t GraphicIndex = 0;
  std::string SoundName{};
  int32_t SoundVolume = 0;
  int32_t SoundTempo = 0;
  int32_t SoundBalance = 0;

  bool operator==(const TLcfMoveRouteItem&) const = default;
};

class TLcfMoveRoute : public TTableRecord<TLcfMoveRoute, TCatalogBaseItem> {
 public:
  TLcfMoveRoute() { Clear(); }
  static const TFieldTable<TLcfMoveRoute>& Fields();

  void Clear() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  int32_t CommandCount() const { return static_cast<int32_t>(Commands.size()); }
  // The command at a position inside the route; another position is an error.
  const TLcfMoveRouteItem& CommandAt(int64_t index) const;
  // Replaces the route's commands with those encoded in `bytes`.
  void AssignRoute(std::span<const uint8_t> bytes);
  // As AssignRoute, for bytes an event script assembles: a last command cut short is
  // left out (with its bytes) instead of failing the whole route.
  void AssignWholeCommands(std::span<const uint8_t> bytes);
  // Same number of commands with the same codes; parameters are not compared.
  bool SameCommands(const TLcfMoveRoute& other) const;
  // RouteBytes and RouteSize become Commands encoded.
  void EncodeRoute();

  int32_t RouteSize = 0;
  TBlockData RouteBytes;
  uint8_t Repeat = 0;
  uint8_t SkipBlocked = 0;
  std::vector<TLcfMoveRouteItem> Commands;

 private:
  void ParseRoute();
};

// --- Map events ------------------------------------------------------------------------

class TLcfEventCondition : public TTableRecord<TLcfEventCondition, TCatalogBaseItem> {
 public:
  enum : uint8_t {
    kSwitchA = 0x01,
    kSwitchB = 0x02,
    kVariable = 0x04,
    kItem = 0x08,
    kHero = 0x10,
    kTimer1 = 0x20,
    kTimer2 = 0x40,
  };

  TLcfEventCondition() { Clear(); }
  static const TFieldTable<TLcfEventCondition>& Fields();

  uint8_t Flags = 0;
  int32_t SwitchA = 0;
  int32_t SwitchB = 0;
  int32_t Variable = 0;
  int32_t VariableValue = 0;
  int32_t Item = 0;
  int32_t Hero = 0;
  int32_t Timer1Seconds = 0;
  int32_t Timer2Seconds = 0;
  int32_t CompareOp = 0;  // 0 =, 1 >=, 2 <=, 3 >, 4 <, 5 !=
};

class TLcfEventPageItem : public TTableRecord<TLcfEventPageItem, TLcfBaseEventPageItem> {
 public:
  explicit TLcfEventPageItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfEventPageItem>& Fields();

  TLcfEventCondition Condition;
  std::string GraphicName;     // "CharSet"; empty: GraphicIndex is an upper-layer tile
  int32_t GraphicIndex = 0;
  uint8_t GraphicDirection = 0;  // 0 up, 1 right, 2 down, 3 left
  int32_t GraphicPattern = 0;
  uint8_t Transparent = 0;
  uint8_t MoveType = 0;
  int32_t MoveFrequency = 0;
  uint8_t Trigger = 0;
  uint8_t Layer = 0;
  uint8_t ForbidOverlap = 0;
  uint8_t AnimationType = 0;
  int32_t MoveSpeed = 0;
  TLcfMoveRoute MoveRoute;
};

// One event's pages, numbered from 1; At and ById raise kMissingEventPageMessage.
using TLcfEventPage = TLookupTable<TLcfEventPageItem, kMissingEventPageMessage>;

class TLcfEventItem : public TTableRecord<TLcfEventItem> {
 public:
  explicit TLcfEventItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfEventItem>& Fields();

  // Also leaves one cleared page numbered 1.
  void Clear() override;

  int32_t X = 0;
  int32_t Y = 0;
  TLcfEventPage Pages;
};

// A map's events, numbered by event id from 1; At and ById raise kMissingEventMessage.
using TLcfEvent = TLookupTable<TLcfEventItem, kMissingEventMessage>;
