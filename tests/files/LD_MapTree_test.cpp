/*
 * Checks the map tree reader and writer by building trees in memory, writing them to a memory
 * stream and reading them back. The checks cover lookups, area hit tests, start places, settings
 * inherited along the parent chain, and how malformed or cut-short input fails. WriteTree and
 * ReadTree wrap the stream round trip. ExpectError runs a lookup and compares the EGameError
 * message. TreeFile wraps a hand-made map list body in the fixed framing. Most cases start from
 * MakeSampleTree, and their assertions rely on its entries with ids 0 to 3.
 */
#include "files/LD_MapTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/ChunkBytes.h"
#include "files/SampleMaps.h"

namespace {

// Returns the written bytes as a TByteVector, so the results of two writes can be compared with
// EXPECT_EQ.
TByteVector WriteTree(TLcfMapTree& tree) {
  TMemoryStream stream;
  tree.WriteFile(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

void ReadTree(TLcfMapTree& tree, const TByteVector& bytes) {
  TMemoryStream stream(bytes);
  tree.ReadFile(stream);
}

// A lookup that returns normally is recorded as a failure, and the check goes on. An exception of
// any type other than EGameError escapes and fails the test. EXPECT_STREQ compares the whole
// message, not a fragment.
template <class TLookup>
void ExpectError(TLookup&& lookup, const char* message) {
  try {
    lookup();
    ADD_FAILURE() << "no error";
  } catch (const EGameError& error) {
    EXPECT_STREQ(error.what(), message);
  }
}

// The magic, an empty tree order, no selected map and an empty start record around
// the given map list body.
TByteVector TreeFile(const TByteVector& mapList) {
  return Join(TByteVector{10}, kMapTreeMagic, mapList, TByteVector{0x00, 0x00, 0x00});
}

// Writing the copy must give the same bytes. The field checks then show the reader filled the tree
// rather than both sides writing nothing. EncounterAt(2) gives nullptr for a slot the entry lacks
// instead of throwing.
TEST(MapTreeTest, RoundTripIsByteIdentical) {
  auto tree = MakeSampleTree();
  const TByteVector bytes = WriteTree(*tree);
  TLcfMapTree copy;
  ReadTree(copy, bytes);
  EXPECT_EQ(WriteTree(copy), bytes);
  EXPECT_EQ(copy.TreeOrder, (std::vector<int32_t>{0, 1, 3, 2}));
  EXPECT_EQ(copy.SelectedMapId, 2);
  EXPECT_EQ(copy.ById(0).Music.Name, "Town1");
  EXPECT_EQ(copy.ById(1).EncounterAt(1)->MonGroupId, 7);
  EXPECT_EQ(copy.ById(1).EncounterAt(2), nullptr);
  EXPECT_EQ(copy.ById(3).AreaRect[2], 5);
  EXPECT_EQ(copy.ById(2).Name, "Cave");
}

// The file is saved under kMapTreeFileName, but Load is given only the folder, so Load adds the
// file name itself. A folder without the file throws EGameError.
TEST(MapTreeTest, LoadsTheGameFoldersFile) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "maptree_load";
  std::filesystem::create_directories(folder);
  auto tree = MakeSampleTree();
  tree->SaveToFile(folder / kMapTreeFileName);
  TLcfMapTree loaded;
  loaded.Load(folder);
  EXPECT_EQ(WriteTree(loaded), WriteTree(*tree));
  EXPECT_THROW(loaded.Load(folder / "missing"), EGameError);
}

TEST(MapTreeTest, RootOnlyTreeLoadsAndHasNoMaps) {
  TLcfMapTree tree;
  // One entry, id 0, kind 0.
  ReadTree(tree, TreeFile({0x01, 0x00, 0x04, 0x01, 0x00, 0x00}));
  EXPECT_EQ(tree.ById(0).Kind, mtRoot);
  // ById and At both report kMissingMapMessage for an absent map, and At does so for the negative
  // index -1 as well.
  ExpectError([&] { tree.ById(1); }, kMissingMapMessage);
  ExpectError([&] { tree.At(1); }, kMissingMapMessage);
  ExpectError([&] { tree.At(-1); }, kMissingMapMessage);
}

TEST(MapTreeTest, EntryWithoutStepsChunkHasTwentyFiveSteps) {
  TLcfMapTreeItem entry(1);
  // Setting 3 first shows that the load reset the value to 25 rather than leaving it alone.
  entry.EncounterSteps = 3;
  LoadBytes(entry, {0x00});
  EXPECT_EQ(entry.EncounterSteps, 25);
  EXPECT_EQ(entry.Music.Name, kSilenceName);
}

TEST(MapTreeTest, AreaRectangleExcludesRightAndBottom) {
  TLcfMapTreeItem area(3);
  area.AreaRect[0] = 2;
  area.AreaRect[1] = 3;
  area.AreaRect[2] = 5;
  area.AreaRect[3] = 6;
  struct TCase {
    int32_t X, Y;
    bool Inside;
  };
  // With the rectangle 2, 3, 5, 6, x from 2 to 4 and y from 3 to 5 are inside. So (4,5) is inside,
  // while (5,3) lies on the right edge and (2,6) on the bottom edge, and both are outside.
  for (const TCase c : {TCase{2, 3, true}, TCase{4, 5, true}, TCase{5, 3, false}, TCase{2, 6, false},
                        TCase{1, 3, false}, TCase{2, 2, false}}) {
    EXPECT_EQ(area.AreaContains(c.X, c.Y), c.Inside) << c.X << "," << c.Y;
  }
}

TEST(MapTreeTest, AreasAtFindsTheMapsAreasHoldingTheTile) {
  auto tree = MakeSampleTree();
  // AreasAt takes a map id and a tile. On map 1, tile (3,4) lies only in area 3 and tile (5,4) in
  // none. Map 2 has no area there.
  ASSERT_EQ(tree->AreasAt(1, 3, 4).size(), 1u);
  EXPECT_EQ(tree->AreasAt(1, 3, 4)[0]->Index, 3);
  EXPECT_TRUE(tree->AreasAt(1, 5, 4).empty());
  EXPECT_TRUE(tree->AreasAt(2, 3, 4).empty());
}

TEST(MapTreeTest, StartPlacesOfPartyAndVehicles) {
  auto tree = MakeSampleTree();
  EXPECT_EQ(tree->NewGamePlace(), (TMapPlace{1, 4, 5}));
  EXPECT_EQ(tree->StartPlace(svShip), (TMapPlace{2, 1, 2}));
  EXPECT_EQ(tree->StartMap(svBoat), 0);
  EXPECT_EQ(tree->StartX(svShip), 1);
  EXPECT_EQ(tree->StartY(svShip), 2);
  // An unknown vehicle kind, 7, gives a default TMapPlace instead of throwing.
  EXPECT_EQ(tree->StartPlace(7), TMapPlace{});
}

TEST(MapTreeTest, EmptyStartRecordCannotStartANewGame) {
  TLcfMapTree tree;
  // An empty start record leaves PartyMapId at 0, and NewGamePlace treats that as having no start
  // and throws.
  ReadTree(tree, TreeFile({0x00}));
  EXPECT_EQ(tree.StartPosition.PartyMapId, 0);
  ExpectError([&] { tree.NewGamePlace(); }, kNoStartPositionMessage);
}

TEST(MapTreeTest, InheritedSettingsWalkUpToTheFirstSetValue) {
  auto tree = MakeSampleTree();
  // The walk goes from map 2 up through its parents and returns the first value found. Once map 1
  // is given TeleportAllowed 1, that parent's value comes back. An unknown id, 9, gives 0 instead
  // of throwing.
  EXPECT_EQ(tree->InheritedSetting(2, &TLcfMapTreeItem::SaveAllowed), 2);
  // The walk stops before the root entry, id 0.
  EXPECT_EQ(tree->InheritedSetting(2, &TLcfMapTreeItem::TeleportAllowed), 0);
  tree->ById(1).TeleportAllowed = 1;
  EXPECT_EQ(tree->InheritedSetting(2, &TLcfMapTreeItem::TeleportAllowed), 1);
  EXPECT_EQ(tree->InheritedSetting(9, &TLcfMapTreeItem::TeleportAllowed), 0);
}

TEST(MapTreeTest, ParentLoopEndsTheWalk) {
  auto tree = MakeSampleTree();
  // With 1 and 2 naming each other as parent, the walk has to notice the repeat and return 0
  // rather than spin. The self-parent below makes FindInLineage return nullptr in the same way.
  tree->ById(1).ParentId = 2;  // 2 -> 1 -> 2 -> ...
  EXPECT_EQ(tree->InheritedSetting(2, &TLcfMapTreeItem::MusicKind), 0);
  tree->ById(2).ParentId = 2;
  EXPECT_EQ(tree->FindInLineage(2, [](const TLcfMapTreeItem&) { return false; }), nullptr);
}

TEST(MapTreeTest, WrongMagicIsUnreadable) {
  TLcfMapTree tree;
  ExpectError([&] { ReadTree(tree, Join(TByteVector{10}, "LctMapUnit", TByteVector{0x00, 0x00, 0x00, 0x00})); },
              kUnreadableFileMessage);
}

TEST(MapTreeTest, TreeOrderNamingAMissingMapFailsAndLeavesTheTreeEmpty) {
  auto tree = MakeSampleTree();
  // Id 8 is not in the sample tree. Writing still succeeds, but reading must throw and leave no
  // partial state: Count 0 and an empty TreeOrder.
  tree->TreeOrder.push_back(8);
  const TByteVector bytes = WriteTree(*tree);
  TLcfMapTree loaded;
  ExpectError([&] { ReadTree(loaded, bytes); }, kMissingMapMessage);
  EXPECT_EQ(loaded.Count(), 0);
  EXPECT_TRUE(loaded.TreeOrder.empty());
}

TEST(MapTreeTest, TreeOrderCountBeyondTheFileIsUnreadable) {
  TLcfMapTree tree;
  // A tree order count larger than the bytes that remain must be refused as unreadable.
  const TByteVector bytes = Join(TByteVector{10}, kMapTreeMagic, TByteVector{0x00, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x00});
  ExpectError([&] { ReadTree(tree, bytes); }, kUnreadableFileMessage);
}

TEST(MapTreeTest, EveryCutShortFileIsUnreadable) {
  auto tree = MakeSampleTree();
  const TByteVector bytes = WriteTree(*tree);
  // Every prefix of a valid file, from 0 bytes up to one byte short of the whole, must throw
  // ELcfReadError, so no cut point is accepted.
  for (size_t size = 0; size < bytes.size(); ++size) {
    TLcfMapTree loaded;
    EXPECT_THROW(ReadTree(loaded, TByteVector(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size))),
                 ELcfReadError)
        << size;
  }
}

}  // namespace
