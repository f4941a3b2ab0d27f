#include "files/LD_Event.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "files/LD_FieldTable.h"

namespace {

// A script's four zero bytes: one line with code 0, no indent, text or parameters.
constexpr int64_t kEndLineSize = 4;

[[noreturn]] void ThrowIndexOutOfBounds(int64_t index) {
  throw EGameError("List index out of bounds (" + std::to_string(index) + ")");
}

std::string ReadBoundedText(TStream& stream) {
  std::string text(static_cast<size_t>(ReadBoundedCount(stream)), '\0');
  stream.Read(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

// The bytes a memory stream holds, as a block; a block's size is a 32-bit number
// in the file.
int32_t CopyToBlock(const TMemoryStream& stream, TBlockData& block) {
  const auto bytes = stream.Bytes();
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw EGameError(kStreamWriteErrorMessage);
  }
  block.Resize(static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(block.Bytes(), bytes.data(), bytes.size());
  return static_cast<int32_t>(bytes.size());
}

std::span<const uint8_t> BlockBytes(const TBlockData& block) {
  return {block.Bytes(), static_cast<size_t>(block.ByteSize())};
}

}  // namespace

// A hostile count must not size a buffer the block could never fill.
int32_t ReadBoundedCount(TStream& stream) {
  const int32_t count = ReadNumber(stream);
  if (count < 0 || count > stream.Remaining()) throw ELcfReadError();
  return count;
}

// --- TLcfEventScriptLine -----------------------------------------------------------------

int32_t TLcfEventScriptLine::Param(int64_t i) const {
  return i >= 0 && i < ParamCount() ? params_[static_cast<size_t>(i)] : 0;
}

void TLcfEventScriptLine::SetParam(int64_t i, int32_t value) {
  if (i >= 0 && i < ParamCount()) params_[static_cast<size_t>(i)] = value;
}

void TLcfEventScriptLine::SetParamCount(int32_t n) { params_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }

void TLcfEventScriptLine::ParseLine(TStream& stream) {
  Code = ReadNumber(stream);
  Indent = ReadNumber(stream);
  // Blocks are found by comparing indents; a negative one is no editor's.
  if (Indent < 0) throw ELcfReadError();
  Text = ReadBoundedText(stream);
  params_.resize(static_cast<size_t>(ReadBoundedCount(stream)));
  for (int32_t& param : params_) param = ReadNumber(stream);
}

void TLcfEventScriptLine::EncodeLine(TStream& stream) const {
  WriteNumber(stream, Code);
  WriteNumber(stream, Indent);
  WriteCountedString(stream, Text);
  WriteNumber(stream, ParamCount());
  for (const int32_t param : params_) WriteNumber(stream, param);
}

// --- TLcfEventScriptList -----------------------------------------------------------------

void TLcfEventScriptList::ParseScript(TStream& stream) {
  lines_.clear();
  ReadProjectData([&] {
    while (stream.Remaining() > 0) lines_.emplace_back().ParseLine(stream);
  });
}

void TLcfEventScriptList::EncodeScript(TStream& stream) const {
  for (const auto& line : lines_) line.EncodeLine(stream);
}

void TLcfEventScriptList::CopyScript(const TLcfEventScriptList& source) {
  TMemoryStream copy;
  source.EncodeScript(copy);
  copy.SetPosition(0);
  ParseScript(copy);
}

const TLcfEventScriptLine& TLcfEventScriptList::LineAt(int64_t index) const {
  if (index < 0 || index >= LineCount()) ThrowIndexOutOfBounds(index);
  return lines_[static_cast<size_t>(index)];
}

TLcfEventScriptLine& TLcfEventScriptList::LineAt(int64_t index) {
  return const_cast<TLcfEventScriptLine&>(std::as_const(*this).LineAt(index));
}

TLcfEventScriptLine& TLcfEventScriptList::AddLine(int32_t code, int32_t indent, std::string text,
                                                  std::vector<int32_t> params) {
  TLcfEventScriptLine& line = lines_.emplace_back();
  line.Code = code;
  line.Indent = indent;
  line.Text = std::move(text);
  line.SetParamCount(static_cast<int32_t>(params.size()));
  for (size_t i = 0; i < params.size(); ++i) line.SetParam(static_cast<int64_t>(i), params[i]);
  return line;
}

// --- TLcfBaseEventPageItem ---------------------------------------------------------------

TLcfBaseEventPageItem::TLcfBaseEventPageItem(int32_t index) : TCatalogItem(index) {
  TLcfBaseEventPageItem::Clear();
}

void TLcfBaseEventPageItem::Clear() {
  TCatalogItem::Clear();
  ScriptSize = kEndLineSize;
  ScriptBytes.Resize(0);
  ScriptBytes.Resize(kEndLineSize);
  Script.Clear();
  Script.AddLine(0, 0);
}

void TLcfBaseEventPageItem::LoadFromStream(TStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  ParseScriptBytes();
}

void TLcfBaseEventPageItem::SaveToStream(TStream& stream) {
  EncodeScriptBytes();
  TCatalogItem::SaveToStream(stream);
}

void TLcfBaseEventPageItem::ParseScriptBytes() {
  // The bytes held decide, whatever size the size chunk claimed.
  ScriptSize = static_cast<int32_t>(ScriptBytes.ByteSize());
  TMemoryStream stream(BlockBytes(ScriptBytes));
  Script.ParseScript(stream);
}

void TLcfBaseEventPageItem::EncodeScriptBytes() {
  TMemoryStream stream;
  Script.EncodeScript(stream);
  ScriptSize = CopyToBlock(stream, ScriptBytes);
}

bool TLcfBaseEventPageItem::DescribeScript(int32_t id, int32_t sizeId, TCatalogVarData& var) {
  if (id == sizeId) {
    var.SetInteger(&ScriptSize, 0);
    return true;
  }
  if (id == sizeId + 1) {
    var.SetData(vdBlock, &ScriptBytes, ScriptSize);
    return true;
  }
  return false;
}

const char* TLcfBaseEventPageItem::ScriptFieldName(int32_t id, int32_t sizeId) {
  if (id == sizeId) return "ScriptSize";
  if (id == sizeId + 1) return "ScriptBytes";
  return nullptr;
}

// --- TLcfMoveRoute -------------------------------------------------------------------------

namespace {

using TRouteField = TLcfField<TLcfMoveRoute>;
constexpr TRouteField kRouteFields[] = {
    TRouteField::Integer(11, "RouteSize", &TLcfMoveRoute::RouteSize, 0),
    TRouteField::Special(12, "RouteBytes"),
    TRouteField::Flag(21, "Repeat", &TLcfMoveRoute::Repeat, 1),
    TRouteField::Flag(22, "SkipBlocked", &TLcfMoveRoute::SkipBlocked, 0),
};

TLcfMoveRouteItem ReadMoveCommand(TStream& stream) {
  TLcfMoveRouteItem command;
  command.Code = ReadNumber(stream);
  switch (command.Code) {
    case mcSwitchOn:
    case mcSwitchOff: command.SwitchId = ReadNumber(stream); break;
    case mcChangeGraphic:
      command.GraphicName = ReadBoundedText(stream);
      command.GraphicIndex = ReadNumber(stream);
      break;
    case mcPlaySound:
      command.SoundName = ReadBoundedText(stream);
      command.SoundVolume = ReadNumber(stream);
      command.SoundTempo = ReadNumber(stream);
      command.SoundBalance = ReadNumber(stream);
      break;
    default: break;
  }
  return command;
}

void WriteMoveCommand(TStream& stream, const TLcfMoveRouteItem& command) {
  WriteNumber(stream, command.Code);
  switch (command.Code) {
    case mcSwitchOn:
    case mcSwitchOff: WriteNumber(stream, command.SwitchId); break;
    case mcChangeGraphic:
      WriteCountedString(stream, command.GraphicName);
      WriteNumber(stream, command.GraphicIndex);
      break;
    case mcPlaySound:
      WriteCountedString(stream, command.SoundName);
      WriteNumber(stream, command.SoundVolume);
      WriteNumber(stream, command.SoundTempo);
      WriteNumber(stream, command.SoundBalance);
      break;
    default: break;
  }
}

}  // namespace

void TLcfMoveRoute::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  if (id == 12) var.SetData(vdBlock, &RouteBytes, RouteSize);
  else DescribeTableField<TLcfMoveRoute>(kRouteFields, *this, id, var);
}

const char* TLcfMoveRoute::FieldName(int32_t id) const { return TableFieldName<TLcfMoveRoute>(kRouteFields, id); }

void TLcfMoveRoute::Clear() {
  ClearTableFields<TLcfMoveRoute>(kRouteFields, *this);
  RouteBytes.Resize(0);
  Commands.clear();
}

void TLcfMoveRoute::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  ParseRoute();
}

void TLcfMoveRoute::SaveToStream(TStream& stream) {
  EncodeRoute();
  TCatalogBaseItem::SaveToStream(stream);
}

const TLcfMoveRouteItem& TLcfMoveRoute::CommandAt(int64_t index) const {
  if (index < 0 || index >= CommandCount()) ThrowIndexOutOfBounds(index);
  return Commands[static_cast<size_t>(index)];
}

void TLcfMoveRoute::AssignRoute(std::span<const uint8_t> bytes) {
  Commands.clear();
  RouteBytes.Resize(static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(RouteBytes.Bytes(), bytes.data(), bytes.size());
  ParseRoute();
}

bool TLcfMoveRoute::SameCommands(const TLcfMoveRoute& other) const {
  if (CommandCount() != other.CommandCount()) return false;
  for (size_t i = 0; i < Commands.size(); ++i) {
    if (Commands[i].Code != other.Commands[i].Code) return false;
  }
  return true;
}

void TLcfMoveRoute::ParseRoute() {
  // The bytes held decide, whatever size the size chunk claimed.
  RouteSize = static_cast<int32_t>(RouteBytes.ByteSize());
  Commands.clear();
  TMemoryStream stream(BlockBytes(RouteBytes));
  ReadProjectData([&] {
    while (stream.Remaining() > 0) Commands.push_back(ReadMoveCommand(stream));
  });
}

void TLcfMoveRoute::EncodeRoute() {
  TMemoryStream stream;
  for (const auto& command : Commands) WriteMoveCommand(stream, command);
  RouteSize = CopyToBlock(stream, RouteBytes);
}

// --- TLcfEventCondition --------------------------------------------------------------------

namespace {

using TConditionField = TLcfField<TLcfEventCondition>;
// The hero is left out at 1, the value a reader restores, so that a hero id of 0
// survives a save and load.
constexpr TConditionField kConditionFields[] = {
    TConditionField::RawByte(1, "Flags", &TLcfEventCondition::Flags, 0),
    TConditionField::Integer(2, "SwitchA", &TLcfEventCondition::SwitchA, 1),
    TConditionField::Integer(3, "SwitchB", &TLcfEventCondition::SwitchB, 1),
    TConditionField::Integer(4, "Variable", &TLcfEventCondition::Variable, 1),
    TConditionField::Integer(5, "VariableValue", &TLcfEventCondition::VariableValue, 0),
    TConditionField::Integer(6, "Item", &TLcfEventCondition::Item, 1),
    TConditionField::Integer(7, "Hero", &TLcfEventCondition::Hero, 1),
    TConditionField::Integer(8, "Timer1Seconds", &TLcfEventCondition::Timer1Seconds, 0),
    TConditionField::Integer(9, "Timer2Seconds", &TLcfEventCondition::Timer2Seconds, 0),
    TConditionField::Integer(10, "CompareOp", &TLcfEventCondition::CompareOp, 1),
};

}  // namespace

void TLcfEventCondition::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  DescribeTableField<TLcfEventCondition>(kConditionFields, *this, id, var);
}

const char* TLcfEventCondition::FieldName(int32_t id) const {
  return TableFieldName<TLcfEventCondition>(kConditionFields, id);
}

void TLcfEventCondition::Clear() { ClearTableFields<TLcfEventCondition>(kConditionFields, *this); }

// --- TLcfEventPageItem ---------------------------------------------------------------------

namespace {

constexpr int32_t kPageScriptSizeId = 51;

using TPageField = TLcfField<TLcfEventPageItem>;
constexpr TPageField kPageFields[] = {
    TPageField::Nested(2, "Condition", [](TLcfEventPageItem& page) -> TStreamable& { return page.Condition; }),
    TPageField::String(21, "GraphicName", &TLcfEventPageItem::GraphicName),
    TPageField::Integer(22, "GraphicIndex", &TLcfEventPageItem::GraphicIndex, 0),
    TPageField::RawByte(23, "GraphicDirection", &TLcfEventPageItem::GraphicDirection, 2),
    TPageField::Integer(24, "GraphicPattern", &TLcfEventPageItem::GraphicPattern, 1),
    TPageField::RawByte(25, "Transparent", &TLcfEventPageItem::Transparent, 0),
    TPageField::RawByte(31, "MoveType", &TLcfEventPageItem::MoveType, 0),
    TPageField::Integer(32, "MoveFrequency", &TLcfEventPageItem::MoveFrequency, 3),
    TPageField::RawByte(33, "Trigger", &TLcfEventPageItem::Trigger, 0),
    TPageField::RawByte(34, "Layer", &TLcfEventPageItem::Layer, 0),
    TPageField::RawByte(35, "ForbidOverlap", &TLcfEventPageItem::ForbidOverlap, 0),
    TPageField::RawByte(36, "AnimationType", &TLcfEventPageItem::AnimationType, 0),
    TPageField::Integer(37, "MoveSpeed", &TLcfEventPageItem::MoveSpeed, 3),
    TPageField::Nested(41, "MoveRoute", [](TLcfEventPageItem& page) -> TStreamable& { return page.MoveRoute; }),
};

}  // namespace

void TLcfEventPageItem::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  if (!DescribeScript(id, kPageScriptSizeId, var)) DescribeTableField<TLcfEventPageItem>(kPageFields, *this, id, var);
}

const char* TLcfEventPageItem::FieldName(int32_t id) const {
  const char* name = ScriptFieldName(id, kPageScriptSizeId);
  return name ? name : TableFieldName<TLcfEventPageItem>(kPageFields, id);
}

void TLcfEventPageItem::Clear() {
  TLcfBaseEventPageItem::Clear();
  ClearTableFields<TLcfEventPageItem>(kPageFields, *this);
  Condition.Clear();
  MoveRoute.Clear();
}

TLcfEventPageItem& TLcfEventPage::PageAt(int64_t position) const {
  TLcfEventPageItem* page = ItemAt(position);
  if (!page) throw EGameError(kMissingEventPageMessage);
  return *page;
}

TLcfEventPageItem& TLcfEventPage::PageByNumber(int32_t number) const {
  TLcfEventPageItem* page = Find(number);
  if (!page) throw EGameError(kMissingEventPageMessage);
  return *page;
}

// --- TLcfEventItem -------------------------------------------------------------------------

namespace {

using TEventField = TLcfField<TLcfEventItem>;
constexpr TEventField kEventFields[] = {
    TEventField::String(1, "Name", &TLcfEventItem::Name),
    TEventField::Integer(2, "X", &TLcfEventItem::X, 0),
    TEventField::Integer(3, "Y", &TLcfEventItem::Y, 0),
    TEventField::Nested(5, "Pages", [](TLcfEventItem& event) -> TStreamable& { return event.Pages; }),
};

}  // namespace

void TLcfEventItem::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  DescribeTableField<TLcfEventItem>(kEventFields, *this, id, var);
}

const char* TLcfEventItem::FieldName(int32_t id) const { return TableFieldName<TLcfEventItem>(kEventFields, id); }

void TLcfEventItem::Clear() {
  TCatalogItem::Clear();
  ClearTableFields<TLcfEventItem>(kEventFields, *this);
  Pages.Resize(1);
}

TLcfEventItem& TLcfEvent::EventAt(int64_t position) const {
  TLcfEventItem* event = ItemAt(position);
  if (!event) throw EGameError(kMissingEventMessage);
  return *event;
}

TLcfEventItem& TLcfEvent::EventById(int32_t id) const {
  TLcfEventItem* event = Find(id);
  if (!event) throw EGameError(kMissingEventMessage);
  return *event;
}
