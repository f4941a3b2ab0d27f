/*
 * Turns loaded project records into indented JSON text. TTypedJsonWriter walks an object
 * recursively: catalogs and item sequences become arrays of objects that lead with their index,
 * records become objects of their described fields, and each field is written according to its
 * kind. Raw byte fields are decoded as little-endian numbers, using each field's element type and
 * row length. Event pages and move routes skip their encoded chunks and instead get their parsed
 * "Script" or "Commands". TObjectWriter places the commas, newlines and two-space indentation for
 * each level, and FileToJson wraps a whole file as an object that begins with its magic.
 */
#include "files/LD_Dump.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "files/ChunkDump.h"
#include "files/LD_DataBase.h"
#include "files/LD_Fields.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "platform/CodePage.h"
#include "platform/TextCodec.h"

namespace {

// Element types of the raw arrays of records that do not describe them themselves.
struct TArrayType {
  // Matched exactly against a field's dump name.
  const char* Name;
  // Bytes per element, 2 or 4 here.
  uint8_t ElementSize;
  // Elements are read as two's complement when set.
  bool Signed;
  bool MapRows;  // a map layer, shown row by row so the dump looks like the map
};

// Consulted only for records that are not TTypedFields. A field whose name is not listed keeps the
// TFieldInfo defaults.
constexpr TArrayType kKnownArrays[] = {
    {"LowerLayer", 2, false, true},        {"UpperLayer", 2, false, true},
    {"GeneratorBlock60", 2, false, false}, {"GeneratorBlock61", 2, false, false},
    {"GeneratorTiles", 2, false, false},   {"AreaRect", 4, true, false},
};

// The chunks that hold a script or a route in encoded form; their parsed form is
// written in their place.
constexpr const char* kEncodedForms[] = {"ScriptSize", "ScriptBytes", "RouteSize", "RouteBytes"};

}  // namespace

bool IsEncodedDumpField(std::string_view name) {
  for (const char* encoded : kEncodedForms) {
    if (name == encoded) return true;
  }
  return false;
}

// Each byte becomes two lowercase digits, high nibble first: 0xa5 gives 10 → 'a' and 5 → '5', so
// "a5".
std::string HexOfBytes(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Typed records describe their own fields. Other records get their name from FieldName, or "chunk"
// plus the id when there is none, so an unnamed id 7 becomes "chunk7".
TFieldInfo DumpFieldInfo(const TCatalogBaseItem& record, int32_t id) {
  if (const auto* typed = dynamic_cast<const TTypedFields*>(&record)) return typed->FieldInfo(id);
  TFieldInfo info;
  const char* name = record.FieldName(id);
  info.Name = name ? name : "chunk" + std::to_string(id);
  for (const auto& array : kKnownArrays) {
    if (info.Name != array.Name) continue;
    info.ElementSize = array.ElementSize;
    info.Signed = array.Signed;
    const auto* map = dynamic_cast<const TLcfMap*>(&record);
    // A map layer breaks into rows of the lower layer's width. For example, 300 elements of a map
    // 20 wide print as 15 rows of 20.
    if (array.MapRows && map) info.RowLength = map->LowerLayer.Width();
  }
  return info;
}

namespace {

// Writes one JSON object member by member, one per line.
class TObjectWriter {
 public:
  // The brace opens at once; End must be called to close it.
  TObjectWriter(std::string& out, int level) : out_(out), level_(level) { out_ += '{'; }
  TObjectWriter(const TObjectWriter&) = delete;
  TObjectWriter& operator=(const TObjectWriter&) = delete;

  // Starts a member; its value is appended next.
  void Key(std::string_view key) {
    // The first member is preceded only by a newline, later ones by a comma and a newline. Keys
    // sit one level deeper than the braces.
    out_ += empty_ ? "\n" : ",\n";
    empty_ = false;
    out_.append(static_cast<size_t>(2 * (level_ + 1)), ' ');
    out_ += '"';
    out_ += key;
    out_ += "\": ";
  }
  // An object with no members prints as "{}" on one line; otherwise the closing brace goes on its
  // own line at the object's level.
  void End() {
    if (!empty_) {
      out_ += '\n';
      out_.append(static_cast<size_t>(2 * level_), ' ');
    }
    out_ += '}';
  }

 private:
  std::string& out_;
  int level_;
  bool empty_ = true;
};

class TTypedJsonWriter {
 public:
  // The buffer is moved out, so the writer should not be used after this.
  std::string Take() { return std::move(out_); }

  // The kinds are tested in this order. An object that is none of the three prints as null.
  void Value(TStreamable& object, int level) {
    if (auto* list = dynamic_cast<TCatalog*>(&object)) {
      List(list->Count(), [list](int32_t i) { return list->ItemAt(i); }, level);
    } else if (auto* sequence = dynamic_cast<TItemSequence*>(&object)) {
      List(sequence->ItemCount(), [sequence](int32_t i) { return sequence->ItemAtPosition(i); }, level);
    } else if (auto* record = dynamic_cast<TCatalogBaseItem*>(&object)) {
      Record(*record, level);
    } else {
      out_ += "null";
    }
  }

  // Text that UTF-8 cannot carry back byte for byte (bytes that are not of the game's
  // code page, characters with two codes) is written as its bytes.
  void Text(std::string_view bytes) {
    // The round trip decodes the text to UTF-8 and encodes it back. If the same bytes come out,
    // the text is written as a JSON string; otherwise it becomes an object whose one member,
    // "cp932" or "bytes", holds the hex.
    if (platform::EncodeGameText(platform::DecodeGameText(bytes)) == bytes) {
      AppendJsonString(out_, bytes);
      return;
    }
    out_ += std::string("{\"") + TextBytesMember() + "\": ";
    Hex({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    out_ += '}';
  }
  void Hex(std::span<const uint8_t> bytes) {
    out_ += '"';
    out_ += HexOfBytes(bytes);
    out_ += '"';
  }
  void Number(int64_t value) { out_ += std::to_string(value); }
  void NumberArray(std::span<const int32_t> values) {
    out_ += '[';
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) out_ += ", ";
      Number(values[i]);
    }
    out_ += ']';
  }
  std::string& Out() { return out_; }

 private:
  template <class TItemAt>
  void List(int32_t count, TItemAt&& itemAt, int level) {
    // An empty list prints "[]". Otherwise each element is one object per line, one level deeper,
    // with "index" as its first member.
    if (count == 0) {
      out_ += "[]";
      return;
    }
    out_ += "[\n";
    for (int32_t i = 0; i < count; ++i) {
      out_.append(static_cast<size_t>(2 * (level + 1)), ' ');
      TCatalogItem& item = *itemAt(i);
      TObjectWriter object(out_, level + 1);
      object.Key("index");
      Number(item.Index);
      Fields(item, object, level + 1);
      object.End();
      out_ += i + 1 < count ? ",\n" : "\n";
    }
    out_.append(static_cast<size_t>(2 * level), ' ');
    out_ += ']';
  }

  void Record(TCatalogBaseItem& record, int level) {
    TObjectWriter object(out_, level);
    Fields(record, object, level);
    object.End();
  }

  void Fields(TCatalogBaseItem& record, TObjectWriter& object, int level) {
    // Ids run from 1 up to the smaller of the record's last id and the global cap. Ids that
    // describe as vdNone are not present and print nothing.
    for (int32_t id = 1; id <= std::min(record.LastFieldId(), TCatalogBaseItem::kLastFieldId); ++id) {
      TCatalogVarData var;
      record.DescribeField(id, var, false);
      if (var.Kind == vdNone) continue;
      const TFieldInfo info = DumpFieldInfo(record, id);
      // Encoded script and route chunks are skipped; their parsed forms are appended after all the
      // numbered fields.
      if (IsEncodedDumpField(info.Name)) continue;
      object.Key(info.Name);
      Field(var, info, level + 1);
    }
    if (auto* page = dynamic_cast<TLcfBaseEventPageItem*>(&record)) {
      object.Key("Script");
      Script(page->Script, level + 1);
    }
    if (auto* route = dynamic_cast<TLcfMoveRoute*>(&record)) {
      object.Key("Commands");
      Route(*route, level + 1);
    }
  }

  // A fixed field with a single element prints as a plain number, while a block always prints as
  // an array.
  void Field(const TCatalogVarData& var, const TFieldInfo& info, int level) {
    switch (var.Kind) {
      case vdInteger: Number(var.IntegerValue()); break;
      case vdByte: Number(*static_cast<const uint8_t*>(var.Data)); break;
      case vdReal: Real(*static_cast<const double*>(var.Data)); break;
      case vdString: Text(*static_cast<const std::string*>(var.Data)); break;
      case vdFixed: Raw({static_cast<const uint8_t*>(var.Data), static_cast<size_t>(var.Size)}, info, true, level); break;
      case vdBlock: {
        // What the record holds, which is what the file gave, whatever its count says.
        const auto* block = static_cast<const TBlockData*>(var.Data);
        Raw({block->Bytes(), static_cast<size_t>(block->ByteSize())}, info, false, level);
        break;
      }
      case vdRecord:
      // Nested records and lists recurse at this field's level, so their contents indent one step
      // further.
      case vdList: Value(*static_cast<TStreamable*>(var.Data), level); break;
      case vdNone: break;
    }
  }

  void Real(double value) {
    // NaN and infinities are no JSON numbers. They print as the hex of the double's eight bytes,
    // in memory order.
    if (!std::isfinite(value)) {
      Hex({reinterpret_cast<const uint8_t*>(&value), sizeof value});
      return;
    }
    char text[32];
    // Seventeen significant digits are enough to read back the same double.
    std::snprintf(text, sizeof text, "%.17g", value);
    out_ += text;
  }

  // Little-endian elements of the field's width, in rows when the field is a table; a
  // single element of a fixed field is written as a plain number.
  void Raw(std::span<const uint8_t> bytes, const TFieldInfo& info, bool scalarWhenOne, int level) {
    // For example, 5 bytes with 2-byte elements cannot be split into whole elements, so they print
    // as hex instead.
    if (bytes.size() % info.ElementSize != 0) {
      Hex(bytes);  // no whole number of elements: numbers would not say which bytes
      return;
    }
    const size_t width = info.ElementSize;
    const size_t count = bytes.size() / width;
    if (scalarWhenOne && count == 1) {
      Number(Element(bytes.data(), width, info.Signed));
      return;
    }
    // A row length of 0 means no rows: all elements form a single row.
    const size_t rowLength = info.RowLength > 0 ? static_cast<size_t>(info.RowLength) : count;
    // Everything fits in one row, so the array is printed flat on one line.
    if (rowLength >= count) {
      Elements(bytes, width, info.Signed);
      return;
    }
    out_ += '[';
    // Each row goes on its own line, and the last row may be short: 7 elements in rows of 3 print
    // as 3, 3 and 1.
    for (size_t first = 0; first < count; first += rowLength) {
      out_ += first ? ",\n" : "\n";
      out_.append(static_cast<size_t>(2 * (level + 1)), ' ');
      Elements(bytes.subspan(first * width, std::min(rowLength, count - first) * width), width, info.Signed);
    }
    out_ += '\n';
    out_.append(static_cast<size_t>(2 * level), ' ');
    out_ += ']';
  }

  void Elements(std::span<const uint8_t> bytes, size_t width, bool isSigned) {
    out_ += '[';
    for (size_t i = 0; i < bytes.size() / width; ++i) {
      if (i) out_ += ", ";
      Number(Element(bytes.data() + i * width, width, isSigned));
    }
    out_ += ']';
  }

  // Bytes are assembled low byte first. For signed values, flipping the sign bit and then
  // subtracting it sign-extends: width 2 with bytes ff ff gives 0xffff, then 0x7fff − 0x8000 = −1.
  static int64_t Element(const uint8_t* bytes, size_t width, bool isSigned) {
    uint32_t bits = 0;
    for (size_t b = 0; b < width; ++b) bits |= static_cast<uint32_t>(bytes[b]) << (8 * b);
    if (!isSigned) return bits;
    const uint32_t sign = 1u << (8 * width - 1);
    return static_cast<int64_t>(bits ^ sign) - static_cast<int64_t>(sign);
  }

  // One line per command: {"code": 10110, "indent": 0, "text": "...", "params": [...]}.
  void Script(const TLcfEventScriptList& script, int level) {
    Lines(script.Lines(), level, [this](const TLcfEventScriptLine& line) {
      out_ += "{\"code\": " + std::to_string(line.Code) + ", \"indent\": " + std::to_string(line.Indent) +
              ", \"text\": ";
      Text(line.Text);
      out_ += ", \"params\": ";
      NumberArray(line.Params());
      out_ += '}';
    });
  }

  // One line per move command with the parameters its code uses.
  void Route(const TLcfMoveRoute& route, int level) {
    // Only switch, graphic and sound codes add members, the same ones ReadMoveCommand reads; any
    // other code prints just its number.
    Lines(route.Commands, level, [this](const TLcfMoveRouteItem& command) {
      out_ += "{\"code\": " + std::to_string(command.Code);
      switch (command.Code) {
        case mcSwitchOn:
        case mcSwitchOff: out_ += ", \"switch\": " + std::to_string(command.SwitchId); break;
        case mcChangeGraphic:
          out_ += ", \"graphic\": ";
          Text(command.GraphicName);
          out_ += ", \"index\": " + std::to_string(command.GraphicIndex);
          break;
        case mcPlaySound:
          out_ += ", \"sound\": ";
          Text(command.SoundName);
          out_ += ", \"volume\": " + std::to_string(command.SoundVolume) + ", \"tempo\": " +
                  std::to_string(command.SoundTempo) + ", \"balance\": " + std::to_string(command.SoundBalance);
          break;
        default: break;
      }
      out_ += '}';
    });
  }

  template <class TLine, class TWrite>
  void Lines(const std::vector<TLine>& lines, int level, TWrite&& write) {
    if (lines.empty()) {
      out_ += "[]";
      return;
    }
    out_ += "[\n";
    for (size_t i = 0; i < lines.size(); ++i) {
      out_.append(static_cast<size_t>(2 * (level + 1)), ' ');
      write(lines[i]);
      out_ += i + 1 < lines.size() ? ",\n" : "\n";
    }
    out_.append(static_cast<size_t>(2 * level), ' ');
    out_ += ']';
  }

  std::string out_;
};

// A file as one object: its magic, then the members `write` adds.
template <class TWriteMembers>
std::string FileToJson(const char* magic, TWriteMembers&& write) {
  TTypedJsonWriter writer;
  {
    TObjectWriter file(writer.Out(), 0);
    file.Key("magic");
    writer.Text(magic);
    write(writer, file);
    file.End();
  }
  writer.Out() += '\n';
  return writer.Take();
}

}  // namespace

const char* TextBytesMember() {
  return platform::GameCodePage() == platform::kDefaultCodePage ? kCp932Member : kBytesMember;
}

std::string DataBaseToJson(TLctDataBase& dataBase) {
  // Every table is written under its chunk name, in chunk id order, one level into the file
  // object.
  return FileToJson(kDataBaseMagic, [&](TTypedJsonWriter& writer, TObjectWriter& file) {
    for (const auto& chunk : dataBase.Chunks()) {
      file.Key(chunk.Name);
      writer.Value(*chunk.Table, 1);
    }
  });
}

// Besides the map list, the tree's order, selected map and start position are written as their own
// members.
std::string MapTreeToJson(TLcfMapTree& tree) {
  return FileToJson(kMapTreeMagic, [&](TTypedJsonWriter& writer, TObjectWriter& file) {
    file.Key("Maps");
    writer.Value(tree, 1);
    file.Key("TreeOrder");
    writer.NumberArray(tree.TreeOrder);
    file.Key("SelectedMapId");
    writer.Number(tree.SelectedMapId);
    file.Key("StartPosition");
    writer.Value(tree.StartPosition, 1);
  });
}

std::string MapToJson(TLcfMap& map) {
  return FileToJson(kMapMagic, [&](TTypedJsonWriter& writer, TObjectWriter& file) {
    file.Key("Map");
    writer.Value(map, 1);
  });
}

// Prints a bare value at level 0, with no magic and no wrapping object.
std::string ObjectToJson(TStreamable& object) {
  TTypedJsonWriter writer;
  writer.Value(object, 0);
  writer.Out() += '\n';
  return writer.Take();
}
