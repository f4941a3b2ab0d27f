/*
 * Tests the parser that turns a chunk file's bytes into a tree of nodes with guessed body shapes,
 * and the JSON dump of that tree. Each test writes bytes with the stream helpers (a counted-string
 * magic, chunks, numbers), parses them with ParseChunkFile, then checks ids, shapes, list entries
 * and trailing rest, or the exact JSON text. The inputs cover save-style files, map-style files
 * closed by a zero, map-tree files whose list is followed by raw parts, malformed bytes, very deep
 * nesting, and a schema that overrides guessing.
 */
#include "files/ChunkTree.h"

#include <gtest/gtest.h>

#include <string>

#include "files/ChunkBytes.h"
#include "files/ChunkDump.h"
#include "files/SampleRecords.h"

namespace {

// A file as the database and the saves are laid out: a magic, then top-level chunks.
TByteVector TopLevelFile(TSampleRecord& record, TCatalog& list) {
  // Builds a save-shaped file: the counted magic, then a record chunk, a list chunk and a
  // three-byte raw chunk, with no closing zero after the last chunk; the first test expects Rest
  // to come back empty for this layout.
  TMemoryStream out;
  WriteCountedString(out, "LcfSaveData");
  WriteChunk(out, 100, record);
  WriteChunk(out, 101, list);
  WriteChunk(out, 102, TByteVector{0x00, 0xFF, 0x10});
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The record carries a text, a number and a rect field, so record, text, number, bytes and list
// shapes all show up in one parsed file.
TEST(ChunkTreeTest, GuessesTheShapeOfEveryBody) {
  TSampleRecord record;
  record.Name = "\x83\x5e\x83\x43";  // katakana in code page 932
  record.Number = 300;
  TCatalogOf<TSampleItem> list;
  list.GetOrCreate(4).Value = -1;
  const TByteVector bytes = TopLevelFile(record, list);

  const TChunkFile file = ParseChunkFile(bytes);
  EXPECT_EQ(file.Magic, "LcfSaveData");
  ASSERT_EQ(file.Chunks.size(), 3u);
  const TChunkNode& top = file.Chunks[0];
  EXPECT_EQ(top.Id, 100);
  // ASSERT rather than EXPECT, because the lines below index into the record's children.
  ASSERT_EQ(top.Shape, TBodyShape::Record);
  EXPECT_EQ(top.Chunks[0].Shape, TBodyShape::Text);
  EXPECT_EQ(top.Chunks[1].Shape, TBodyShape::Number);
  EXPECT_EQ(top.Chunks[1].Number, 300);
  EXPECT_EQ(top.Chunks[2].Shape, TBodyShape::Bytes);  // the rect: sixteen zero bytes
  // The list's one entry keeps its index, 4, and its first child holds the -1 set above.
  ASSERT_EQ(file.Chunks[1].Shape, TBodyShape::List);
  ASSERT_EQ(file.Chunks[1].Entries.size(), 1u);
  EXPECT_EQ(file.Chunks[1].Entries[0].Index, 4);
  EXPECT_EQ(file.Chunks[1].Entries[0].Chunks[0].Number, -1);
  EXPECT_EQ(file.Chunks[2].Shape, TBodyShape::Bytes);
  EXPECT_TRUE(file.Rest.empty());
}

// A map-style file, where the expected JSON shows the text converted from code page 932 to UTF-8,
// two bytes read as the number 300, a body parsed as a record holding one chunk, and bytes written
// out as hex.
TEST(ChunkTreeTest, JsonShowsEveryChunk) {
  TMemoryStream out;
  WriteCountedString(out, "LctMapUnit");
  WriteChunk(out, 1, TByteVector{0x83, 0x5e, 0x83, 0x43});  // two katakana letters
  WriteChunk(out, 2, TByteVector{0x82, 0x2C});
  // Parsed as a nested record: chunk id 1 of length 2 holding a quote and a backslash, closed by
  // the zero byte; the JSON then escapes both characters.
  WriteChunk(out, 3, TByteVector{0x01, 0x02, '"', '\\', 0x00});
  WriteChunk(out, 4, TByteVector{0x00, 0x01});
  WriteNumber(out, 0);  // a map closes its chunks
  const auto bytes = out.Bytes();
  const std::string json = ChunkFileToJson(ParseChunkFile(bytes));
  EXPECT_EQ(json,
            "{\n"
            "  \"magic\": \"LctMapUnit\",\n"
            "  \"chunks\": [\n"
            "    {\"id\": 1, \"length\": 4, \"string\": \"\xe3\x82\xbf\xe3\x82\xa4\"},\n"
            "    {\"id\": 2, \"length\": 2, \"number\": 300},\n"
            "    {\"id\": 3, \"length\": 5, \"chunks\": [\n"
            "      {\"id\": 1, \"length\": 2, \"string\": \"\\\"\\\\\"}\n"
            "    ]},\n"
            "    {\"id\": 4, \"length\": 2, \"bytes\": \"0001\"}\n"
            "  ]\n"
            "}\n");
}

TEST(ChunkTreeTest, ListFollowedByOtherPartsKeepsTheRestRaw) {
  // The map tree's layout: a list, then parts of its own.
  TCatalogOf<TSampleItem> list;
  list.GetOrCreate(0).Name = "root";
  TMemoryStream out;
  WriteCountedString(out, "LctMapTree");
  list.SaveToStream(out);
  out.Write("\x02\x00\x01", 3);
  const auto bytes = out.Bytes();
  const TChunkFile file = ParseChunkFile(bytes);
  // IsList marks a file whose body is a list straight after the magic; the three bytes written
  // after the list end up in Rest and are dumped as hex.
  ASSERT_TRUE(file.IsList);
  ASSERT_EQ(file.Entries.size(), 1u);
  EXPECT_EQ(file.Entries[0].Chunks[0].Shape, TBodyShape::Text);
  EXPECT_EQ(file.Rest.size(), 3u);
  EXPECT_NE(ChunkFileToJson(file).find("\"rest\": \"020001\""), std::string::npos);
}

TEST(ChunkTreeTest, MalformedInputStaysRaw) {
  // The cases are an empty input, a lone multi-byte number, a magic shorter than its count, and a
  // good magic followed by chunk headers that run past the data; each must parse without throwing
  // and still give some JSON.
  const TByteVector cases[] = {
      {},
      {0x8F, 0xFF, 0xFF, 0xFF, 0x7F},
      {0x03, 'a', 'b'},
      Join(TByteVector{0x03}, "abc", TByteVector{0x01, 0x87, 0xFF, 0xFF, 0xFF, 0x7F}),
      Join(TByteVector{0x03}, "abc", TByteVector{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
  };
  for (const auto& bytes : cases) {
    const TChunkFile file = ParseChunkFile(bytes);
    EXPECT_FALSE(ChunkFileToJson(file).empty());
  }
}

TEST(ChunkTreeTest, DeepNestingStopsGuessing) {
  TByteVector body{0x00};
  // Each pass wraps the previous body as chunk 1 followed by a closing zero, so the final body is
  // 5000 records nested inside each other.
  for (int level = 0; level < 5000; ++level) {
    TMemoryStream out;
    WriteChunk(out, 1, body);
    WriteNumber(out, 0);
    const auto bytes = out.Bytes();
    body.assign(bytes.begin(), bytes.end());
  }
  TMemoryStream out;
  WriteCountedString(out, "LcfSaveData");
  out.Write(body.data(), static_cast<int64_t>(body.size()));
  const auto bytes = out.Bytes();
  const TChunkFile file = ParseChunkFile(bytes);
  int depth = 0;
  // Follows the first child for as long as the node is still a record; the bounds check that
  // guessing went well past ten levels but stopped within kMaxNesting + 1, and the JSON writer
  // still copes with the deep tree.
  for (const TChunkNode* node = &file.Chunks.at(0); node->Shape == TBodyShape::Record; node = &node->Chunks.at(0)) {
    ++depth;
  }
  EXPECT_GT(depth, 10);
  EXPECT_LE(depth, TStream::kMaxNesting + 1);
  EXPECT_FALSE(ChunkFileToJson(file).empty());
}

// Kinds and names from a record class replace guessing.
class TSampleSchema : public TChunkSchema {
 public:
  // Takes the kind from a fresh record's own description of that field, so the schema reports
  // whatever DescribeField says for each id.
  TVarKind FieldKind(int32_t id) const override {
    TSampleRecord record;
    TCatalogVarData var;
    record.DescribeField(id, var, true);
    return var.Kind;
  }
  // Only the name field gets a name; every other id returns an empty string.
  std::string FieldName(int32_t id) const override { return id == TSampleRecord::kName ? "Name" : ""; }
  // Returns null for every id, so no chunk's body gets a schema of its own.
  const TChunkSchema* Nested(int32_t) const override { return nullptr; }
};

TEST(ChunkTreeTest, SchemaDecidesKindsAndNames) {
  TMemoryStream out;
  WriteCountedString(out, "LcfSaveData");
  WriteChunk(out, TSampleRecord::kName, TByteVector{0x05});     // would guess a number
  WriteChunk(out, TSampleRecord::kRatio, TByteVector{0x00, 0x01});  // would guess bytes anyway
  WriteChunk(out, TSampleRecord::kNumber, TByteVector{0x05, 0x05});  // not one number: raw
  const auto bytes = out.Bytes();
  const TSampleSchema schema;
  // With the schema, the one-byte kName chunk becomes text and gets a name; the kNumber body does
  // not hold a single number, so it stays bytes even though the schema asks for a number.
  const TChunkFile file = ParseChunkFile(bytes, &schema);
  ASSERT_EQ(file.Chunks.size(), 3u);
  EXPECT_EQ(file.Chunks[0].Shape, TBodyShape::Text);
  EXPECT_EQ(file.Chunks[0].Name, "Name");
  EXPECT_EQ(file.Chunks[1].Shape, TBodyShape::Bytes);
  EXPECT_EQ(file.Chunks[2].Shape, TBodyShape::Bytes);
  EXPECT_NE(ChunkFileToJson(file).find("\"name\": \"Name\""), std::string::npos);
}

}  // namespace
