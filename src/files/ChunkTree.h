#pragma once
// Any chunk file taken apart without knowing its record classes: a magic, then chunks
// whose bodies are guessed to be nested records, lists, numbers, text or raw bytes.
// Used by the dump tool. A schema, when one is given, replaces guessing by the kinds a
// record class declares and adds its field names.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/Catalog.h"

enum class TBodyShape : uint8_t { Number, Record, List, Text, Bytes };

struct TChunkNode;

// One element of a list body: its index and its record's chunks.
struct TListEntry {
  int32_t Index = 0;
  std::vector<TChunkNode> Chunks;
};

struct TChunkNode {
  int32_t Id = 0;
  std::string Name;  // from the schema; empty when unknown
  TBodyShape Shape = TBodyShape::Bytes;
  int32_t Number = 0;             // Number
  std::span<const uint8_t> Body;  // the whole body, a view into the parsed bytes
  std::vector<TChunkNode> Chunks;    // Record
  std::vector<TListEntry> Entries;  // List
};

// What a record class knows about its chunks.
class TChunkSchema {
 public:
  virtual ~TChunkSchema() = default;
  // vdNone when the chunk is not described: its body is then guessed.
  virtual TVarKind FieldKind(int32_t id) const = 0;
  virtual std::string FieldName(int32_t id) const = 0;
  // The schema of a nested record, or of a nested list's elements; null when unknown.
  virtual const TChunkSchema* Nested(int32_t id) const = 0;
};

struct TChunkFile {
  std::string Magic;  // empty when the file does not begin with a counted string
  // The body after the magic: top-level chunks (closed by a 0 or running to the end),
  // or else a list body, or else nothing; Rest holds what fits no shape.
  bool IsList = false;
  std::vector<TChunkNode> Chunks;
  std::vector<TListEntry> Entries;
  std::span<const uint8_t> Rest;
};

// Never throws for malformed input: what cannot be taken apart stays raw bytes. The
// result holds views into `bytes`.
TChunkFile ParseChunkFile(std::span<const uint8_t> bytes, const TChunkSchema* schema = nullptr);

// Whether the bytes read as text of the game's code page without control characters.
bool LooksLikeText(std::span<const uint8_t> bytes);
