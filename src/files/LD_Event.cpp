/*
 * Reads and writes event scripts and move routes, which each record keeps twice: as an encoded
 * byte block in a field chunk, and as parsed lines or commands. Loading a page or route reads the
 * record's chunks and then parses the block. Saving first encodes the parsed form back into the
 * block and its size field, so the parsed form is what persists. Counts and indents read from a
 * stream are bounded before they size anything. The rest gives the field tables that map chunk ids
 * to the members of move routes, event conditions, event pages and events.
 */
#include "files/LD_Event.h"
#include "files/LD_TableRecordMembers.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace {

// A script's four zero bytes: one line with code 0, no indent, text or parameters.
constexpr int64_t kEndLineSize = 4;

// The message carries the index that failed the bounds check.
[[noreturn]] void ThrowIndexOutOfBounds(int64_t index) {
  throw EGameError("List index out of bounds (" + std::to_string(index) + ")");
}

// The count is checked against the remaining bytes before the string is allocated.
std::string ReadBoundedText(TStream& stream) {
  std::string text(static_cast<size_t>(ReadBoundedCount(stream)), '\0');
  stream.Read(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

// The bytes a memory stream holds, as a block; a block's size is a 32-bit number
// in the file.
int32_t CopyToBlock(const TMemoryStream& stream, TBlockData& block) {
  const auto bytes = stream.Bytes();
  // A size beyond the int32 range could not be written as the block's count, so it throws the
  // stream-write error instead.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw EGameError(kStreamWriteErrorMessage);
  }
  block.Resize(static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(block.Bytes(), bytes.data(), bytes.size());
  return static_cast<int32_t>(bytes.size());
}

// A read-only view of the block's bytes, from which a memory stream is built without resizing
// anything.
std::span<const uint8_t> BlockBytes(const TBlockData& block) {
  return {block.Bytes(), static_cast<size_t>(block.ByteSize())};
}

}  // namespace

// A hostile count must not size a buffer the block could never fill.
int32_t ReadBoundedCount(TStream& stream) {
  const int32_t count = ReadNumber(stream);
  // For example, a count of 10 with 6 bytes left throws, while 0 is accepted and sizes nothing.
  if (count < 0 || count > stream.Remaining()) throw ELcfReadError();
  return count;
}

// --- TLcfEventScriptLine -----------------------------------------------------------------

int32_t TLcfEventScriptLine::Param(int64_t i) const {
  // An index out of range reads as 0 instead of throwing.
  return i >= 0 && i < ParamCount() ? params_[static_cast<size_t>(i)] : 0;
}

void TLcfEventScriptLine::SetParam(int64_t i, int32_t value) {
  // An index out of range is ignored, so grow the line with SetParamCount first.
  if (i >= 0 && i < ParamCount()) params_[static_cast<size_t>(i)] = value;
}

// A negative count empties the parameters.
void TLcfEventScriptLine::SetParamCount(int32_t n) { params_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }

void TLcfEventScriptLine::ParseLine(TStream& stream) {
  Code = ReadNumber(stream);
  Indent = ReadNumber(stream);
  // Blocks are found by comparing indents; a negative or vast one is no editor's.
  if (Indent < 0 || Indent > kMaxScriptIndent) throw ELcfReadError();
  Text = ReadBoundedText(stream);
  // The parameter count is bounded by the remaining bytes before the vector is resized.
  params_.resize(static_cast<size_t>(ReadBoundedCount(stream)));
  for (int32_t& param : params_) param = ReadNumber(stream);
}

// Writes fields in exactly ParseLine's order, with the text counted and the parameter count taken
// from the vector.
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

// A deep copy made by encoding the source and parsing the result. It returns the encoded size in
// bytes.
int64_t TLcfEventScriptList::CopyScript(const TLcfEventScriptList& source) {
  TMemoryStream copy;
  source.EncodeScript(copy);
  // The stream is rewound, since writing left the position at the end.
  copy.SetPosition(0);
  ParseScript(copy);
  return copy.Size();
}

const TLcfEventScriptLine& TLcfEventScriptList::LineAt(int64_t index) const {
  if (index < 0 || index >= LineCount()) ThrowIndexOutOfBounds(index);
  return lines_[static_cast<size_t>(index)];
}

TLcfEventScriptLine& TLcfEventScriptList::LineAt(int64_t index) {
  // The non-const overload goes through the const one, so both share the same bounds check.
  return const_cast<TLcfEventScriptLine&>(std::as_const(*this).LineAt(index));
}

TLcfEventScriptLine& TLcfEventScriptList::AddLine(int32_t code, int32_t indent, std::string text,
                                                  std::vector<int32_t> params) {
  TLcfEventScriptLine& line = lines_.emplace_back();
  line.Code = code;
  line.Indent = indent;
  line.Text = std::move(text);
  // The count is set first, because SetParam ignores indexes past the current count.
  line.SetParamCount(static_cast<int32_t>(params.size()));
  for (size_t i = 0; i < params.size(); ++i) line.SetParam(static_cast<int64_t>(i), params[i]);
  return line;
}

// --- TLcfBaseEventPageItem ---------------------------------------------------------------

TLcfBaseEventPageItem::TLcfBaseEventPageItem(int32_t index) : TCatalogItem(index) {
  // The qualified call runs this class's Clear, not a derived override, during construction.
  TLcfBaseEventPageItem::Clear();
}

void TLcfBaseEventPageItem::Clear() {
  TCatalogItem::Clear();
  // After a clear, the size, the block and the parsed script all describe the single end line:
  // code 0, no indent, four bytes.
  ScriptSize = kEndLineSize;
  ScriptBytes.Resize(0);
  ScriptBytes.Resize(kEndLineSize);
  Script.Clear();
  Script.AddLine(0, 0);
}

void TLcfBaseEventPageItem::LoadFromStream(TStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // The parsed script is replaced by what the loaded block holds.
  ParseScriptBytes();
}

void TLcfBaseEventPageItem::SaveToStream(TStream& stream) {
  // Encoding comes before the chunks are written, so the saved block and size match Script and not
  // a stale block.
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
  // ScriptSize follows the encoded bytes, keeping it equal to the block's size.
  ScriptSize = CopyToBlock(stream, ScriptBytes);
}

// Answers only sizeId, with the size as an integer, and sizeId + 1, with the bytes as a block
// counted by ScriptSize; any other id returns false.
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

// --- TLcfMoveRoute -------------------------------------------------------------------------

namespace {

// A code with no case reads nothing more than the code itself.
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

// Writes exactly the fields ReadMoveCommand reads for each code, so a route reads back the same.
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

const TFieldTable<TLcfMoveRoute>& TLcfMoveRoute::Fields() {
  using R = TLcfMoveRoute;
  using F = TFieldRows<R>;
  // The block at 12 takes its count from RouteSize at 11.
  static const TFieldTable<R> table({
      F::Integer<&R::RouteSize>(11, "RouteSize", 0),
      F::Block<&R::RouteBytes, &R::RouteSize, uint8_t>(12, "RouteBytes"),
      F::Flag<&R::Repeat>(21, "Repeat", 1),
      F::Flag<&R::SkipBlocked>(22, "SkipBlocked", 0),
  });
  return table;
}
template class TTableRecord<TLcfMoveRoute, TCatalogBaseItem>;

void TLcfMoveRoute::Clear() {
  TTableRecord::Clear();
  // The table clear resets the chunk fields; the parsed commands must be emptied separately.
  Commands.clear();
}

void TLcfMoveRoute::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // Commands are rebuilt from the block just read.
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

// Errors from parsing reach the caller, leaving RouteBytes already set to the new bytes.
void TLcfMoveRoute::AssignRoute(std::span<const uint8_t> bytes) {
  Commands.clear();
  RouteBytes.Resize(static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(RouteBytes.Bytes(), bytes.data(), bytes.size());
  ParseRoute();
}

// Only whole commands are kept. For example, if three commands are given and the third is cut
// short, the block is trimmed to the end of the second.
void TLcfMoveRoute::AssignWholeCommands(std::span<const uint8_t> bytes) {
  Commands.clear();
  TMemoryStream stream(bytes);
  int64_t whole = 0;
  try {
    while (stream.Remaining() > 0) {
      Commands.push_back(ReadMoveCommand(stream));
      // The position is taken only after a command has been read completely.
      whole = stream.Position();
    }
  } catch (const EStreamReadError&) {
    // Cut short: the commands read so far stand.
  } catch (const ELcfReadError&) {
    // A name longer than the bytes left: likewise.
  }
  RouteBytes.Resize(whole);
  if (whole > 0) std::memcpy(RouteBytes.Bytes(), bytes.data(), static_cast<size_t>(whole));
  // The size matches the trimmed block, not the bytes passed in.
  RouteSize = static_cast<int32_t>(whole);
}

bool TLcfMoveRoute::SameCommands(const TLcfMoveRoute& other) const {
  // Only command codes are compared; their parameters are not.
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
  // RouteSize follows the encoded block, as ScriptSize does for pages.
  RouteSize = CopyToBlock(stream, RouteBytes);
}

// --- TLcfEventCondition --------------------------------------------------------------------

const TFieldTable<TLcfEventCondition>& TLcfEventCondition::Fields() {
  using R = TLcfEventCondition;
  using F = TFieldRows<R>;
  // The hero is left out at 1, the value a reader restores, so that a hero id of 0
  // survives a save and load.
  static const TFieldTable<R> table({
      F::RawByte<&R::Flags>(1, "Flags", 0),
      F::Integer<&R::SwitchA>(2, "SwitchA", 1),
      F::Integer<&R::SwitchB>(3, "SwitchB", 1),
      F::Integer<&R::Variable>(4, "Variable", 1),
      F::Integer<&R::VariableValue>(5, "VariableValue", 0),
      F::Integer<&R::Item>(6, "Item", 1),
      F::Integer<&R::Hero>(7, "Hero", 1),
      F::Integer<&R::Timer1Seconds>(8, "Timer1Seconds", 0),
      F::Integer<&R::Timer2Seconds>(9, "Timer2Seconds", 0),
      F::Integer<&R::CompareOp>(10, "CompareOp", 1),
  });
  return table;
}
template class TTableRecord<TLcfEventCondition, TCatalogBaseItem>;

// --- TLcfEventPageItem ---------------------------------------------------------------------

const TFieldTable<TLcfEventPageItem>& TLcfEventPageItem::Fields() {
  using R = TLcfEventPageItem;
  using F = TFieldRows<R>;
  // Script size and bytes take ids 51 and 52, and DescribeScript tells them apart by comparing
  // each id with this one.
  constexpr int32_t kScriptSizeId = 51;
  static const TFieldTable<R> table({
      F::Nested<&R::Condition>(2, "Condition"),
      F::Text<&R::GraphicName>(21, "GraphicName"),
      F::Integer<&R::GraphicIndex>(22, "GraphicIndex", 0),
      F::RawByte<&R::GraphicDirection>(23, "GraphicDirection", 2),
      F::Integer<&R::GraphicPattern>(24, "GraphicPattern", 1),
      F::RawByte<&R::Transparent>(25, "Transparent", 0),
      F::RawByte<&R::MoveType>(31, "MoveType", 0),
      F::Integer<&R::MoveFrequency>(32, "MoveFrequency", 3),
      F::RawByte<&R::Trigger>(33, "Trigger", 0),
      F::RawByte<&R::Layer>(34, "Layer", 0),
      F::RawByte<&R::ForbidOverlap>(35, "ForbidOverlap", 0),
      F::RawByte<&R::AnimationType>(36, "AnimationType", 0),
      F::Integer<&R::MoveSpeed>(37, "MoveSpeed", 3),
      F::Nested<&R::MoveRoute>(41, "MoveRoute"),
      F::Custom(kScriptSizeId, "ScriptSize",
                [](R& page, TCatalogVarData& var, bool) { page.DescribeScript(kScriptSizeId, kScriptSizeId, var); }),
      F::Custom(kScriptSizeId + 1, "ScriptBytes",
                [](R& page, TCatalogVarData& var, bool) { page.DescribeScript(kScriptSizeId + 1, kScriptSizeId, var); }),
  });
  return table;
}
template class TTableRecord<TLcfEventPageItem, TLcfBaseEventPageItem>;

// --- TLcfEventItem -------------------------------------------------------------------------

const TFieldTable<TLcfEventItem>& TLcfEventItem::Fields() {
  using R = TLcfEventItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Integer<&R::X>(2, "X", 0),
      F::Integer<&R::Y>(3, "Y", 0),
      F::Nested<&R::Pages>(5, "Pages"),
  });
  return table;
}
template class TTableRecord<TLcfEventItem>;

void TLcfEventItem::Clear() {
  TTableRecord::Clear();
  // After a clear the event holds one default page.
  Pages.Resize(1);
}
