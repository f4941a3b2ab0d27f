/*
 * Checks the project-file entry points on bytes built in memory. ProjectFileKind sorts a file by
 * its leading counted-string magic, ResaveProjectFile reads a database, map tree or map and writes
 * it again, and ProjectFileToJson turns one into readable text. The samples come from the records'
 * own writers, so resaving them must give back the very same bytes. A file with an unknown magic
 * is refused by resaving but is still dumped chunk by chunk.
 */
#include "files/LD_ProjectFile.h"

#include <gtest/gtest.h>

#include <string>

#include "files/ChunkBytes.h"
#include "files/SampleDataBase.h"
#include "files/SampleMaps.h"

namespace {

TByteVector SampleDataBaseFile() {
  TLctDataBase db;
  sample_db::FillDataBase(db, 3);
  // Written runs the lambda against a stream and returns the bytes it wrote, so each sample is
  // exactly the writer's output.
  return Written([&](TStream& s) { db.SaveToStream(s); });
}

TByteVector SampleTreeFile() {
  return Written([](TStream& s) { MakeSampleTree()->WriteFile(s); });
}

TByteVector SampleMapFile() {
  return Written([](TStream& s) { MakeSampleMap(4, 3, 2)->WriteFile(s); });
}

TEST(ProjectFileTest, KindsAreToldApartByTheirMagic) {
  EXPECT_EQ(ProjectFileKind(SampleDataBaseFile()), TProjectFileKind::DataBase);
  EXPECT_EQ(ProjectFileKind(SampleTreeFile()), TProjectFileKind::MapTree);
  EXPECT_EQ(ProjectFileKind(SampleMapFile()), TProjectFileKind::Map);
  // A length byte of 11 followed by 11 characters forms a counted-string magic, as the stream
  // tests build them; a well-formed but unknown magic is Other, and so are a lone byte and an
  // empty file.
  EXPECT_EQ(ProjectFileKind(Join(TByteVector{11}, "LcfSaveData")), TProjectFileKind::Other);
  EXPECT_EQ(ProjectFileKind(TByteVector{0x7F}), TProjectFileKind::Other);
  EXPECT_EQ(ProjectFileKind({}), TProjectFileKind::Other);
}

TEST(ProjectFileTest, FilesWeWroteComeBackByteForByte) {
  for (const TByteVector& file : {SampleDataBaseFile(), SampleTreeFile(), SampleMapFile()}) {
    EXPECT_EQ(ResaveProjectFile(file), file);
  }
}

TEST(ProjectFileTest, ResavingRefusesOtherFilesAndUnreadableOnes) {
  EXPECT_THROW(ResaveProjectFile(Join(TByteVector{11}, "LcfSaveData")), EGameError);
  TByteVector cut = SampleDataBaseFile();
  // Dropping the last three bytes cuts the body short mid-chunk, and that must surface as
  // ELcfReadError.
  cut.resize(cut.size() - 3);
  EXPECT_THROW(ResaveProjectFile(cut), ELcfReadError);
}

TEST(ProjectFileTest, DataBaseDumpNamesTablesAndFieldsAndConvertsText) {
  const std::string json = ProjectFileToJson(SampleDataBaseFile());
  EXPECT_TRUE(Contains(json, "\"magic\": \"LctDataBase\"")) << json.substr(0, 200);
  EXPECT_TRUE(Contains(json, "\"BattlerAnimationSets\": ["));
  EXPECT_TRUE(Contains(json, "\"Name\": \"Hero 2\""));
  EXPECT_TRUE(Contains(json, "\"Title\": \"\u30b9\u30e9\u30a4\u30e0\""));  // katakana, now UTF-8
  EXPECT_TRUE(Contains(json, "\"InitialParty\": [1, 2]"));
  EXPECT_TRUE(Contains(json, "\"BattleCommands\": [1, 2, 3, -1, -1, -1, -1]"));
  EXPECT_TRUE(Contains(json, "\"Flags\": 9"));  // a trigger's two bytes as one number
  EXPECT_TRUE(Contains(json, "\"Shop2Buy\": \"Buy\""));
  // Event commands appear as one object each, with code, indent, text and params, in place of the
  // raw script bytes.
  EXPECT_TRUE(Contains(json, "{\"code\": 10220, \"indent\": 0, \"text\": \"\", \"params\": [1, 2, 0, 1, 0, -1]}"));
  EXPECT_FALSE(Contains(json, "ScriptBytes"));
}

TEST(ProjectFileTest, MapAndTreeDumpsShowLayersByRowAndRoutesAsCommands) {
  const std::string map = ProjectFileToJson(SampleMapFile());
  EXPECT_TRUE(Contains(map, "\"magic\": \"LctMapUnit\""));
  EXPECT_TRUE(Contains(map, "\"LowerLayer\": [\n")) << map;
  EXPECT_TRUE(Contains(map, "[13, 20, 27, 34]"));  // the second row of the sample's tiles
  EXPECT_TRUE(Contains(map, "{\"code\": 34, \"graphic\": \"Chara2\", \"index\": 5}"));
  EXPECT_FALSE(Contains(map, "RouteBytes"));
  const std::string tree = ProjectFileToJson(SampleTreeFile());
  EXPECT_TRUE(Contains(tree, "\"magic\": \"LctMapTree\""));
  EXPECT_TRUE(Contains(tree, "\"TreeOrder\": ["));
  EXPECT_TRUE(Contains(tree, "\"StartPosition\": {"));
}

TEST(ProjectFileTest, OtherFilesFallBackToTheChunkDump) {
  // After the magic, the bytes 1, 1, 5 form chunk 1 with a one-byte body holding 5, which the
  // fallback dump shows as a number.
  const std::string json = ProjectFileToJson(Join(TByteVector{11}, "LcfSaveData", TByteVector{0x01, 0x01, 0x05}));
  EXPECT_TRUE(Contains(json, "\"magic\": \"LcfSaveData\""));
  EXPECT_TRUE(Contains(json, "\"number\": 5"));
}

}  // namespace
