/*
 * Tells a project file's kind by the counted string it starts with and loads it with the matching
 * reader. The loaded object is passed to a visitor: TRewrite writes it back to bytes, and TToJson
 * dumps it as typed JSON. WithLoadedFile does the dispatch and raises EGameError for any other
 * kind. ProjectFileToJson sends such files to the generic chunk dump instead.
 */
#include "files/LD_ProjectFile.h"

#include <memory>
#include <string_view>

#include "files/ChunkDump.h"
#include "files/LD_DataBase.h"
#include "files/LD_Dump.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"

namespace {

constexpr char kUnknownKindMessage[] = "Not a database, map tree or map file.";

// The counted string a file starts with, or empty when it starts with none.
std::string LeadingMagic(std::span<const uint8_t> bytes) {
  // A file too short or malformed for a counted string gives an empty result, which
  // ProjectFileKind classes as Other.
  try {
    TMemoryStream stream(bytes);
    return ReadCountedString(stream);
  } catch (const EGameError&) {
    return {};
  }
}

std::vector<uint8_t> Bytes(const TMemoryStream& stream) {
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

// Each kind read from the bytes, handed to `use` and the result returned.
template <class TUse>
auto WithLoadedFile(std::span<const uint8_t> bytes, TUse&& use) {
  // The map tree and map read from this stream; the database loads straight from the bytes.
  TMemoryStream in(bytes);
  switch (ProjectFileKind(bytes)) {
    case TProjectFileKind::DataBase: {
      auto dataBase = std::make_unique<TLctDataBase>();
      dataBase->LoadFromBytes(bytes);
      return use(*dataBase);
    }
    case TProjectFileKind::MapTree: {
      TLcfMapTree tree;
      tree.ReadFile(in);
      return use(tree);
    }
    case TProjectFileKind::Map: {
      TLcfMap map;
      map.ReadFile(in);
      return use(map);
    }
    case TProjectFileKind::Other: break;
  }
  // Reached only for files of kind Other.
  throw EGameError(kUnknownKindMessage);
}

struct TRewrite {
  // Each kind is written to a memory stream whose bytes are then copied out.
  std::vector<uint8_t> operator()(TLctDataBase& dataBase) const { return Write([&](TStream& s) { dataBase.SaveToStream(s); }); }
  std::vector<uint8_t> operator()(TLcfMapTree& tree) const { return Write([&](TStream& s) { tree.WriteFile(s); }); }
  std::vector<uint8_t> operator()(TLcfMap& map) const { return Write([&](TStream& s) { map.WriteFile(s); }); }

  template <class TWrite>
  static std::vector<uint8_t> Write(TWrite&& write) {
    TMemoryStream out;
    write(out);
    return Bytes(out);
  }
};

struct TToJson {
  std::string operator()(TLctDataBase& dataBase) const { return DataBaseToJson(dataBase); }
  std::string operator()(TLcfMapTree& tree) const { return MapTreeToJson(tree); }
  std::string operator()(TLcfMap& map) const { return MapToJson(map); }
};

}  // namespace

TProjectFileKind ProjectFileKind(std::span<const uint8_t> bytes) {
  const std::string magic = LeadingMagic(bytes);
  if (magic == kDataBaseMagic) return TProjectFileKind::DataBase;
  if (magic == kMapTreeMagic) return TProjectFileKind::MapTree;
  if (magic == kMapMagic) return TProjectFileKind::Map;
  return TProjectFileKind::Other;
}

std::vector<uint8_t> ResaveProjectFile(std::span<const uint8_t> bytes) { return WithLoadedFile(bytes, TRewrite{}); }

std::string ProjectFileToJson(std::span<const uint8_t> bytes) {
  if (ProjectFileKind(bytes) == TProjectFileKind::Other) return ChunkFileToJson(ParseChunkFile(bytes));
  return WithLoadedFile(bytes, TToJson{});
}
