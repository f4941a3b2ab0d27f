// The world's save records: the character's chunks and those the party walker, the
// vehicles, the map and the teleport list add; reading keeps damaged values in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "world/LGD_Teleport.h"
#include "support/RecordBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ChunkIds;
using testsupport::Read;
using testsupport::Write;

// A record body with one chunk changed (or added) to hold a number.
Bytes WithNumber(const Bytes& bytes, int32_t wanted, int32_t value) {
  TMemoryStream in(bytes), out;
  bool written = false;
  for (int32_t id = ReadNumber(in); id != 0; id = ReadNumber(in)) {
    const int64_t length = ReadLength(in);
    const int64_t start = in.Position();
    if (id == wanted) {
      WriteNumber(out, id);
      WriteNumber(out, value, true);
      written = true;
    } else {
      Bytes body(static_cast<size_t>(length));
      in.Read(body.data(), length);
      WriteChunk(out, id, body);
    }
    in.SetPosition(start + length);
  }
  if (!written) {
    WriteNumber(out, wanted);
    WriteNumber(out, value, true);
  }
  WriteNumber(out, 0);
  auto result = out.Bytes();
  return {result.begin(), result.end()};
}

// The character chunks written whatever their value.
const std::vector<int32_t> kCharacterAlways = {11, 12, 13, 21, 22, 33, 35, 37, 41};

void SetCharacterFields(TLcfgCharacter& c) {
  c.Active = 0;
  c.MapId = 3;
  c.X = 7;
  c.Y = -2;
  c.Direction = dirUpLeft;
  c.Facing = dirLeft;
  c.Pattern = 0;
  c.Transparency = 5;
  c.MoveRemaining = 96;
  c.MoveFrequency = 6;
  c.Layer = 2;
  c.ForbidOverlap = 1;
  c.AnimationType = 5;
  c.FacingLocked = 1;
  c.MoveSpeed = 6;
  c.ForcedRoute.Commands = {{1}, {23}, {32, 9}};
  c.ForcedRoute.Repeat = 0;
  c.ForcedRouteActive = c.ForcedRouteDone = 1;
  c.ForcedRouteIndex = 2;
  c.Hidden = c.RouteThrough = c.AnimationStopped = c.Through = 1;
  c.WaitCount = 40;
  c.AnimationCount = 3;
  c.WaitLimit = 64;
  c.Jumping = 1;
  c.JumpFromX = 4;
  c.JumpFromY = 1;
  c.Paused = c.Boarded = c.UpdatedThisFrame = 1;
  c.GraphicName = "Hero";
  c.GraphicIndex = 5;
  c.FlashRed = 31;
  c.FlashGreen = 0;
  c.FlashBlue = 12;
  c.FlashLevel = 17.25;
  c.FlashFrames = 9;
}

class SaveRecordsTest : public fixture::WorldTest {
 protected:
  SaveRecordsTest() { MakeMap(30, 20, lkNone, 12, 9); }

  TLcfgShip& Boat() { return *world_.Vehicle(vkBoat); }
};

// Writing, reading into a fresh object and writing again gives the same bytes; the first
// bytes also differ from those of a new game, so every field really went through.
struct RoundTripCase {
  const char* name;
  std::function<TStreamable&()> object;
  std::function<void(TStreamable&)> change;
};

TEST_F(SaveRecordsTest, EveryRecordReadsBackWhatItWrote) {
  TLcfgTeleport teleports;
  const std::vector<RoundTripCase> cases = {
      {"event", [this]() -> TStreamable& { return AddEvent(4, 1, 1); },
       [](TStreamable& o) { SetCharacterFields(static_cast<TLcfgCharacter&>(o)); }},
      {"party", [this]() -> TStreamable& { return Party(); },
       [](TStreamable& o) {
         auto& p = static_cast<TLcfgParty&>(o);
         SetCharacterFields(p);
         p.Boarding = p.InVehicle = p.Leaving = p.MenuRequested = p.EncounterPending = 1;
         p.CameraFollows = 0;
         p.Vehicle = vkShip;
         p.SavedSpeed = 2;
         p.CameraOffsetX = 100;
         p.CameraOffsetY = -50;
         p.CameraTargetX = 300;
         p.CameraTargetY = 1000;
         p.PanSpeed = 64;
         p.EncounterCounter = 1234;
       }},
      {"airship", [this]() -> TStreamable& { return *world_.Vehicle(vkAirship); },
       [](TStreamable& o) {
         auto& s = static_cast<TLcfgShip&>(o);
         SetCharacterFields(s);
         s.RiseCount = 128;
         s.LandCount = 8;
         // Reading takes the looks from the override.
         s.GraphicName = s.GraphicOverride = "Balloon";
         s.GraphicIndex = s.GraphicOverrideIndex = 2;
       }},
      {"map", [this]() -> TStreamable& { return Map(); },
       [](TStreamable& o) {
         auto& m = static_cast<TLcfgMap&>(o);
         m.ScrollX = 512;
         m.ScrollY = 256;
         m.EncounterOverride = 12;
         m.SubstituteTiles(0, 3, 7);
         m.SubstituteTiles(1, 0, 143);
         m.PanoramaOverride = "Sky";
         m.PanoramaHScroll = m.PanoramaVScroll = m.PanoramaHAuto = m.PanoramaVAuto = 1;
         m.PanoramaHSpeed = -3;
         m.PanoramaVSpeed = 8;
         SetCharacterFields(*m.Events.front());
       }},
      {"teleports", [&teleports]() -> TStreamable& { return teleports; },
       [](TStreamable& o) {
         auto& list = static_cast<TLcfgTeleport&>(o);
         list.EscapePoint().DestMapId = 2;
         list.EscapePoint().DestX = 4;
         list.SetDestination(9, 3, 5, true, 17);
       }},
  };
  AddEvent(2, 5, 5);
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStreamable& object = c.object();
    const Bytes fresh = Write(object);
    c.change(object);
    const Bytes written = Write(object);
    EXPECT_NE(written, fresh);
    Read(object, fresh);
    EXPECT_EQ(Write(object), fresh);
    Read(object, written);
    EXPECT_EQ(Write(object), written);
  }
}

// A record just cleared writes nothing but the chunks written whatever their value: the
// reset values are the writer's defaults.
TEST_F(SaveRecordsTest, ClearedRecordsWriteOnlyTheChunksAlwaysWritten) {
  auto withShip = kCharacterAlways;
  withShip.push_back(101);  // the vehicle kind, never 0
  TLcfgTeleport teleports;
  teleports.EscapePoint().DestMapId = 4;
  TLcfgTeleportItem item;
  item.DestX = 3;
  struct Case {
    const char* name;
    TCatalogBaseItem& record;
    std::vector<int32_t> always;
  } cases[] = {
      {"event", AddEvent(1, 2, 2), kCharacterAlways},
      {"party", Party(), kCharacterAlways},
      {"boat", Boat(), withShip},
      {"map", Map(), {11, 21, 22}},
      {"teleport", item, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.record.Clear();
    EXPECT_EQ(ChunkIds(Write(c.record)), c.always);
  }
  teleports.Reset();
  EXPECT_EQ(Write(teleports), (Bytes{1, 0, 0}));  // the escape point alone, cleared
}

TEST_F(SaveRecordsTest, ClearMatchesTheNewGameState) {
  Party().Clear();
  EXPECT_EQ(Party().MoveSpeed, 4);
  EXPECT_EQ(Party().SavedSpeed, 4);
  EXPECT_EQ(Party().CameraOffsetX, 2304);
  EXPECT_EQ(Party().CameraTargetY, 1792);
  EXPECT_EQ(Party().PanSpeed, 16);
  EXPECT_EQ(Party().CameraFollows, 1);
  EXPECT_EQ(Party().Direction, dirDown);
  EXPECT_EQ(Party().Layer, 1);
  EXPECT_EQ(Party().ForcedRoute.Repeat, 1);
  Boat().Clear();
  EXPECT_EQ(Boat().Direction, dirLeft);
  EXPECT_EQ(Boat().VehicleKind, vkBoat);
  Map().Clear();
  EXPECT_EQ(Map().EncounterOverride, -1);
  EXPECT_EQ(Map().LowerSubstitution[143], 143);
  EXPECT_EQ(Map().UpperSubstitution[7], 7);
}

TEST_F(SaveRecordsTest, WritingThePartyNotesTheSaveCounts) {
  Map().File().SaveCount = 12;
  dataBase_.System.SaveCount = 30;
  Write(Party());
  EXPECT_EQ(Party().MapSaveCount, 12);
  EXPECT_EQ(Party().DatabaseSaveCount, 30);
}

// The events are read only into the map they were saved on: a map file saved again in
// the editor since (its save count changed) keeps its events as a fresh load makes them.
TEST_F(SaveRecordsTest, SavedEventsAreReadOnlyWhileTheMapFileIsUnchanged) {
  TLcfgCharacter& event = AddEvent(1, 3, 3);
  Map().File().SaveCount = 5;
  Write(Party());
  event.X = 8;
  event.Y = 4;
  Map().ScrollX = 256;
  const Bytes saved = Write(Map());
  event.X = event.Y = 3;

  Map().File().SaveCount = 6;
  Read(Map(), saved);
  EXPECT_EQ(event.X, 3);
  EXPECT_EQ(Map().ScrollX, 256);  // the rest of the record is read all the same

  Map().File().SaveCount = 5;
  Read(Map(), saved);
  EXPECT_EQ(event.X, 8);
  EXPECT_EQ(event.Y, 4);
}

// A saved event the map does not have is read past; the others are found by id.
TEST_F(SaveRecordsTest, SavedEventsAreMatchedById) {
  TLcfgCharacter& first = AddEvent(1, 3, 3);
  TLcfgCharacter& third = AddEvent(3, 4, 4);
  AddEvent(2, 5, 5).Y = 9;
  third.X = 10;
  const Bytes saved = Write(Map());
  Map().Events.erase(Map().Events.begin() + 2);  // event 2 is gone from the map
  third.X = first.X = 0;
  Read(Map(), saved);
  EXPECT_EQ(first.X, 3);
  EXPECT_EQ(third.X, 10);
  EXPECT_EQ(Map().Events.size(), 2u);
}

// A tool reading a save alone makes the events from the file.
TEST_F(SaveRecordsTest, EventsAsSavedAreMadeFromTheFile) {
  AddEvent(6, 2, 3).GraphicName = "People";
  const Bytes saved = Write(Map());
  Map().Events.clear();
  Map().EventsAsSaved = true;
  Map().File().SaveCount = 99;
  Read(Map(), saved);
  ASSERT_EQ(Map().Events.size(), 1u);
  EXPECT_EQ(Map().Events[0]->Index, 6);
  EXPECT_EQ(Map().Events[0]->GraphicName, "People");
}

// Values that index a table or the map, or that would overflow, are brought into range
// when read from a damaged save.
TEST_F(SaveRecordsTest, DamagedCharacterValuesAreKeptInRange) {
  struct Case {
    int32_t chunk;
    int32_t value;
    std::function<int32_t(TLcfgParty&)> field;
    int32_t expected;
  } cases[] = {
      {23, 9, [](TLcfgParty& p) { return p.Pattern; }, 1},
      {24, 99, [](TLcfgParty& p) { return p.Transparency; }, 7},
      {31, 100000, [](TLcfgParty& p) { return p.MoveRemaining; }, 256},
      {32, 0, [](TLcfgParty& p) { return p.MoveFrequency; }, 1},
      {37, 50, [](TLcfgParty& p) { return p.MoveSpeed; }, 6},
      {12, INT32_MAX, [](TLcfgParty& p) { return p.X; }, 1 << 20},
      {74, -5, [](TLcfgParty& p) { return p.GraphicIndex; }, 0},
      {52, -1, [](TLcfgParty& p) { return p.WaitCount; }, 0},
      {103, 9, [](TLcfgParty& p) { return p.Vehicle; }, vkNone},
      {121, 0, [](TLcfgParty& p) { return p.PanSpeed; }, 1},
      {112, INT32_MIN, [](TLcfgParty& p) { return p.CameraOffsetX; }, -(1 << 24)},
      {124, -40, [](TLcfgParty& p) { return p.EncounterCounter; }, 0},
  };
  const Bytes clean = Write(Party());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk);
    Read(Party(), WithNumber(clean, c.chunk, c.value));
    EXPECT_EQ(c.field(Party()), c.expected);
  }
}

TEST_F(SaveRecordsTest, ARideOnAVehicleTheWorldLacksEndsOnReading) {
  Party().InVehicle = Party().Boarding = 1;
  Read(Party(), WithNumber(Write(Party()), 103, 7));
  EXPECT_EQ(Party().Vehicle, vkNone);
  EXPECT_EQ(Party().InVehicle, 0);
  EXPECT_EQ(Party().Boarding, 0);
}

// The chunk a vehicle is read from says which it is; the kind inside is not taken.
TEST_F(SaveRecordsTest, AVehicleKeepsItsKindAndTakesItsLooksOnReading) {
  dataBase_.System.BoatSpriteFile = "Boat";
  dataBase_.System.BoatSpriteIndex = 3;
  Boat().GraphicName.clear();
  Bytes saved = WithNumber(Write(Boat()), 101, vkAirship);
  saved = WithNumber(saved, 107, -70);
  Read(Boat(), saved);
  EXPECT_EQ(Boat().VehicleKind, vkBoat);
  EXPECT_EQ(Boat().LandCount, 0);
  EXPECT_EQ(Boat().GraphicName, "Boat");
  EXPECT_EQ(Boat().GraphicIndex, 3);
}

TEST_F(SaveRecordsTest, SubstitutionsBeyondTheTilesAndScrollBeyondTheMapAreKeptInRange) {
  Map().ScrollX = 30 * 256;  // the map is 30 tiles wide: at most 10 tiles of scroll
  Map().LowerSubstitution[4] = 200;
  Map().UpperSubstitution[0] = 144;
  Map().UpperSubstitution[1] = 143;
  Read(Map(), Write(Map()));
  EXPECT_EQ(Map().ScrollX, 10 * 256);
  EXPECT_EQ(Map().LowerSubstitution[4], 4);
  EXPECT_EQ(Map().UpperSubstitution[0], 0);
  EXPECT_EQ(Map().UpperSubstitution[1], 143);
}

TEST_F(SaveRecordsTest, ATilesetOverrideTheDatabaseLacksIsDropped) {
  Read(Map(), WithNumber(Write(Map()), 5, 42));
  EXPECT_EQ(Map().TilesetOverride, 0);
}

TEST(Teleport, TheEscapePointAlwaysExists) {
  TLcfgTeleport teleports;
  ASSERT_EQ(teleports.Count(), 1);
  EXPECT_EQ(teleports.ItemAt(0)->Index, TLcfgTeleport::kEscapePoint);
  teleports.SetDestination(5, 1, 2, false, 0);
  teleports.Remove(TLcfgTeleport::kEscapePoint);
  Read(teleports, Write(teleports));
  EXPECT_EQ(teleports.Count(), 2);
  EXPECT_NE(teleports.Find(TLcfgTeleport::kEscapePoint), nullptr);
  Read(teleports, Bytes{0});  // an empty list
  EXPECT_EQ(teleports.Count(), 1);
}

TEST(Teleport, DestinationsAreKeptByMapId) {
  TLcfgTeleport teleports;
  teleports.SetDestination(3, 1, 1, false, 0);
  teleports.SetDestination(8, 4, 6, true, 12);
  teleports.SetDestination(3, 7, 7, false, 0);  // replaces
  teleports.RemoveDestination(5);                // not there: nothing
  teleports.RemoveDestination(0);                // the escape point stays
  EXPECT_EQ(teleports.Count(), 3);
  EXPECT_EQ(teleports.Find(3)->DestX, 7);
  teleports.RemoveDestination(3);
  ASSERT_NE(teleports.Find(8), nullptr);  // keeps its number
  EXPECT_EQ(teleports.Find(8)->SwitchToSet, 12);
  EXPECT_EQ(teleports.Find(8)->SetsSwitch, 1);
}

}  // namespace
