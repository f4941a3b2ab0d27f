#pragma once
// Tile ids of the demo tile set "World" ("ChipSet/World.png"), for the demo maps.
// Water and autotile ids are a base plus a shape number 0..49 (0 = surrounded by the
// same kind on every side, 46 and 49 = alone); plain tiles are single ids.

namespace demo::tiles {

// Water (shape in the low part of the id; water A and B also take edge bits x 50).
constexpr int kSea = 0;        // water A: sea with a sandy beach
constexpr int kPond = 1000;    // water B: pond and river with a stone rim
constexpr int kDeepSea = 2000;
// Animated tiles.
constexpr int kFlowers = 3000, kWaterfall = 3050, kLava = 3100;
// Autotiles: add the shape.
constexpr int kTallGrass = 4000, kPath = 4050, kSand = 4100, kForest = 4150, kHills = 4200, kCobbles = 4250,
              kTownWall = 4300, kRedRoof = 4350, kBlueRoof = 4400, kWoodFloor = 4450, kCarpet = 4500,
              kCaveFloor = 4550;

// Plain lower tiles.
enum Lower : int {
  kGrass = 5000, kGrassTufts, kGrassFlowers, kDirt, kSandPlain, kCobblePlain,
  kPlanks, kStoneFloor, kCaveGround, kRug, kChecker, kVoid,
  kStairsUp, kStairsDown, kBridgeAcross, kBridgeAlong, kLadder, kDock,
  kHouseWall, kHouseWindow, kHouseDoor, kStoneWall, kStoneWindow, kStoneDoor,
  kCastleWall, kCastleBanner, kCastleGate, kCaveWall, kCaveTorch, kCaveMouth,
  kTreeTrunk, kBush, kRock, kStump, kWell, kSignpost,
  kFence, kFencePost, kFlowerBed, kWheat, kGrave, kHearth,
  kCounter, kTable, kBedHead, kBedFoot, kShelf, kChestTile,
};

// Upper tiles (10000 is the empty upper tile).
enum Upper : int {
  kNothing = 10000, kTreeCrown, kPineCrown, kRedEave, kBlueEave, kLampTop,
  kChestClosed, kChestOpen, kBarrel, kCrate, kPot, kLampPost,
  kShopSign, kFlowerBox, kBanner, kTorch, kPlant, kStool,
};

}  // namespace demo::tiles
