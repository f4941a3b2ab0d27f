// The demo game's maps and map tree. Each map is drawn from a short layout, then its
// events are placed with their pages and scripts.
#include <iterator>
#include <string>
#include <vector>

#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "tools/demo_chipset.h"
#include "tools/demo_game.h"
#include "tools/demo_game_layout.h"
#include "tools/demo_game_script.h"

namespace demo::game {

namespace {

using namespace demo::tiles;

enum Facing : int { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };
enum Trigger : uint8_t { kActionKey = 0, kTouched = 1, kAutoStart = 3, kParallel = 4 };
enum Layer : uint8_t { kBelow = 0, kSameAsHero = 1 };
enum MoveType : uint8_t { kStay = 0, kRandom = 1, kRoute = 6 };
enum Sprite : int { kOldMan = 0, kWoman, kBoy, kGirl, kMerchant, kGuard, kInnkeeper, kPriest };
enum ObjectSprite : int { kChest = 0, kDoor = 1, kCrystal = 2 };

// Where the maps join: each door or stair and where it leads.
struct Place {
  int x, y;
};
// In the far south-east corner of the grass, out of the way of the road and the lake.
constexpr Place kWorldKnight{35, 25};
constexpr Place kWorldSage{17, 13};
constexpr Place kTownGate{14, 20}, kWorldTown{12, 10}, kWorldCave{28, 8}, kCaveStairs{4, 17}, kWorldMeadow{8, 20},
                kMeadowPost{10, 7}, kTownTower{23, 5}, kTerraceStairs{10, 12}, kTownMarketLane{29, 9},
                kMarketLane{0, 14}, kCaveHollowMouth{9, 19}, kHollowArrival{kHollowArrivalX, kHollowArrivalY}, kHollowExit{5, 4},
                kTownInnDoor{5, 7}, kInnHallDoor{10, 11};

constexpr int kIceSkillId = 4;
constexpr int kPoisonCondition = 2;

struct PageLooks {
  std::string sheet;  // empty: no picture
  int index = 0;
  int facing = kDown;
};

TLcfEventItem& AddEvent(TLcfMap& map, const std::string& name, Place at) {
  auto& event = map.Events.Append();
  event.Name = name;
  event.X = at.x;
  event.Y = at.y;
  return event;
}

TLcfEventPageItem& SetPage(TLcfEventItem& event, int number, const PageLooks& looks, uint8_t trigger, uint8_t layer,
                           const Script& script) {
  auto& page = event.Pages.GetOrCreate(number);
  page.GraphicName = looks.sheet;
  page.GraphicIndex = looks.index;
  page.GraphicDirection = static_cast<uint8_t>(looks.facing);
  page.Trigger = trigger;
  page.Layer = layer;
  script.WriteTo(page);
  return page;
}

// The page applies only while the switch is on.
void OnlyWhen(TLcfEventPageItem& page, int switchId) {
  page.Condition.Flags = TLcfEventCondition::kSwitchA;
  page.Condition.SwitchA = switchId;
}

// A person who talks when spoken to, standing or wandering.
TLcfEventPageItem& Person(TLcfMap& map, const std::string& name, Place at, int sprite, const Script& script,
                          uint8_t moveType = kStay) {
  auto& page = SetPage(AddEvent(map, name, at), 1, {"People", sprite}, kActionKey, kSameAsHero, script);
  page.MoveType = moveType;
  return page;
}

// An invisible spot that moves the party when stepped on.
void Doorway(TLcfMap& map, const std::string& name, Place at, int toMap, Place to, int facing,
             const std::string& sound = "Stairs") {
  SetPage(AddEvent(map, name, at), 1, {}, kTouched, kBelow, Script().PlaySound(sound).Teleport(toMap, to.x, to.y, facing));
}

TLcfMap NewMap(int id, const std::string& panorama = {}) {
  TLcfMap map(id);
  map.ChipSetId = 1;
  if (!panorama.empty()) {
    map.PanoramaEnabled = 1;
    map.PanoramaFile = panorama;
    map.PanoramaLoopX = 1;
    map.PanoramaAutoX = 1;
    map.PanoramaSpeedX = 2;
  }
  map.Events.Clear();
  return map;
}

// --- World ------------------------------------------------------------------------------------

TLcfMap World() {
  MapLayout layout(40, 30, kSea);
  layout.Fill({3, 3, 34, 24}, kGrass);
  layout.Fill({5, 14, 10, 8}, kForest);
  layout.Fill({24, 3, 11, 7}, kHills);
  layout.Lower(kWorldCave.x, kWorldCave.y, kCaveMouth);
  layout.Fill({18, 12, 6, 5}, kPond);
  layout.Fill({20, 3, 2, 9}, kPond);  // the river from the hills to the lake
  layout.Lower(20, 6, kBridgeAcross);
  layout.Lower(21, 6, kBridgeAcross);
  layout.Fill({9, 8, 7, 4}, kTownWall);
  layout.Fill({10, 9, 5, 2}, kCobbles);
  layout.Lower(kWorldTown.x, kWorldTown.y + 1, kCastleGate);
  layout.Path(kWorldTown.x, 12, 27, 12, kPath);
  layout.Path(27, 12, 27, 9, kPath);
  layout.Path(kWorldTown.x, 12, kWorldMeadow.x, kWorldMeadow.y, kPath);
  layout.Trees({{30, 20}, {32, 21}, {29, 23}, {33, 24}, {16, 24}, {18, 22}});
  layout.Fill({26, 18, 3, 2}, kFlowers);
  TLcfMap map = NewMap(kWorld);
  layout.Finish(map, false, false);
  Doorway(map, "To Town", {kWorldTown.x, kWorldTown.y + 1}, kTown, {kTownGate.x, kTownGate.y - 1}, kUp);
  Doorway(map, "To Cave", kWorldCave, kCave, {kCaveStairs.x + 1, kCaveStairs.y}, kRight);
  Doorway(map, "To Meadow", kWorldMeadow, kMeadow, {kMeadowPost.x, kMeadowPost.y + 1}, kDown);
  SetPage(AddEvent(map, "Signpost", {13, 13}), 1, {"Objects", kCrystal}, kActionKey, kSameAsHero,
          Script().Say("North: the Old Cave.\nWest: Yarrow Town.\nSouth: the Endless Meadow."));
  // A knight by the eastern woods sets his wolves on the party for practice: a battle the
  // party may flee or lose and play on, with a word for each outcome.
  Person(map, "Knight", kWorldKnight, kGuard,
         Script().Face("People", kGuard).Say("A sparring bout with my wolves?\nLose, and you walk on all the same.").NoFace().Battle(
             kWolfPack, [](Script& s) { s.Say("Knight: Well fought! Take this.").GainGold(50); },
             [](Script& s) { s.Say("Knight: Running already?"); },
             [](Script& s) { s.Say("Knight: Beaten, but alive.\nAn inn will mend you."); }));
  // A sage by the pond lends the boat and teaches Alden the Warp spell, whose destination
  // is the town gate; arriving by it lights a crystal there.
  Person(map, "Sage", kWorldSage, kOldMan,
         Script().Say("Sage: Take my boat, and this spell:\nWarp brings you home to town.")
             .LearnSkill(kAlden, kWarpSkill)
             .TeleportDestination(kTown, kTownGate.x, kTownGate.y - 2, kWarpedHome)
             .PlaceVehicle(0, kWorld, kWorldSage.x + 1, kWorldSage.y + 1));
  return map;
}

// --- Town -------------------------------------------------------------------------------------

void AddTownPeople(TLcfMap& map) {
  // The old man wanders about; the guard paces along the main street.
  Person(map, "Old Man", {8, 11}, kOldMan,
         Script().Face("People", kOldMan).Say("Welcome to Yarrow, young ones.\nThe old cave to the north\nhides a sleeping dragon.").NoFace(),
         kRandom);
  auto& guard = Person(map, "Guard", {16, 15}, kGuard,
                       Script().Face("People", kGuard).Say("Halt! ...Oh, it's you.\nMind the wolves out there.").NoFace(),
                       kRoute);
  for (const int code : {1, 1, 1, 23, 3, 3, 3, 23}) guard.MoveRoute.Commands.push_back({.Code = code});
  guard.MoveRoute.Repeat = 1;
  Person(map, "Merchant", {13, 8}, kMerchant,
         Script().Face("People", kMerchant).Say("Fine wares, fair prices!").NoFace().Shop(
             {kPotion, kEther, kAntidote, kShortSword, kHuntingBow, kLeatherArmour, kBuckler, kIronHelm}));
}

// Picture numbers of the events.
enum PictureNumber : int32_t { kSageMoonPicture = 1, kTitleCardPicture = 2, kTurningMoonPicture = 3, kWavingMoonPicture = 4 };

// A guessing game: number input, random numbers, labels, loops and comparisons.
Script GuessingGame() {
  Script s;
  s.Face("People", kGirl).Say("I'm thinking of a number\nfrom 1 to 9. Guess it!").RandomVariable(kSecret, 1, 9).Variable(kTries, 0, 0);
  s.Loop([](Script& loop) {
    loop.Variable(kTries, 1, 1).InputNumber(1, kGuess);
    loop.IfVariableIsVariable(kGuess, 0, kSecret, [](Script& right) { right.Say("That's it! You win a potion.").GiveItem(kPotion, 1).BreakLoop(); });
    loop.IfVariable(kTries, 1, 3, [](Script& out) { out.Say("Out of tries! Better luck next time.").BreakLoop(); });
    loop.IfVariableIsVariable(kGuess, 4, kSecret, [](Script& low) { low.Say("Higher!"); }, [](Script& high) { high.Say("Lower!"); });
  });
  return s.NoFace();
}

// The sage shows off: pictures, weather, tints, flashes, shaking, a map animation.
Script SageShow() {
  Script s;
  s.Face("Heroes", 7).Say("Behold the wonders of the sky!").NoFace();
  // Night falls and it rains over the town.
  s.MemoriseMusic().FadeOutMusic(1000).Tint(40, 45, 90, 60, 10, true).Weather(1, 2).Wait(20);
  s.ShowPicture(1, "Moon", 160, 120, 50, 50).MovePicture(1, 160, 100, 100, 0, 20, true);
  s.PlaySound("Magic").Flash(31, 31, 31, 31, 5, true).Shake(4, 6, 10, true).MapAnimation(kThunder, kTargetPartyWalker, true);
  // Fire rises around the sage himself.
  s.MapAnimation(kFire, kTargetThisEvent, true);
  s.Weather(2, 2).Wait(20).Weather(0, 0).ErasePicture(1).Tint(100, 100, 100, 100, 10, true).PlayMemorisedMusic();
  return s;
}

void AddTownSights(TLcfMap& map) {
  Person(map, "Girl", {22, 10}, kGirl, GuessingGame(), kRandom);
  Person(map, "Sage", {25, 8}, kPriest, SageShow());
  Person(map, "Boy", {9, 17}, kBoy,
         Script().Say("What's your name again?").NameInput(kAlden).Say("Hello, \\N[1]!").Choices(
             {{"Join us", [](Script& s) { s.Say("Lark joins the party!").PlaySound("Item").JoinParty(kLark); }},
              {"Goodbye", [](Script& s) { s.Say("See you!"); }}},
             2));
  SetPage(AddEvent(map, "Save Crystal", {16, 11}), 1, {"Objects", kCrystal}, kActionKey, kSameAsHero,
          Script().PlaySound("Save").Say("The crystal glows softly.").CallCommonEvent(kRestoreParty).SaveScreen());
  // The well: look in and fall... a way to the game-over screen.
  SetPage(AddEvent(map, "Well", {7, 13}), 1, {}, kActionKey, kBelow,
          Script().Say("A deep, dark well.").Choices(
              {{"Climb in", [](Script& s) { s.Shake(8, 8, 10, true).Say("You fall into the dark...").GameOver(); }},
               {"Step back", [](Script& s) { s.Say("Wise."); }}},
              2));
}

// A short cutscene: the herald calls, two dancers walk their figures by move routes
// while the party waits for them, and the herald cheers.
void AddTownParade(TLcfMap& map) {
  auto& first = AddEvent(map, "Dancer", {17, 18});
  SetPage(first, 1, {"People", kWoman}, kActionKey, kSameAsHero, Script().Say("Tra-la-la!"));
  auto& second = AddEvent(map, "Dancer", {23, 18});
  SetPage(second, 1, {"People", kBoy}, kActionKey, kSameAsHero, Script().Say("Hop, skip and turn!"));
  Person(map, "Herald", {15, 18}, kGuard,
         Script()
             .Say("Make way for the dancers!")
             .MoveRoute(first.Index, {1, 1, 2, 3, 3, 0, 14}, false, 7)
             .MoveRoute(second.Index, {3, 3, 2, 1, 1, 0, 14}, false, 7)
             .WaitForMovement()
             .PlaySound("Item")
             .Say("Bravo! Bravo!"));
  // The notice board calls a common event for its text.
  SetPage(AddEvent(map, "Notice Board", {13, 12}), 1, {}, kActionKey, kSameAsHero,
          Script().CallCommonEvent(kTownNotice));
}

void AddTownObjects(TLcfMap& map) {
  auto& chest = AddEvent(map, "Chest", {25, 18});
  SetPage(chest, 1, {"Objects", kChest}, kActionKey, kSameAsHero,
          Script().PlaySound("Chest").MoveRoute(kTargetThisEvent, {14, 15, 12}).WaitForMovement().GainGold(100).GiveItem(kCaveKey, 1)
              .Say("Found 100 gold and the Cave Key!").SetSwitch(kChestOpened, true).SetSwitch(kKeyFound, true));
  auto& opened = SetPage(chest, 2, {"Objects", kChest, kUp}, kActionKey, kSameAsHero, Script().Say("The chest is empty."));
  OnlyWhen(opened, kChestOpened);
  // The inn's door creaks open; inside, the inn's own music plays (the map's).
  SetPage(AddEvent(map, "Inn Door", kTownInnDoor), 1, {"Objects", kDoor}, kActionKey, kSameAsHero,
          Script().PlaySound("Door").MoveRoute(kTargetThisEvent, {14, 15, 12}).WaitForMovement()
              .Teleport(kInnHall, kInnHallDoor.x, kInnHallDoor.y - 1, kUp));
  SetPage(AddEvent(map, "Tower Door", {kTownTower.x, kTownTower.y}), 1, {"Objects", kDoor}, kActionKey, kSameAsHero,
          Script().PlaySound("Door").MoveRoute(kTargetThisEvent, {14, 15, 12}).WaitForMovement()
              .Teleport(kTerrace, kTerraceStairs.x, kTerraceStairs.y - 1, kUp));
  Doorway(map, "Town Gate", {kTownGate.x, kTownGate.y + 1}, kWorld, {kWorldTown.x, kWorldTown.y + 2}, kDown);
  Doorway(map, "Market Lane", kTownMarketLane, kMarket, {kMarketLane.x + 1, kMarketLane.y}, kRight);
  // The welcome: runs once on the first visit, then the clock starts.
  auto& intro = AddEvent(map, "Welcome", {1, 1});
  SetPage(intro, 1, {}, kAutoStart, kBelow,
          Script().PlayMusic("Town").Tint(0, 0, 0, 100, 0, false).Tint(100, 100, 100, 100, 15, false)
              .ShowPicture(kTitleCardPicture, "Title Card", 160, 84, 100, 100)
              .MovePicture(kTitleCardPicture, 160, 60, 100, 0, 15, false)
              .Face("Heroes", 0).Say("Alden: Home at last, Mira.")
              .MovePicture(kTitleCardPicture, 160, 36, 80, 100, 10, false)
              .Face("Heroes", 1, true).Say("Mira: Let's rest, then see\nwhat the elder wants.")
              .ErasePicture(kTitleCardPicture)
              .NoFace().Timer(600).SetSwitch(kClockRunning, true).SetSwitch(kIntroDone, true));
  auto& done = SetPage(intro, 2, {}, kActionKey, kBelow, Script());
  OnlyWhen(done, kIntroDone);
}

// --- Town -------------------------------------------------------------------------------------

TLcfMap Town() {
  MapLayout layout(30, 22, kGrass);
  layout.Frame({0, 0, 30, 22}, kTownWall);
  layout.Lower(kTownGate.x, kTownGate.y + 1, kCobblePlain);
  layout.Path(kTownGate.x, 20, kTownGate.x, 9, kCobbles);
  layout.Path(3, 9, 28, 9, kCobbles);
  layout.Lower(kTownMarketLane.x, kTownMarketLane.y, kCobblePlain);
  layout.House({3, 3, 6, 5}, kRedRoof, kRedEave, 5);     // the inn
  layout.House({11, 3, 5, 5}, kBlueRoof, kBlueEave, 13);  // the shop
  layout.House({20, 1, 7, 5}, kRedRoof, kRedEave, kTownTower.x);
  layout.Upper(14, 7, kShopSign);
  layout.Lower(7, 14, kWell);
  layout.Fill({18, 12, 8, 1}, kFence);
  layout.Fill({18, 13, 8, 4}, kWheat);
  layout.Fill({3, 16, 6, 3}, kFlowers);
  layout.Trees({{2, 12}, {10, 16}, {11, 19}, {27, 14}, {27, 18}, {2, 19}});
  layout.Upper(16, 10, kBarrel);
  layout.Upper(17, 10, kCrate);
  layout.Upper(13, 12, kShopSign);  // the notice board
  TLcfMap map = NewMap(kTown);
  layout.Finish(map, false, false);
  AddTownPeople(map);
  AddTownSights(map);
  AddTownObjects(map);
  AddTownParade(map);
  // Lit only for a party that came by the Warp spell.
  OnlyWhen(SetPage(AddEvent(map, "Warp Crystal", {kTownGate.x + 1, kTownGate.y - 2}), 1, {"Objects", kCrystal},
                   kActionKey, kSameAsHero, Script()),
           kWarpedHome);
  return map;
}

// --- Inn hall: a house to walk into, with music of its own --------------------------------------

TLcfMap InnHall() {
  // A room of 12 x 9 in the middle of a screen-sized map of nothing.
  constexpr int kLeft = 4, kTop = 3;
  MapLayout layout(20, 15, kVoid);
  layout.Fill({kLeft, kTop, 12, 9}, kHouseWall);
  layout.Fill({kLeft + 1, kTop + 2, 10, 6}, kWoodFloor);
  layout.Lower(kLeft + 3, kTop + 1, kHouseWindow);
  layout.Lower(kLeft + 8, kTop + 1, kHouseWindow);
  layout.Lower(kInnHallDoor.x, kInnHallDoor.y, kHouseDoor);
  layout.Fill({kLeft + 5, kTop + 2, 3, 6}, kCarpet);
  layout.Fill({kLeft + 1, kTop + 4, 3, 1}, kCounter);
  layout.Lower(kLeft + 9, kTop + 2, kHearth);
  layout.Lower(kLeft + 9, kTop + 4, kBedHead);
  layout.Lower(kLeft + 9, kTop + 5, kBedFoot);
  layout.Lower(kLeft + 1, kTop + 2, kShelf);
  layout.Lower(kLeft + 2, kTop + 6, kTable);
  layout.Upper(kLeft + 1, kTop + 6, kStool);
  layout.Upper(kLeft + 3, kTop + 6, kStool);
  TLcfMap map = NewMap(kInnHall);
  layout.Finish(map, false, false);
  Doorway(map, "Way Out", kInnHallDoor, kTown, {kTownInnDoor.x, kTownInnDoor.y + 1}, kDown, "Door");
  Person(map, "Innkeeper", {6, 6}, kInnkeeper,
         Script().Inn(10, [](Script& s) { s.Say("Good morning! You look well rested."); },
                      [](Script& s) { s.Say("Come back any time."); }));
  Person(map, "Traveller", {11, 8}, kWoman, Script().Say("The inn's songs are\nthe best in the land."), kRandom);
  // Enough for a night, for a party that starts with nothing.
  auto& purse = AddEvent(map, "Purse", {6, 9});
  SetPage(purse, 1, {}, kActionKey, kSameAsHero,
          Script().PlaySound("Item").Say("Someone left 30 gold\non the table. Finders keepers!").GainGold(30).SetSwitch(kPurseFound, true));
  OnlyWhen(SetPage(purse, 2, {}, kActionKey, kSameAsHero, Script().Say("An empty table.")), kPurseFound);
  return map;
}

// --- Cave -------------------------------------------------------------------------------------

TLcfMap Cave() {
  MapLayout layout(30, 20, kCaveWall);
  layout.Fill({2, 14, 10, 5}, kCaveFloor);
  layout.Fill({6, 4, 4, 11}, kCaveFloor);
  layout.Fill({6, 3, 20, 4}, kCaveFloor);
  layout.Fill({20, 7, 7, 11}, kCaveFloor);
  layout.Fill({14, 10, 6, 1}, kCaveFloor);
  layout.Lower(kCaveStairs.x, kCaveStairs.y, kStairsUp);
  layout.Lower(kCaveHollowMouth.x, kCaveHollowMouth.y, kStairsDown);
  layout.Lower(6, 2, kCaveTorch);
  layout.Lower(16, 2, kCaveTorch);
  layout.Fill({12, 14, 4, 2}, kLava);
  TLcfMap map = NewMap(kCave);
  layout.Finish(map, false, false);
  Doorway(map, "Stairs Up", kCaveStairs, kWorld, {kWorldCave.x, kWorldCave.y + 1}, kDown);
  Doorway(map, "Stairs Down", kCaveHollowMouth, kHollow, kHollowArrival, kDown);
  // The lever opens the gate on the way to the dragon.
  auto& lever = AddEvent(map, "Lever", {8, 4});
  SetPage(lever, 1, {"Objects", kCrystal}, kActionKey, kSameAsHero,
          Script().IfHasItem(kCaveKey, [](Script& s) { s.PlaySound("Door").Shake(3, 5, 5, true).SetSwitch(kLeverPulled, true).Say("Somewhere, a gate grinds open."); },
                             [](Script& s) { s.PlaySound("Buzzer").Say("The lever is locked. A key is needed."); }));
  // Thunder rolls over the cave now and then: a white flash and a shake.
  SetPage(AddEvent(map, "Thunder", {1, 1}), 1, {}, kParallel, kBelow,
          Script().Wait(40).PlaySound("Collapse").Flash(28, 28, 31, 28, 4, false).Shake(5, 7, 6, false).Wait(30));
  auto& gate = AddEvent(map, "Gate", {20, 5});
  SetPage(gate, 1, {"Objects", kDoor}, kActionKey, kSameAsHero, Script().Say("The gate is shut fast."));
  auto& open = SetPage(gate, 2, {}, kActionKey, kBelow, Script());
  OnlyWhen(open, kLeverPulled);
  auto& dragon = AddEvent(map, "Dragon", {23, 14});
  auto& awake = SetPage(dragon, 1, {"Objects", 3}, kActionKey, kSameAsHero,
                        Script().PlayMusic("Battle").Flash(31, 0, 0, 31, 5, true).BossBattle(
                            kDragonBoss,
                            [](Script& s) { s.SetSwitch(kDragonDefeated, true).PlayMusic("Victory").Say("The dragon is no more!").GainGold(1000).EraseEvent(); }));
  awake.AnimationType = 1;
  auto& gone = SetPage(dragon, 2, {}, kActionKey, kBelow, Script());
  OnlyWhen(gone, kDragonDefeated);
  return map;
}

// --- Meadow: loops both ways -----------------------------------------------------------------

// What the heroes meet on the meadow: a shrine that raises them a level and teaches a
// spell (the level-up lines come between its two messages), a chest with a helm that Alden puts on, a marsh whose fumes poison (and the
// poison then bites every fourth step), and a healer who makes everyone whole.
void AddMeadowWonders(TLcfMap& map) {
  auto& shrine = AddEvent(map, "Shrine", {7, 9});
  SetPage(shrine, 1, {"Objects", kCrystal}, kActionKey, kSameAsHero,
          Script().PlaySound("Heal").Say("The shrine's light washes over the party.").GainLevels(0, 1, true)
              .LearnSkill(0, kIceSkillId).Say("The light sinks back into the crystal.").SetSwitch(kShrineBlessed, true));
  OnlyWhen(SetPage(shrine, 2, {"Objects", kCrystal}, kActionKey, kSameAsHero, Script().Say("The shrine is quiet now.")),
           kShrineBlessed);
  auto& chest = AddEvent(map, "Meadow Chest", {11, 10});
  SetPage(chest, 1, {"Objects", kChest}, kActionKey, kSameAsHero,
          Script().PlaySound("Chest").MoveRoute(kTargetThisEvent, {14, 15, 12}).WaitForMovement().GiveItem(kIronHelm, 1)
              .Equip(kAlden, kIronHelm).Say("Found an Iron Helm!\nAlden puts it on.").SetSwitch(kMeadowChestOpened, true));
  OnlyWhen(SetPage(chest, 2, {"Objects", kChest, kUp}, kActionKey, kSameAsHero, Script().Say("The chest is empty.")),
           kMeadowChestOpened);
  for (int x = 13; x <= 17; ++x) {
    SetPage(AddEvent(map, "Marsh", {x, 10}), 1, {}, kTouched, kBelow,
            Script().Inflict(0, kPoisonCondition).DamageHp(0, 3).Say("Foul fumes rise from the marsh.\nThe party is poisoned!"));
  }
  Person(map, "Healer", {12, 8}, kPriest,
         Script().Say("Rest a moment, travellers.").PlaySound("Heal").RecoverAll().Say("You are all fully healed."));
}

TLcfMap Meadow() {
  MapLayout layout(20, 15, kGrass);
  layout.Fill({0, 7, 20, 1}, kPath);
  layout.Fill({9, 0, 1, 15}, kPath);
  layout.Fill({2, 2, 4, 3}, kFlowers);
  layout.Fill({13, 10, 5, 3}, kTallGrass);
  layout.Trees({{3, 11}, {15, 3}, {17, 5}});
  layout.Lower(kMeadowPost.x, kMeadowPost.y, kSignpost);
  TLcfMap map = NewMap(kMeadow, "Stars");
  layout.Finish(map, true, true);
  AddMeadowWonders(map);
  SetPage(AddEvent(map, "Way Home", {kMeadowPost.x + 1, kMeadowPost.y}), 1, {"Objects", kCrystal}, kActionKey, kSameAsHero,
          Script().Say("The meadow has no end.\nReturn to the world map?").Choices(
              {{"Yes", [](Script& s) { s.EraseScreen().Teleport(kWorld, kWorldMeadow.x, kWorldMeadow.y - 1, kUp).ShowScreen(); }},
               {"No", {}}},
              2));
  return map;
}

// --- Terrace: the sky panorama behind a floating platform -------------------------------------

TLcfMap Terrace() {
  MapLayout layout(20, 15, kVoid);
  layout.Fill({5, 3, 10, 10}, kStoneFloor);
  layout.Fill({8, 13, 4, 1}, kStoneFloor);
  layout.Lower(kTerraceStairs.x, kTerraceStairs.y + 1, kStairsDown);
  layout.Upper(5, 3, kLampPost);
  layout.Upper(14, 3, kLampPost);
  TLcfMap map = NewMap(kTerrace, "Sky");
  layout.Finish(map, false, false);
  Doorway(map, "Stairs Down", {kTerraceStairs.x, kTerraceStairs.y + 1}, kTown, {kTownTower.x, kTownTower.y + 1}, kDown);
  // Two moons over the sky: one turning, one waving; they go when the party leaves.
  SetPage(AddEvent(map, "Moons", {0, 0}), 1, {}, kParallel, kBelow,
          Script().ShowPictureWithEffect(kTurningMoonPicture, "Moon", 40, 48, 60, 1, 4)
              .ShowPictureWithEffect(kWavingMoonPicture, "Moon", 276, 60, 70, 2, 2).EraseEvent());
  // The airship is called here; the party rides it back to the world.
  Person(map, "Pilot", {9, 5}, kGuard,
         Script().Say("Shall I bring the airship round?").Choices(
             {{"Yes", [](Script& s) { s.PlaySound("Decision").PlaceVehicle(2, kWorld, 14, 16).Teleport(kWorld, 14, 16, kDown).BoardOrLeaveVehicle(); }},
              {"No", {}}},
             2));
  return map;
}

// --- Market square: the busiest map, both tile layers and a crowd of fifty ----------------------

constexpr int kTownsfolk = 50;

// What the crowd says, by turns.
const char* const kMarketChatter[] = {
    "Fresh bread, still warm!",      "Have you seen my cat?",         "Apples, three for a copper!",
    "The fountain never freezes.",   "Mind your purse in the crowd.", "I'm only looking, thank you.",
    "Market day is the best day.",   "The dragon? Just a story.",
};

void AddMarketStall(MapLayout& layout, int x, int y, int number) {
  static constexpr int kGoods[] = {kPot, kCrate, kBarrel, kPlant};
  const int awning = number % 2 ? kBlueEave : kRedEave;
  layout.FillUpper({x, y, 3, 1}, awning);
  if (number % 3 == 0) layout.Upper(x + 1, y, kShopSign);
  layout.Fill({x, y + 1, 3, 1}, kCounter);
  layout.Upper(x + 1, y + 1, kGoods[number % 4]);
}

void AddLamp(MapLayout& layout, int x, int y) {
  layout.Upper(x, y, kLampPost);
  layout.Upper(x, y - 1, kLampTop);
}

MapLayout MarketLayout() {
  MapLayout layout(40, 30, kCobbles);
  layout.Frame({0, 0, 40, 30}, kTownWall);
  layout.Lower(kMarketLane.x, kMarketLane.y, kCobblePlain);
  layout.House({2, 1, 7, 5}, kRedRoof, kRedEave, 5);
  layout.House({10, 1, 6, 5}, kBlueRoof, kBlueEave, 12);
  layout.House({17, 1, 6, 5}, kRedRoof, kRedEave, 20);
  layout.House({24, 1, 6, 5}, kBlueRoof, kBlueEave, 26);
  layout.House({31, 1, 7, 5}, kRedRoof, kRedEave, 34);
  for (const int x : {9, 16, 23, 30}) layout.Upper(x, 5, kBanner);
  int number = 0;
  for (const int y : {9, 19})
    for (const int x : {4, 10, 16, 22, 28, 34}) AddMarketStall(layout, x, y, number++);
  layout.Fill({17, 12, 6, 1}, kFlowers);
  layout.Fill({17, 16, 6, 1}, kFlowers);
  layout.Fill({18, 13, 4, 3}, kPond);  // the fountain
  layout.Lower(10, 15, kWell);
  layout.Upper(28, 15, kBarrel);
  layout.Upper(29, 15, kCrate);
  for (const Place lamp : {Place{9, 8}, Place{30, 8}, Place{9, 23}, Place{30, 23}}) AddLamp(layout, lamp.x, lamp.y);
  layout.Trees({{2, 17}, {37, 15}, {3, 26}, {7, 27}, {12, 26}, {27, 26}, {32, 27}, {36, 26}});
  layout.Fill({15, 25, 10, 2}, kFlowers);
  return layout;
}

// The two shopkeepers stand in front of the stalls south of the fountain.
constexpr Place kItemShopkeeper{17, 18}, kArmsShopkeeper{23, 18};

bool IsMarketShop(Place at) {
  return (at.x == kItemShopkeeper.x && at.y == kItemShopkeeper.y) || (at.x == kArmsShopkeeper.x && at.y == kArmsShopkeeper.y);
}

// An item shop that buys and sells, and an arms shop that only sells to the party, each
// with a word after a deal or none.
void AddMarketShops(TLcfMap& map) {
  // A penniless party gets something to spend first.
  Script grocer;
  grocer.Face("People", kMerchant).Say("Potions and remedies!");
  grocer.IfGoldAtLeast(1, {}, [](Script& gift) { gift.Say("Empty purse? Take 300 gold,\npay me back some day.").GainGold(300); });
  Person(map, "Grocer", kItemShopkeeper, kMerchant,
         grocer.NoFace().Shop(
             0, 0, {kPotion, kEther, kAntidote, kVigorSeed},
             [](Script& deal) { deal.Say("Stay healthy out there!"); }, [](Script& none) { none.Say("Come again."); }));
  Person(map, "Armourer", kArmsShopkeeper, kGuard,
         Script().Face("People", kGuard).Say("Steel for the road.").NoFace().Shop(
             1, 1, {kShortSword, kOakStaff, kHuntingBow, kLongSword, kLeatherArmour, kBuckler, kIronHelm, kLuckyCharm},
             [](Script& deal) { deal.Say("Wear it well."); }, [](Script& none) { none.Say("Nothing caught your eye?"); }));
}

// Open cobbles the crowd may stand on: nothing above, not where the party is placed.
std::vector<Place> OpenCobbles(const MapLayout& layout) {
  std::vector<Place> open;
  for (int y = 1; y < layout.Height() - 1; ++y)
    for (int x = 1; x < layout.Width() - 1; ++x) {
      const bool partySpot = (x == kMarketCentreX && y == kMarketCentreY) || IsMarketShop({x, y});
      if (!partySpot && layout.LowerAt(x, y) == kCobbles && layout.UpperAt(x, y) == kNothing) open.push_back({x, y});
    }
  return open;
}

// Fifty wandering townsfolk spread evenly over the open square, each with its own pace.
void AddTownsfolk(TLcfMap& map, const MapLayout& layout) {
  const std::vector<Place> open = OpenCobbles(layout);
  for (int i = 0; i < kTownsfolk; ++i) {
    const Place at = open[static_cast<size_t>(i) * open.size() / kTownsfolk];
    const std::string line = kMarketChatter[i % std::size(kMarketChatter)];
    auto& page = SetPage(AddEvent(map, "Townsfolk " + std::to_string(i + 1), at), 1,
                         {i % 3 == 2 ? "Heroes" : "People", i % 8, i % 4}, kActionKey, kSameAsHero, Script().Say(line));
    page.MoveType = kRandom;
    page.MoveSpeed = 2 + i % 3;
    page.MoveFrequency = 3 + i % 4;
  }
}

TLcfMap Market() {
  const MapLayout layout = MarketLayout();
  TLcfMap map = NewMap(kMarket);
  layout.Finish(map, false, false);
  AddTownsfolk(map, layout);
  AddMarketShops(map);
  Doorway(map, "To Town", kMarketLane, kTown, {kTownMarketLane.x - 1, kTownMarketLane.y}, kLeft);
  return map;
}

// --- Shifting Hollow: a cave laid out afresh on every visit ----------------------------------

TLcfMap Hollow() {
  TLcfMap map = NewMap(kHollow);
  map.SetSize(40, 30);
  map.GenerateOnLoad = 1;
  map.GeneratorMode = 1;  // rooms joined by passages
  map.GeneratorCellWidth = 6;
  map.GeneratorCellHeight = 4;
  map.ClosedBorder = 1;
  map.TallWalls = 1;
  map.FloorVariantA = map.FloorVariantB = map.UpperObjectB = map.UpperObjectC = 0;  // the record's defaults are 1
  // wall, wall face, upper wall face, floor; the floor is an autotile, so its rim follows
  // the walls; no floor variants and no upper decorations
  const std::array<uint16_t, 4> tiles = {kCaveWall, kCaveWall, kCaveWall, kCaveFloor};
  std::copy(tiles.begin(), tiles.end(), map.GeneratorTiles.begin());
  // Every event anchors a room, so the way out is always reachable from the way in.
  SetPage(AddEvent(map, "Way Out", kHollowExit), 1, {"Objects", kCrystal}, kTouched, kSameAsHero,
          Script().PlaySound("Stairs").Teleport(kCave, kCaveHollowMouth.x, kCaveHollowMouth.y - 1, kUp));
  auto& chest = AddEvent(map, "Hollow Chest", {30, 20});
  SetPage(chest, 1, {"Objects", kChest}, kActionKey, kSameAsHero,
          Script().PlaySound("Chest").MoveRoute(kTargetThisEvent, {14, 15, 12}).WaitForMovement().GiveItem(kEther, 1)
              .Say("Found an Ether!").SetSwitch(kHollowChestOpened, true));
  OnlyWhen(SetPage(chest, 2, {"Objects", kChest, kUp}, kActionKey, kSameAsHero, Script().Say("The chest is empty.")),
           kHollowChestOpened);
  return map;
}

// --- Map tree ---------------------------------------------------------------------------------

struct TreeRow {
  int id;
  const char* name;
  int parent;
  const char* music;
  const char* backdrop;  // empty: from the terrain
  std::vector<int> troops;
};

const std::vector<TreeRow> kTree = {
    {kWorld, "World", 0, "Field", "", {kSlimes, kBatsAndGoblin, kWolfPack}},
    {kTown, "Yarrow Town", kWorld, "Town", "", {}},
    {kCave, "Old Cave", kWorld, "Dungeon", "", {kSkeletons, kBatsAndGoblin}},
    {kMeadow, "Endless Meadow", kWorld, "Field", "Grassland", {kSlimes}},
    {kTerrace, "Sky Terrace", kTown, "Title", "", {}},
    {kMarket, "Market Square", kTown, "Town", "", {}},
    {kHollow, "Shifting Hollow", kCave, "Dungeon", "Cave", {kSkeletons}},
    {kInnHall, "Inn Hall", kTown, "Inn", "", {}},
};

int DepthOf(int id) {
  for (const auto& row : kTree)
    if (row.id == id) return row.parent == 0 ? 1 : DepthOf(row.parent) + 1;
  return 0;
}

}  // namespace

void BuildMapTree(TLcfMapTree& tree) {
  tree.ClearTree();
  auto& root = tree.GetOrCreate(0);
  root.Name = "Yarrow Demo";
  root.Kind = mtRoot;
  tree.TreeOrder.push_back(0);
  for (const auto& row : kTree) {
    auto& entry = tree.GetOrCreate(row.id);
    entry.Name = row.name;
    entry.ParentId = row.parent;
    entry.Depth = DepthOf(row.id);
    entry.Kind = mtMap;
    entry.MusicKind = 2;
    entry.Music.Name = row.music;
    entry.Music.Volume = entry.Music.Tempo = 100;
    entry.Music.Balance = 50;
    entry.BackdropKind = *row.backdrop ? 2 : 1;
    entry.BackdropFile = row.backdrop;
    entry.TeleportAllowed = entry.EscapeAllowed = entry.SaveAllowed = 1;
    for (const int troop : row.troops) entry.Encounters.Append().MonGroupId = troop;
    entry.EncounterSteps = row.troops.empty() ? 0 : 25;
    tree.TreeOrder.push_back(row.id);
  }
  tree.SelectedMapId = kTown;
  auto& start = tree.StartPosition;
  start.PartyMapId = kTown;
  start.PartyX = kTownGate.x;
  start.PartyY = 11;
  start.BoatMapId = kWorld, start.BoatX = 19, start.BoatY = 14;
  start.ShipMapId = kWorld, start.ShipX = 1, start.ShipY = 28;
  start.AirshipMapId = kWorld, start.AirshipX = 16, start.AirshipY = 16;
}

void WriteMaps(const std::filesystem::path& dir) {
  for (TLcfMap (*make)() : {World, Town, Cave, Meadow, Terrace, Market, Hollow, InnHall}) {
    TLcfMap map = make();
    map.SaveToFile(dir / MapFileName(map.Index));
  }
}

}  // namespace demo::game
