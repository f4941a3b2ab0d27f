/*
 * Checks the conversion of project files to a readable JSON form and back. Sample database, map
 * tree and map files are written to bytes through Written and dumped with ProjectFileToJson. The
 * dump can be edited by text substitution with Replaced, then packed with ProjectFileFromJson. The
 * cases check that the bytes come back the same and that edits reach the parsed records. They also
 * check that bad JSON fails with an EGameError on one line that names the path to the offending
 * value.
 */
#include "files/LD_Pack.h"

#include <gtest/gtest.h>

#include <string>

#include "files/ChunkBytes.h"
#include "files/LD_ProjectFile.h"
#include "files/SampleDataBase.h"
#include "files/SampleMaps.h"

namespace {

// The optional hook alters the sample before it is serialized. Null leaves it as FillDataBase
// built it.
TByteVector DataBaseFile(void (*change)(TLctDataBase&) = nullptr) {
  auto db = std::make_unique<TLctDataBase>();
  sample_db::FillDataBase(*db, 3);
  if (change) change(*db);
  return Written([&](TStream& s) { db->SaveToStream(s); });
}

TByteVector TreeFile() {
  return Written([](TStream& s) { MakeSampleTree()->WriteFile(s); });
}

TByteVector MapFile() {
  return Written([](TStream& s) { MakeSampleMap(5, 3, 2)->WriteFile(s); });
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced. A missing pattern is reported as a failure, and the text is
  // returned unchanged.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(PackTest, DumpThenPackGivesTheSameBytes) {
  // Each of the three file kinds must survive a dump and a pack byte for byte. On failure, the
  // first 80 characters of the dump are shown.
  for (const TByteVector& file : {DataBaseFile(), TreeFile(), MapFile()}) {
    EXPECT_EQ(ProjectFileFromJson(ProjectFileToJson(file)), file) << ProjectFileToJson(file).substr(0, 80);
  }
}

// What UTF-8 text and arrays of numbers cannot say is dumped as bytes and comes back.
TEST(PackTest, TextAndArraysTheReadableFormCannotHoldComeBackAsBytes) {
  const TByteVector file = DataBaseFile([](TLctDataBase& db) {
    db.Heroes.ById(1).Name = "A\xFF\x81";                    // bytes that are no code page 932
    db.Heroes.ById(2).Name = "\x87\x90";                     // a character with a second code
    db.System.InitialParty.Resize(3);                        // 16-bit elements in 3 bytes
    db.Heroes.ById(3).Title = std::string("line\x01", 5);  // a control character
  });
  const std::string json = ProjectFileToJson(file);
  // Bytes that are not valid code page 932 dump as an object holding hex. An array whose byte
  // count does not fit its 16-bit elements dumps as a hex string. A control character stays in the
  // text as a JSON escape.
  EXPECT_TRUE(Contains(json, "\"Name\": {\"cp932\": \"41ff81\"}")) << json.substr(0, 2000);
  EXPECT_TRUE(Contains(json, "\"InitialParty\": \"010002\""));
  EXPECT_TRUE(Contains(json, "\"Title\": \"line\\u0001\""));
  EXPECT_EQ(ProjectFileFromJson(json), file);
}

TEST(PackTest, EditsReachTheFile) {
  const std::string json = ProjectFileToJson(MapFile());
  // The edits are plain text replacements, so they depend on the exact spacing and member order of
  // the dump.
  std::string edited = Replaced(json, "\"PanoramaFile\": \"Sky\"", "\"PanoramaFile\": \"\u30b9\u30e9\"");
  edited = Replaced(edited, "{\"code\": 10110, \"indent\": 0, \"text\": \"Hello there.\", \"params\": []}",
                    "{\"code\": 10110, \"indent\": 0, \"text\": \"Bye.\", \"params\": [7]}");
  edited = Replaced(edited, "{\"code\": 34, \"graphic\": \"Chara2\", \"index\": 5}", "{\"code\": 33, \"switch\": 9}");
  TMemoryStream stream(ProjectFileFromJson(edited));
  TLcfMap map;
  map.ReadFile(stream);
  EXPECT_EQ(map.PanoramaFile, "\x83\x58\x83\x89");  // the katakana in code page 932
  const auto& page = *map.Events.ById(1).Pages.Find(1);
  EXPECT_EQ(page.Script.LineAt(0).Text, "Bye.");
  EXPECT_EQ(page.Script.LineAt(0).Param(0), 7);
  // Replacing the code 34 command with code 33 and a switch member turns the third move command
  // into a switch-off with id 9.
  EXPECT_EQ(page.MoveRoute.CommandAt(2).Code, mcSwitchOff);
  EXPECT_EQ(page.MoveRoute.CommandAt(2).SwitchId, 9);
}

TEST(PackTest, TreesThatDoNotFitAreRefusedSayingWhere) {
  const std::string map = ProjectFileToJson(MapFile());
  const std::string tree = ProjectFileToJson(TreeFile());
  const struct {
    std::string json;
    const char* message;
  } cases[] = {
      {"[1]", "expected object"},
      {"{\"Map\": {}}", "has no \"magic\""},
      {"{\"magic\": \"LcfSaveData\"}", "\"LcfSaveData\" is not a database, map tree or map"},
      {Replaced(map, "\"Width\": 5", "\"Width\": 5, \"Wide\": 1"), "Map: the record has no field \"Wide\""},
      {Replaced(map, "\"ChipSetId\": 2", "\"ChipSetId\": 2147483648"), "Map.ChipSetId: 2147483648 is outside"},
      {Replaced(map, "\"ChipSetId\": 2", "\"ChipSetId\": \"two\""), "Map.ChipSetId: expected a whole number, found string"},
      {Replaced(map, "\"LoopKind\": 3", "\"LoopKind\": 256"), "Map.LoopKind: 256 is outside 0 to 255"},
      {Replaced(map, "\"PanoramaFile\": \"Sky\"", "\"PanoramaFile\": \"\u00e9\""), "has characters code page 932 lacks"},
      {Replaced(map, "\"PanoramaFile\": \"Sky\"", "\"PanoramaFile\": {\"cp932\": \"4x\"}"), "is not hex bytes"},
      {Replaced(map, "\"Width\": 5", "\"Width\": 6"), "Map.LowerLayer[0]: 5 elements in the JSON but 6"},
      {Replaced(map, "\"GeneratorTiles\": [", "\"GeneratorTiles\": [1, "), "Map.GeneratorTiles: holds 38 bytes; the field has 36"},
      {Replaced(map, "\"GeneratorTiles\": [", "\"GeneratorTiles\": [65536, "), "Map.GeneratorTiles[0]: 65536 is outside 0 to 65535"},
      {Replaced(map, "\"Events\": [\n      {\n        \"index\": 1,", "\"Events\": [\n      {"), "Map.Events[0]: has no \"index\""},
      {Replaced(map, "\"index\": 2,\n        \"Name\": \"EV2\"", "\"index\": 1,\n        \"Name\": \"EV2\""),
       "Map.Events: 2 elements in the JSON but 1"},
      {Replaced(map, "\"indent\": 0", "\"indent\": -1"), "Script[0].indent: -1 is outside 0 to 10000"},
      {Replaced(map, "{\"code\": 1}", "{\"code\": 1, \"switch\": 2}"), "Commands[0]: has no member \"switch\" for its code"},
      {Replaced(map, "\"Repeat\": 0", "\"RouteBytes\": []"), "Map.Events[0].Pages[0].MoveRoute.RouteBytes: give the parsed form instead"},
      {Replaced(tree, "\"SelectedMapId\"", "\"Selected\": 1, \"SelectedMapId\""), "Selected: the map tree has no such part"},
      {Replaced(tree, "\"TreeOrder\": [", "\"TreeOrder\": [\"x\", "), "TreeOrder[0]: expected a whole number"},
  };
  // Each case must be refused. The message must contain the expected fragment, which names the
  // path such as Map.Events[0], and must have no line break.
  for (const auto& c : cases) {
    try {
      ProjectFileFromJson(c.json);
      ADD_FAILURE() << "accepted, expected: " << c.message;
    } catch (const EGameError& error) {
      EXPECT_TRUE(Contains(error.what(), c.message)) << error.what() << "\nexpected: " << c.message;
      EXPECT_FALSE(Contains(error.what(), "\n")) << error.what();
    }
  }
}

}  // namespace
