/*
 * Turns the typed JSON dump of a database, map tree or map back into file bytes.
 * ProjectFileFromJson reads the "magic" member, writes it as a counted string and hands the
 * document to the matching Pack function. That function walks the JSON against an empty schema
 * object, whose DescribeField reports each field's kind, and TPacker writes chunks of id, length
 * and body. Field ids are looked up by their dump names through a per-type cache. The packed bytes
 * are then loaded and rewritten by ResaveProjectFile, dumped again, and compared with the input by
 * RequireSame, so any member the readers drop or change raises EGameError.
 */
#include "files/LD_Pack.h"

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "files/JsonReader.h"
#include "files/LD_DataBase.h"
#include "files/LD_Dump.h"
#include "files/LD_Event.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "files/LD_ProjectFile.h"
#include "platform/CodePage.h"
#include "platform/TextCodec.h"

namespace {

// Every message starts with the JSON path of the failing value, or "the file" when the path is
// empty. Being noreturn lets value-returning functions such as TextOf end on a call to it.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw EGameError((path.empty() ? std::string("the file") : path) + ": " + what);
}

std::span<const uint8_t> BytesOf(const TMemoryStream& stream) { return stream.Bytes(); }

void WriteBytes(TStream& out, std::span<const uint8_t> bytes) {
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// A chunk of raw bytes: id, length, body.
void WriteRawChunk(TStream& out, int32_t id, std::span<const uint8_t> body) {
  // The length goes out as an int32, so a larger body is refused before any byte of the chunk is
  // written.
  if (body.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw EGameError(kStreamWriteErrorMessage);
  WriteNumber(out, id);
  WriteNumber(out, static_cast<int32_t>(body.size()));
  WriteBytes(out, body);
}

// Integer() yields nothing for a fractional number or a non-number. The message then shows the
// number's own text (for example 1.5) or the JSON kind's name. Both bounds are inclusive.
int64_t IntegerIn(const TJsonValue& value, int64_t low, int64_t high, const std::string& path) {
  const std::optional<int64_t> number = value.Integer();
  if (!number) Fail(path, std::string("expected a whole number, found ") + (value.IsNumber() ? value.Text : JsonKindName(value.Kind)));
  if (*number < low || *number > high) {
    Fail(path, value.Text + " is outside " + std::to_string(low) + " to " + std::to_string(high));
  }
  return *number;
}

int32_t Int32(const TJsonValue& value, const std::string& path) {
  return static_cast<int32_t>(IntegerIn(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), path));
}

// A missing key is reported against the path of the object that lacks it.
const TJsonValue& Member(const TJsonValue& object, std::string_view key, const std::string& path) {
  const TJsonValue* value = object.Find(key);
  if (!value) Fail(path, "has no \"" + std::string(key) + "\"");
  return *value;
}

void RequireKind(const TJsonValue& value, TJsonKind kind, const std::string& path) {
  if (value.Kind != kind) Fail(path, std::string("expected ") + JsonKindName(kind) + ", found " + JsonKindName(value.Kind));
}

// Two digits make one byte, high digit first, in either case: "0aFF" gives {0x0a, 0xff}. An empty
// string gives no bytes.
std::vector<uint8_t> BytesOfHex(const std::string& hex, const std::string& path) {
  if (hex.size() % 2 != 0) Fail(path, "hex bytes need an even number of digits");
  std::vector<uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    uint32_t byte = 0;
    for (const char c : hex.substr(i, 2)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) Fail(path, "\"" + hex + "\" is not hex bytes");
      // For "3c": 3 * 16 + 12 = 60.
      byte = byte * 16 + static_cast<uint32_t>(digit);
    }
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  return bytes;
}

// Game text: a JSON string in UTF-8, written back in the game's code page, or
// {"cp932": "<hex>"} or {"bytes": "<hex>"} for bytes UTF-8 cannot carry.
std::string TextOf(const TJsonValue& value, const std::string& path) {
  if (value.IsString()) {
    std::string bytes = platform::EncodeGameText(value.Text);
    // Decoding the encoded bytes again shows whether each character had a place in the code page.
    // A character that does not come back the same has no encoding, and the text is refused rather
    // than altered.
    if (platform::DecodeGameText(bytes) != value.Text) {
      Fail(path, "\"" + value.Text + "\" has characters code page " + std::to_string(platform::GameCodePage()) + " lacks");
    }
    return bytes;
  }
  // The escape form is an object with exactly one member, named kCp932Member or kBytesMember,
  // whose value is a string. Its hex bytes are used as they are, with no code page conversion.
  if (value.IsObject() && value.Members.size() == 1 &&
      (value.Members[0].Key == kCp932Member || value.Members[0].Key == kBytesMember) &&
      value.Members[0].Value.IsString()) {
    const std::vector<uint8_t> bytes = BytesOfHex(value.Members[0].Value.Text, path);
    return {bytes.begin(), bytes.end()};
  }
  Fail(path, std::string("expected text, found ") + JsonKindName(value.Kind));
}

// Numbers of `width` bytes each, rows of a table flattened, or hex bytes in a string.
void AppendElements(const TJsonValue& value, const TFieldInfo& info, const std::string& path, std::vector<uint8_t>& out) {
  if (value.IsArray()) {
    // Nested arrays recurse, so rows are flattened in order and each level adds its own index to
    // the path, as in path[1][2].
    for (size_t i = 0; i < value.Items.size(); ++i) AppendElements(value.Items[i], info, path + "[" + std::to_string(i) + "]", out);
    return;
  }
  const int bits = 8 * info.ElementSize;
  // The range follows the element width. A 2-byte unsigned element allows 0 to 65535, and a 1-byte
  // signed one allows -128 to 127.
  const int64_t low = info.Signed ? -(int64_t{1} << (bits - 1)) : 0;
  const int64_t high = info.Signed ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
  const auto element = static_cast<uint64_t>(IntegerIn(value, low, high, path));
  // Bytes go out low byte first. For -2 in a 2-byte signed field, the value becomes 0xFFFF...FFFE
  // and writes FE FF.
  for (int b = 0; b < info.ElementSize; ++b) out.push_back(static_cast<uint8_t>(element >> (8 * b)));
}

std::vector<uint8_t> RawBytes(const TJsonValue& value, const TFieldInfo& info, const std::string& path) {
  if (value.IsString()) return BytesOfHex(value.Text, path);
  std::vector<uint8_t> bytes;
  AppendElements(value, info, path, bytes);
  return bytes;
}

// The ids of a record class's fields by the names the dump gives them.
using TFieldIds = std::map<std::string, int32_t, std::less<>>;

// The cache is keyed by the record's dynamic type and filled on first use by probing ids 1 to the
// smaller of the two last ids. Ids whose kind stays vdNone are skipped. When two ids share a name,
// emplace keeps the lower one.
const TFieldIds& FieldIdsOf(TCatalogBaseItem& record) {
  static std::map<std::type_index, TFieldIds> known;
  // References into a std::map stay valid as other entries are added, so the returned table
  // outlives later calls for other types.
  auto [entry, isNew] = known.try_emplace(std::type_index(typeid(record)));
  if (!isNew) return entry->second;
  for (int32_t id = 1; id <= std::min(record.LastFieldId(), TCatalogBaseItem::kLastFieldId); ++id) {
    TCatalogVarData var;
    record.DescribeField(id, var, true);
    if (var.Kind != vdNone) entry->second.emplace(DumpFieldInfo(record, id).Name, id);
  }
  return entry->second;
}

int32_t FieldId(TCatalogBaseItem& record, std::string_view name, const std::string& path) {
  const TFieldIds& ids = FieldIdsOf(record);
  const auto found = ids.find(name);
  if (found == ids.end()) Fail(path, "the record has no field \"" + std::string(name) + "\"");
  return found->second;
}

// Writes a record as chunks in JSON member order, ended by a zero id. It writes a list as a count,
// then an index and a record for each element. It keeps no state between calls.
class TPacker {
 public:
  void Nested(TStreamable& schema, const TJsonValue& value, const std::string& path, TStream& out) {
    // Lists are tested first; any schema that is neither a list nor a record cannot be packed.
    if (auto* list = dynamic_cast<TCatalog*>(&schema)) {
      List(*list, value, path, out);
    } else if (auto* record = dynamic_cast<TCatalogBaseItem*>(&schema)) {
      Record(*record, value, path, out);
    } else {
      Fail(path, "this list cannot be packed");
    }
  }

  void Record(TCatalogBaseItem& schema, const TJsonValue& object, const std::string& path, TStream& out) {
    RequireKind(object, TJsonKind::Object, path);
    // An element of a list gets its index written by List just before the record, so the member is
    // not packed again as a field.
    const bool isListElement = dynamic_cast<TCatalogItem*>(&schema) != nullptr;
    for (const auto& [key, value] : object.Members) {
      const std::string where = path + "." + key;
      if (key == "index" && isListElement) continue;  // the list writes it
      // Event pages take their script, and move routes their commands, in parsed form. Each is
      // encoded and written as a size chunk and a bytes chunk.
      if (key == "Script" && dynamic_cast<TLcfBaseEventPageItem*>(&schema)) {
        Script(schema, value, where, out);
      } else if (key == "Commands" && dynamic_cast<TLcfMoveRoute*>(&schema)) {
        Route(schema, value, where, out);
      } else {
        // The encoded dump forms of these fields are refused; only the parsed form is packed.
        if (IsEncodedDumpField(key)) Fail(where, "give the parsed form instead");
        const int32_t id = FieldId(schema, key, path);
        TCatalogVarData var;
        schema.DescribeField(id, var, true);
        Field(id, var, DumpFieldInfo(schema, id), value, where, out);
      }
    }
    // The zero id ends the record, so the reader knows no more chunks follow.
    WriteNumber(out, 0);
  }

 private:
  // The "index" member of each element is written before the record. It also picks the item class
  // through CreateItem, so each element is packed against its own schema.
  void List(TCatalog& schema, const TJsonValue& array, const std::string& path, TStream& out) {
    RequireKind(array, TJsonKind::Array, path);
    if (array.Items.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) Fail(path, "too many elements");
    WriteNumber(out, static_cast<int32_t>(array.Items.size()));
    for (size_t i = 0; i < array.Items.size(); ++i) {
      const std::string where = path + "[" + std::to_string(i) + "]";
      const TJsonValue& element = array.Items[i];
      RequireKind(element, TJsonKind::Object, where);
      const int32_t index = Int32(Member(element, "index", where), where + ".index");
      WriteNumber(out, index);
      const std::unique_ptr<TCatalogItem> item = schema.CreateItem(index);
      Record(*item, element, where, out);
    }
  }

  void Field(int32_t id, const TCatalogVarData& var, const TFieldInfo& info, const TJsonValue& value,
             const std::string& path, TStream& out) {
    switch (var.Kind) {
      case vdInteger:
        // An integer is written as its id followed by the value, with no length. Every other kind
        // goes through WriteRawChunk.
        WriteNumber(out, id);
        WriteNumber(out, Int32(value, path), true);
        break;
      case vdByte: {
        const uint8_t byte = static_cast<uint8_t>(IntegerIn(value, 0, 255, path));
        WriteRawChunk(out, id, {&byte, 1});
        break;
      }
      case vdReal: WriteRawChunk(out, id, Real(value, path)); break;
      case vdString: {
        const std::string text = TextOf(value, path);
        WriteRawChunk(out, id, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        break;
      }
      case vdFixed: {
        const std::vector<uint8_t> bytes = RawBytes(value, info, path);
        // A fixed field must come to exactly var.Size bytes. For example, four 2-byte numbers make
        // 8 bytes.
        if (static_cast<int64_t>(bytes.size()) != var.Size) {
          Fail(path, "holds " + std::to_string(bytes.size()) + " bytes; the field has " + std::to_string(var.Size));
        }
        WriteRawChunk(out, id, bytes);
        break;
      }
      case vdBlock: WriteRawChunk(out, id, RawBytes(value, info, path)); break;
      case vdRecord:
      case vdList: {
        // The nested body is packed into memory first, because the chunk length has to be written
        // before the body.
        TMemoryStream body;
        Nested(*static_cast<TStreamable*>(var.Data), value, path, body);
        WriteRawChunk(out, id, BytesOf(body));
        break;
      }
      // Kinds without a description write nothing.
      case vdNone: break;
    }
  }

  // A hex string must give exactly 8 bytes, which are used as they are. Otherwise the JSON number
  // is converted to a double, and its bytes are copied as they lie in memory.
  static std::vector<uint8_t> Real(const TJsonValue& value, const std::string& path) {
    if (value.IsString()) {
      std::vector<uint8_t> bytes = BytesOfHex(value.Text, path);
      if (bytes.size() != sizeof(double)) Fail(path, "a real's bytes are 8");
      return bytes;
    }
    const std::optional<double> real = value.Real();
    if (!real) Fail(path, std::string("expected a number, found ") + JsonKindName(value.Kind));
    // This points into the optional, which lives until the vector has been built from the bytes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&*real);
    return {bytes, bytes + sizeof(double)};
  }

  // The lines as the dump writes them: {"code", "indent", "text", "params"}.
  static void Script(TCatalogBaseItem& schema, const TJsonValue& lines, const std::string& path, TStream& out) {
    // Every line must be an object. "code", "indent", "text" and "params" are each required
    // through Member, and any other key is refused. The indent must lie between 0 and
    // kMaxScriptIndent.
    RequireKind(lines, TJsonKind::Array, path);
    TLcfEventScriptList script;
    for (size_t i = 0; i < lines.Items.size(); ++i) {
      const std::string where = path + "[" + std::to_string(i) + "]";
      const TJsonValue& line = lines.Items[i];
      RequireKind(line, TJsonKind::Object, where);
      RequireOnly(line, {"code", "indent", "text", "params"}, where);
      const TJsonValue& params = Member(line, "params", where);
      RequireKind(params, TJsonKind::Array, where + ".params");
      std::vector<int32_t> values;
      for (size_t p = 0; p < params.Items.size(); ++p) values.push_back(Int32(params.Items[p], where + ".params[" + std::to_string(p) + "]"));
      script.AddLine(Int32(Member(line, "code", where), where + ".code"),
                     static_cast<int32_t>(IntegerIn(Member(line, "indent", where), 0, kMaxScriptIndent, where + ".indent")),
                     TextOf(Member(line, "text", where), where + ".text"), std::move(values));
    }
    TMemoryStream encoded;
    script.EncodeScript(encoded);
    // The encoded script goes into the record as its ScriptSize and ScriptBytes fields.
    WriteEncoded(schema, "ScriptSize", "ScriptBytes", BytesOf(encoded), path, out);
  }

  // One object per move command with the members its code uses.
  static void Route(TCatalogBaseItem& schema, const TJsonValue& commands, const std::string& path, TStream& out) {
    RequireKind(commands, TJsonKind::Array, path);
    TLcfMoveRoute route;
    for (size_t i = 0; i < commands.Items.size(); ++i) {
      const std::string where = path + "[" + std::to_string(i) + "]";
      route.Commands.push_back(MoveCommand(commands.Items[i], where));
    }
    // Encoding fills RouteBytes from Commands, so it has to run before those bytes are read below.
    route.EncodeRoute();
    WriteEncoded(schema, "RouteSize", "RouteBytes",
                 {route.RouteBytes.Bytes(), static_cast<size_t>(route.RouteBytes.ByteSize())}, path, out);
  }

  static TLcfMoveRouteItem MoveCommand(const TJsonValue& command, const std::string& path) {
    RequireKind(command, TJsonKind::Object, path);
    TLcfMoveRouteItem item;
    // The code is read first, because it decides which other members are required and allowed. Any
    // code without its own case may carry only "code".
    item.Code = Int32(Member(command, "code", path), path + ".code");
    const auto number = [&](const char* key) { return Int32(Member(command, key, path), path + "." + key); };
    const auto text = [&](const char* key) { return TextOf(Member(command, key, path), path + "." + key); };
    switch (item.Code) {
      case mcSwitchOn:
      case mcSwitchOff:
        RequireOnly(command, {"code", "switch"}, path);
        item.SwitchId = number("switch");
        break;
      case mcChangeGraphic:
        RequireOnly(command, {"code", "graphic", "index"}, path);
        item.GraphicName = text("graphic");
        item.GraphicIndex = number("index");
        break;
      case mcPlaySound:
        RequireOnly(command, {"code", "sound", "volume", "tempo", "balance"}, path);
        item.SoundName = text("sound");
        item.SoundVolume = number("volume");
        item.SoundTempo = number("tempo");
        item.SoundBalance = number("balance");
        break;
      default: RequireOnly(command, {"code"}, path); break;
    }
    return item;
  }

  // Only extra keys are refused here; required members are enforced by the Member calls that read
  // them.
  static void RequireOnly(const TJsonValue& object, std::initializer_list<std::string_view> keys, const std::string& path) {
    for (const auto& [key, value] : object.Members) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) Fail(path, "has no member \"" + key + "\" for its code");
    }
  }

  // The size chunk and the bytes chunk of an encoded script or route.
  static void WriteEncoded(TCatalogBaseItem& schema, std::string_view sizeName, std::string_view bytesName,
                           std::span<const uint8_t> bytes, const std::string& path, TStream& out) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) Fail(path, "too long");
    // The size chunk comes first: its id and the length as a plain number. The bytes chunk follows
    // under its own id.
    WriteNumber(out, FieldId(schema, sizeName, path));
    WriteNumber(out, static_cast<int32_t>(bytes.size()), true);
    WriteRawChunk(out, FieldId(schema, bytesName, path), bytes);
  }
};

// Each top-level member except "magic" names a table, packed into a chunk under that table's id in
// JSON order. The search does not stop at a match, so if two tables shared a name the last one
// would be used.
void PackDataBase(const TJsonValue& document, TStream& out) {
  auto schema = std::make_unique<TLctDataBase>();
  TPacker packer;
  for (const auto& [key, value] : document.Members) {
    if (key == "magic") continue;
    const TDataBaseChunk* chunk = nullptr;
    for (const auto& candidate : schema->Chunks()) {
      if (key == candidate.Name) chunk = &candidate;
    }
    if (!chunk) Fail(key, "the database has no such table");
    TMemoryStream body;
    packer.Nested(*chunk->Table, value, key, body);
    WriteRawChunk(out, chunk->Id, BytesOf(body));
  }
}

void PackMapTree(const TJsonValue& document, TStream& out) {
  static constexpr std::string_view kMembers[] = {"magic", "Maps", "TreeOrder", "SelectedMapId", "StartPosition"};
  // Unknown members are refused first. The parts are then written in a fixed order, whatever order
  // the JSON uses, and without chunk ids: Maps, the TreeOrder count and ids, SelectedMapId, then
  // StartPosition.
  for (const auto& [key, value] : document.Members) {
    if (std::find(std::begin(kMembers), std::end(kMembers), key) == std::end(kMembers)) Fail(key, "the map tree has no such part");
  }
  TLcfMapTree schema;
  TPacker packer;
  packer.Nested(schema, Member(document, "Maps", ""), "Maps", out);
  const TJsonValue& order = Member(document, "TreeOrder", "");
  RequireKind(order, TJsonKind::Array, "TreeOrder");
  WriteNumber(out, static_cast<int32_t>(std::min<size_t>(order.Items.size(), std::numeric_limits<int32_t>::max())));
  for (size_t i = 0; i < order.Items.size(); ++i) WriteNumber(out, Int32(order.Items[i], "TreeOrder[" + std::to_string(i) + "]"));
  WriteNumber(out, Int32(Member(document, "SelectedMapId", ""), "SelectedMapId"));
  packer.Record(schema.StartPosition, Member(document, "StartPosition", ""), "StartPosition", out);
}

void PackMap(const TJsonValue& document, TStream& out) {
  for (const auto& [key, value] : document.Members) {
    // A map file holds nothing but its magic and one TLcfMap record.
    if (key != "magic" && key != "Map") Fail(key, "a map file has only \"magic\" and \"Map\"");
  }
  TLcfMap schema;
  TPacker().Record(schema, Member(document, "Map", ""), "Map", out);
}

// --- The packed file must say what the JSON said ---

std::optional<std::string> TextBytes(const TJsonValue& value) {
  // Gives the game bytes of a value, or nothing if it is not text in either form. This lets a
  // plain string and an escape object be compared by the bytes they stand for.
  try {
    return TextOf(value, {});
  } catch (const EGameError&) {
    return std::nullopt;
  }
}

bool SameScalar(const TJsonValue& given, const TJsonValue& packed) {
  if (given.IsNumber() && packed.IsNumber()) {
    // Two whole numbers are compared as integers; any other pair of numbers is compared as
    // doubles.
    if (given.Integer() && packed.Integer()) return *given.Integer() == *packed.Integer();
    return given.Real() == packed.Real();
  }
  if (given.Kind == packed.Kind && given.Kind == TJsonKind::String) return given.Text == packed.Text;
  // A mixed pair, such as a {"cp932": ...} object against a dumped string, matches when both give
  // the same game bytes. Two values that are not text never match here.
  const auto givenText = TextBytes(given);
  return givenText && givenText == TextBytes(packed);
}

std::string Shown(const TJsonValue& value) {
  if (value.IsNumber()) return value.Text;
  if (value.IsString()) return "\"" + value.Text + "\"";
  return JsonKindName(value.Kind);
}

// Every member the JSON gives must come back from the packed file with its value; the
// packed file may add the members the JSON left at their defaults.
void RequireSame(const TJsonValue& given, const TJsonValue& packed, const std::string& path) {
  const auto differ = [&](const std::string& what) {
    Fail(path, what + " in the JSON but " + Shown(packed) + " in the packed file (the readers drop or change it)");
  };
  if (given.IsObject() && packed.IsObject()) {
    // Only the keys the JSON gives are checked, so extra members in the packed dump pass.
    for (const auto& [key, value] : given.Members) {
      const TJsonValue* back = packed.Find(key);
      if (!back) Fail(path + "." + key, "is dropped by the readers");
      // The top-level key is used on its own, so paths read "Map.Name" rather than ".Map.Name".
      RequireSame(value, *back, path.empty() ? key : path + "." + key);
    }
    return;
  }
  if (given.IsArray() && packed.IsArray()) {
    // Arrays must have the same length before their elements are compared one by one.
    if (given.Items.size() != packed.Items.size()) {
      Fail(path, std::to_string(given.Items.size()) + " elements in the JSON but " + std::to_string(packed.Items.size()) +
                     " in the packed file (the readers drop or change them)");
    }
    for (size_t i = 0; i < given.Items.size(); ++i) RequireSame(given.Items[i], packed.Items[i], path + "[" + std::to_string(i) + "]");
    return;
  }
  // This is reached for scalars and for mismatched kinds, such as an object against a string.
  if (!SameScalar(given, packed)) differ(Shown(given));
}

}  // namespace

std::vector<uint8_t> ProjectFileFromJson(std::string_view json) {
  const TJsonValue document = ParseJson(json);
  RequireKind(document, TJsonKind::Object, "");
  const TJsonValue& magic = Member(document, "magic", "");
  RequireKind(magic, TJsonKind::String, "magic");
  using TPack = void (*)(const TJsonValue&, TStream&);
  // Each magic is paired with the function that packs its kind of document.
  static constexpr std::pair<const char*, TPack> kKinds[] = {
      {kDataBaseMagic, PackDataBase}, {kMapTreeMagic, PackMapTree}, {kMapMagic, PackMap}};
  TMemoryStream out;
  bool known = false;
  for (const auto& [kindMagic, pack] : kKinds) {
    if (magic.Text != kindMagic) continue;
    // The magic goes first as a counted string; the packer writes the rest of the file after it.
    WriteCountedString(out, kindMagic);
    pack(document, out);
    known = true;
  }
  if (!known) Fail("magic", "\"" + magic.Text + "\" is not a database, map tree or map");

  std::vector<uint8_t> packed;
  try {
    // The bytes are loaded by the readers and written again by the writers. The result, not the
    // raw packing, is what gets returned.
    packed = ResaveProjectFile(BytesOf(out));
  } catch (const EGameError& error) {
    Fail("", std::string("the readers refuse the packed bytes: ") + error.what());
  }
  // Dumping the result again and matching it against the input catches anything the readers
  // dropped or changed.
  RequireSame(document, ParseJson(ProjectFileToJson(packed)), "");
  return packed;
}
