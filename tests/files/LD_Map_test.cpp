/*
 * Checks map file reading and writing, the agreement of record defaults across every record class,
 * and the resizing and wrapping of tile layers. WriteMap and ReadMap wrap memory-stream round
 * trips. MapFile and LayerChunk build hand-made files, so a case controls the order of chunks and
 * the number of tiles in each layer. The typed suite walks each record's fields through
 * DescribeField. Each field yields a TCatalogVarData with its kind, default and data pointer, and
 * the suite checks that construction, Clear and reading an empty record all give the values the
 * writer leaves out.
 */
#include "files/LD_Map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/ChunkBytes.h"
#include "files/LD_MapTree.h"
#include "files/SampleMaps.h"

namespace {

TByteVector WriteMap(TLcfMap& map) {
  TMemoryStream stream;
  map.WriteFile(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

void ReadMap(TLcfMap& map, const TByteVector& bytes) {
  TMemoryStream stream(bytes);
  map.ReadFile(stream);
}

// A map file around the given record chunks.
TByteVector MapFile(const TByteVector& chunks) { return Join(TByteVector{10}, kMapMagic, chunks, TByteVector{0x00}); }

// A layer chunk of `count` tile ids, each 0x0102.
TByteVector LayerChunk(uint8_t id, int32_t count) {
  // The chunk is the id, then the byte length written by WriteNumber, then the tiles. Each tile is
  // the two bytes 0x02, 0x01, which read as 0x0102. For example, a count of 600 gives a length of
  // 1200.
  TByteVector chunk{id};
  TMemoryStream length;
  WriteNumber(length, count * 2);
  chunk.insert(chunk.end(), length.Bytes().begin(), length.Bytes().end());
  for (int32_t i = 0; i < count; ++i) chunk.insert(chunk.end(), {0x02, 0x01});
  return chunk;
}

// Holds for an empty layer too, since std::all_of over no tiles is true.
bool AllTiles(const TLcfMapLayer& layer, uint16_t id) {
  return std::all_of(layer.Tiles().begin(), layer.Tiles().end(), [&](uint16_t tile) { return tile == id; });
}

// --- Every record class: Clear and the declared defaults agree -------------------------------

template <class TRecord>
class RecordDefaultsTest : public testing::Test {};

using TRecordClasses = testing::Types<TLcfEventCondition, TLcfMoveRoute, TLcfEventPageItem, TLcfEventItem,
                                      TLcfEncountItem, TLcfMapTreeItem, TLcfMapStartPosition, TLcfMap>;
TYPED_TEST_SUITE(RecordDefaultsTest, TRecordClasses);

// Sets a field described as leaving out its default to some other value.
void Disturb(const TCatalogVarData& var) {
  // Each handled kind is moved off its default. An integer is stored as its default plus 1. A byte
  // is XORed with 1, which changes it for any default. A string becomes "x". Other kinds are left
  // unchanged.
  switch (var.Kind) {
    case vdInteger: var.StoreInteger(var.DefaultInteger + 1); break;
    case vdByte: *static_cast<uint8_t*>(var.Data) = static_cast<uint8_t>(var.DefaultByte ^ 1); break;
    case vdString: *static_cast<std::string*>(var.Data) = "x"; break;
    default: break;
  }
}

TYPED_TEST(RecordDefaultsTest, ClearedFieldsHoldTheDefaultsTheWriterLeavesOut) {
  TypeParam record;
  // Every id up to kLastFieldId is probed, not just the record's own ids. An id a record does not
  // describe must give vdNone and no name, and a described id must not exceed LastFieldId.
  for (int32_t id = 1; id <= TCatalogBaseItem::kLastFieldId; ++id) {
    TCatalogVarData var;
    record.DescribeField(id, var, false);
    if (var.Kind == vdNone) {
      EXPECT_EQ(record.FieldName(id), nullptr) << id;
      continue;
    }
    EXPECT_LE(id, record.LastFieldId());
    EXPECT_NE(record.FieldName(id), nullptr) << id;
    const char* name = record.FieldName(id);
    // A script's size is left out at 0 but resets to its end line's 4 bytes; it is
    // taken from the bytes held on every read, so the two never meet.
    if (name && std::string(name) == "ScriptSize") continue;
    switch (var.Kind) {
      case vdInteger: EXPECT_EQ(var.IntegerValue(), var.DefaultInteger) << name; break;
      case vdByte: EXPECT_EQ(*static_cast<uint8_t*>(var.Data), var.DefaultByte) << name; break;
      // Strings carry no stored default. A string flagged SkipEmpty must start empty, and other
      // strings are not checked.
      case vdString: EXPECT_TRUE(!var.SkipEmpty || static_cast<std::string*>(var.Data)->empty()) << name; break;
      default: break;
    }
  }
}

TYPED_TEST(RecordDefaultsTest, EmptyRecordReadsAsClearedAndClearUndoesChanges) {
  TypeParam fresh;
  // Three routes to the defaults must serialize alike: a fresh record, a record loaded from the
  // single byte 0x00, and a record reloaded from the cleared bytes. Every described field is then
  // disturbed, and Clear must bring the bytes back.
  const TByteVector cleared = SaveBytes(fresh);
  TypeParam read;
  LoadBytes(read, {0x00});
  EXPECT_EQ(SaveBytes(read), cleared);
  LoadBytes(read, cleared);
  EXPECT_EQ(SaveBytes(read), cleared);
  for (int32_t id = 1; id <= read.LastFieldId(); ++id) {
    TCatalogVarData var;
    read.DescribeField(id, var, false);
    Disturb(var);
  }
  // This shows Disturb changed at least one field the writer emits, so the Clear check below is
  // not empty.
  EXPECT_NE(SaveBytes(read), cleared);
  read.Clear();
  EXPECT_EQ(SaveBytes(read), cleared);
}

// --- Map files -----------------------------------------------------------------------------

TEST(MapFileTest, FileNamesHaveAtLeastFourDigits) {
  // Ids are zero-padded to four digits, and longer ids keep all their digits.
  EXPECT_EQ(MapFileName(12), "Map0012.lmu");
  EXPECT_EQ(MapFileName(12345), "Map12345.lmu");
}

TEST(MapFileTest, FileWithoutSizeOrLayersIsTwentyByFifteen) {
  TLcfMap map;
  // No size chunks and no layers give 20 x 15 = 300 tiles, with each layer filled with its own
  // base tile.
  ReadMap(map, MapFile({}));
  EXPECT_EQ(map.Width, 20);
  EXPECT_EQ(map.Height, 15);
  EXPECT_EQ(map.LowerLayer.Tiles().size(), 300u);
  EXPECT_TRUE(AllTiles(map.LowerLayer, kLowerBaseTile));
  EXPECT_TRUE(AllTiles(map.UpperLayer, kUpperBaseTile));
  EXPECT_EQ(map.GeneratorCellHeight, 2);
  EXPECT_EQ(map.ChipSetId, 1);
}

TEST(MapFileTest, LayerChunkIsTakenOnlyAtWidthTimesHeight) {
  // Width 30 and height 20 give 600 tiles. Chunk 71 fills the lower layer only when it holds
  // exactly 600 tiles. A chunk of 599 or 601 tiles is dropped, and the layer keeps 600 base tiles.
  const TByteVector size{0x02, 0x01, 30, 0x03, 0x01, 20};
  TLcfMap map;
  ReadMap(map, MapFile(Join(size, LayerChunk(71, 600))));
  EXPECT_EQ(map.LowerLayer.Width(), 30);
  EXPECT_TRUE(AllTiles(map.LowerLayer, 0x0102));
  EXPECT_TRUE(AllTiles(map.UpperLayer, kUpperBaseTile));
  ReadMap(map, MapFile(Join(size, LayerChunk(71, 599), LayerChunk(72, 601))));
  EXPECT_EQ(map.LowerLayer.Tiles().size(), 600u);
  EXPECT_EQ(map.UpperLayer.Tiles().size(), 600u);
  EXPECT_TRUE(AllTiles(map.LowerLayer, kLowerBaseTile));
  EXPECT_TRUE(AllTiles(map.UpperLayer, kUpperBaseTile));
}

TEST(MapFileTest, LayerBeforeTheSizeChunksFollowsTheFinalSize) {
  // 300 ids fit the default 20 x 15, but the width read after them makes the map 30 wide.
  TLcfMap map;
  // Tiles read before the size are checked against the final size. 300 is not 30 x 15 = 450, so
  // the layer falls back to base tiles. A chunk of 450 tiles is kept.
  ReadMap(map, MapFile(Join(LayerChunk(71, 300), TByteVector{0x02, 0x01, 30})));
  EXPECT_EQ(map.LowerLayer.Width(), 30);
  EXPECT_EQ(map.LowerLayer.Tiles().size(), 450u);
  EXPECT_TRUE(AllTiles(map.LowerLayer, kLowerBaseTile));
  ReadMap(map, MapFile(Join(LayerChunk(71, 450), TByteVector{0x02, 0x01, 30})));
  EXPECT_TRUE(AllTiles(map.LowerLayer, 0x0102));
}

TEST(MapFileTest, SizesOutsideOneToTenThousandAreUnreadable) {
  const TByteVector sizes[] = {
      {0x02, 0x01, 0x00},                          // width 0
      {0x03, 0x01, 0x00},                          // height 0
      {0x02, 0x02, 0xCE, 0x11},                    // width 10001
      {0x03, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F},  // height -1
  };
  for (const TByteVector& chunk : sizes) {
    TLcfMap map;
    EXPECT_THROW(ReadMap(map, MapFile(chunk)), ELcfReadError);
  }
  TLcfMap map;
  // 10000 is the upper bound and is accepted, giving 10000 x 1 = 10000 tiles.
  ReadMap(map, MapFile({0x02, 0x02, 0xCE, 0x10, 0x03, 0x01, 0x01}));  // 10000 x 1
  EXPECT_EQ(map.UpperLayer.Tiles().size(), 10000u);
}

// A few bytes must not ask for hundreds of megabytes: beyond the size of a real map,
// layers the file does not hold make the map unreadable.
TEST(MapFileTest, HugeMapsMustHoldTheirLayers) {
  // 10000 x 10000 is 100,000,000 tiles and has no layers, so it throws. 1000 x 1000 = 1,000,000
  // tiles loads without layers and is filled with base tiles. 1001 x 1000 = 1,001,000 tiles must
  // hold both layers: with only the lower layer it throws, and with both it loads. The limit
  // therefore falls between those two counts.
  const TByteVector size10000 = {0x02, 0x02, 0xCE, 0x10, 0x03, 0x02, 0xCE, 0x10};  // 10000 x 10000
  TLcfMap map;
  EXPECT_THROW(ReadMap(map, MapFile(size10000)), ELcfReadError);
  const TByteVector size1000 = {0x02, 0x02, 0x87, 0x68, 0x03, 0x02, 0x87, 0x68};  // 1000 x 1000
  ReadMap(map, MapFile(size1000));
  EXPECT_EQ(map.LowerLayer.Tiles().size(), 1000u * 1000u);
  const TByteVector size1001 = {0x02, 0x02, 0x87, 0x69, 0x03, 0x02, 0x87, 0x68};  // 1001 x 1000
  EXPECT_THROW(ReadMap(map, MapFile(Join(size1001, LayerChunk(71, 1001 * 1000)))), ELcfReadError);
  ReadMap(map, MapFile(Join(size1001, LayerChunk(71, 1001 * 1000), LayerChunk(72, 1001 * 1000))));
  EXPECT_TRUE(AllTiles(map.UpperLayer, 0x0102));
}

TEST(MapFileTest, RoundTripIsByteIdentical) {
  // TileAt(36, 22) reads the last tile of the 37 x 23 grid, which covers the end of the layer
  // data.
  auto map = MakeSampleMap(37, 23, 12);
  const TByteVector bytes = WriteMap(*map);
  TLcfMap copy;
  ReadMap(copy, bytes);
  EXPECT_EQ(WriteMap(copy), bytes);
  EXPECT_EQ(copy.LowerLayer.TileAt(36, 22), map->LowerLayer.TileAt(36, 22));
  EXPECT_EQ(copy.UpperLayer.TileAt(5, 0), 10005);
  EXPECT_EQ(copy.GeneratorCellHeight, 1);
  EXPECT_EQ(copy.GeneratorTile(3), 4000);
  EXPECT_EQ(copy.Events.ById(12).Pages.Count(), 2);
  EXPECT_EQ(copy.Events.ById(12).Pages.ById(2).Script, map->Events.ById(12).Pages.ById(2).Script);
  EXPECT_TRUE(copy.LowerLayer.LoopX && copy.UpperLayer.LoopY);
}

// SaveToFile clears Modified. LoadMap builds the file name from the index, sets Index, and reads a
// SaveCount of 1. Equal bytes show the map in memory matches the loaded one after the save.
TEST(MapFileTest, SavingToAFileCountsTheSave) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "map_save";
  std::filesystem::create_directories(folder);
  auto map = MakeSampleMap(20, 15, 2);
  map->Modified = true;
  map->SaveToFile(folder / MapFileName(7));
  EXPECT_FALSE(map->Modified);
  TLcfMap loaded;
  loaded.LoadMap(folder, 7);
  EXPECT_EQ(loaded.Index, 7);
  EXPECT_EQ(loaded.SaveCount, 1);
  EXPECT_EQ(WriteMap(loaded), WriteMap(*map));
  EXPECT_THROW(loaded.LoadMap(folder, 8), EGameError);
}

TEST(MapFileTest, WrongMagicIsUnreadable) {
  TLcfMap map;
  EXPECT_THROW(ReadMap(map, Join(TByteVector{10}, kMapTreeMagic, TByteVector{0x00})), ELcfReadError);
}

TEST(MapFileTest, EveryCutShortFileIsUnreadable) {
  auto map = MakeSampleMap(3, 2, 2);
  const TByteVector bytes = WriteMap(*map);
  // Every prefix of a valid map file, from 0 bytes up to one byte short, must throw ELcfReadError.
  for (size_t size = 0; size < bytes.size(); ++size) {
    TLcfMap loaded;
    EXPECT_THROW(ReadMap(loaded, TByteVector(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size))),
                 ELcfReadError)
        << size;
  }
}

TEST(MapFileTest, LayersAreBroughtToTheMapSizeBeforeWriting) {
  // Width is changed without resizing the layers, so the writer has to bring them to 6 x 4. Tile
  // (1,1) keeps its value, and the new column 5 holds the base tile.
  auto map = MakeSampleMap(4, 4, 0);
  map->Width = 6;
  TLcfMap copy;
  ReadMap(copy, WriteMap(*map));
  EXPECT_EQ(copy.LowerLayer.Width(), 6);
  EXPECT_EQ(copy.LowerLayer.TileAt(1, 1), map->LowerLayer.TileAt(1, 1));
  EXPECT_EQ(copy.LowerLayer.TileAt(5, 1), kLowerBaseTile);
}

// --- Layers --------------------------------------------------------------------------------

TEST(MapLayerTest, ResizeKeepsTheOverlap) {
  // The layer is built with the tile used to fill new cells. Going from 3 x 2 to 2 x 3 keeps
  // (0,0), drops (2,1) because x 2 is beyond width 2, and fills the new cell (1,2) with the base
  // tile. The oversized Resize throws and leaves 4 x 4 = 16 tiles. SetTile at x 4 is outside the
  // grid and is ignored.
  TLcfMapLayer layer(kUpperBaseTile);
  layer.Resize(3, 2);
  layer.SetTile(2, 1, 10007);
  layer.SetTile(0, 0, 10001);
  layer.Resize(2, 3);
  EXPECT_EQ(layer.TileAt(0, 0), 10001);
  EXPECT_EQ(layer.TileAt(1, 2), kUpperBaseTile);
  layer.Resize(4, 4);
  EXPECT_EQ(layer.TileAt(0, 0), 10001);
  EXPECT_EQ(layer.TileAt(3, 3), kUpperBaseTile);
  EXPECT_THROW(layer.Resize(kMaxMapSide + 1, 1), ELcfReadError);
  layer.SetTile(4, 0, 1);  // outside: ignored
  EXPECT_EQ(layer.Tiles().size(), 16u);
}

TEST(MapLayerTest, TileAtWrapsOnceAlongLoopingAxes) {
  TLcfMapLayer layer(kLowerBaseTile);
  layer.Resize(30, 10);
  layer.SetTile(29, 5, 77);
  layer.SetTile(3, 9, 55);
  struct TCase {
    bool LoopX, LoopY;
    int32_t X, Y, Tile;
  };
  // With width 30, looping X maps x -1 to 29 (77) and x 59 = 29 + 30 to 29 (77). But x 89 is two
  // widths beyond and gives -1. Looping Y maps y -1 to 9 (55), and y 15 to 5. Without a loop, -1
  // is off the grid and gives -1.
  for (const TCase c : {TCase{true, false, -1, 5, 77}, TCase{false, false, -1, 5, -1}, TCase{true, false, 59, 5, 77},
                        TCase{true, false, 30 + 29 + 30, 5, -1}, TCase{false, true, 3, -1, 55},
                        TCase{false, true, -1, -1, -1}, TCase{true, true, -1, 15, 77}, TCase{false, false, 29, 5, 77}}) {
    layer.LoopX = c.LoopX;
    layer.LoopY = c.LoopY;
    EXPECT_EQ(layer.TileAt(c.X, c.Y), c.Tile) << c.X << "," << c.Y;
  }
}

}  // namespace
