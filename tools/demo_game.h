#pragma once
// The demo game's content: the database, the map tree and the maps, written by our own
// record classes. The ids below are shared by the database and the maps' events.

#include <filesystem>

class TLctDataBase;
class TLcfMapTree;

namespace demo::game {

enum Map : int { kWorld = 1, kTown, kCave, kMeadow, kTerrace, kMarket, kHollow, kInnHall };
enum Hero : int { kAlden = 1, kMira, kLark, kBrom };
enum Item : int { kPotion = 1, kEther, kAntidote, kShortSword, kOakStaff, kHuntingBow, kLongSword,
                  kLeatherArmour, kBuckler, kIronHelm, kLuckyCharm, kCaveKey, kVigorSeed };
enum Troop : int { kSlimes = 1, kBatsAndGoblin, kWolfPack, kSkeletons, kDragonBoss, kBattleTest };
enum Switch : int { kIntroDone = 1, kChestOpened, kLeverPulled, kDragonDefeated, kClockRunning, kKeyFound, kHollowChestOpened,
                    kShrineBlessed, kMeadowChestOpened, kPurseFound, kDragonHealed, kWarpedHome };
enum Variable : int { kGuess = 1, kSecret, kTries, kClockMinutes };
enum CommonEvent : int { kClock = 1, kRestoreParty, kTownNotice };
enum Animation : int { kSlash = 1, kHit, kThunder, kIce, kFire, kHeal };
// The teleport skill the sage by the pond teaches (after the database's fighting skills).
inline constexpr int kWarpSkill = 7;

// In the market square, the open spot below the fountain where the crowd passes by.
inline constexpr int kMarketCentreX = 20, kMarketCentreY = 17;
// Where the cave's stairs down put the party in the Shifting Hollow.
inline constexpr int kHollowArrivalX = 5, kHollowArrivalY = 5;

void BuildDataBase(TLctDataBase& db);
void BuildMapTree(TLcfMapTree& tree);
// Writes "Map0001.lmu" and the others into the game folder.
void WriteMaps(const std::filesystem::path& dir);

}  // namespace demo::game

// "Yarrow.ldb", "Yarrow.lmt" and every map, into a game folder.
void WriteDemoGame(const std::filesystem::path& dir);
