/*
 * Draws one battle frame's battlers and the numbers that pop up over them. BattlerOrder sorts
 * living, collapsing or vanishing monsters and every party member back to front by the vertical
 * centre of each, and DrawBattler maps each entry back to its battler and draws it as a hero or a
 * monster. Hero strips are loaded on demand into per-hero sheets, each with a mirrored copy,
 * through a picture cache keyed by folder and name. Monsters draw their own pictures, with
 * opacity, zoom and bob worked out from their counters. Pop-ups keep one text sheet per order key
 * and draw only after SetSystemGraphic has given a system graphic.
 */
#include "battle/LGD_BattlerDrawing.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "assets/AssetFinder.h"
#include "battle/LGD_HeroMotion.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_Animation.h"
#include "gamegfx/GR_System.h"
#include "graphics/ImageLoader.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"

namespace {

// Pose frames are 48-pixel squares and weapon and projectile frames 64-pixel squares, with three
// frames side by side in each strip, so a pose strip is 144 by 48.
constexpr int32_t kPoseCell = 48;
constexpr int32_t kWeaponCell = 64;
constexpr int32_t kStripFrames = 3;
constexpr int32_t kHands = 2;
// Added to a vanishing monster's sort key so it draws after the others: a monster at Y 100 with a
// 40-high picture goes from key 120 to 1120.
constexpr int32_t kVanishKeyRaise = 1000;
// Opacity per remaining frame, clamped to 255 when drawn: 20 collapse frames give 140, and 20
// vanish frames give 240.
constexpr int32_t kCollapseOpacityStep = 7;
constexpr int32_t kVanishOpacityStep = 12;
constexpr int32_t kTransparentOpacity = 160;
// A blinking monster is hidden whenever BlinkFrames mod 10 is above 4, so it shows for five frames
// in every ten.
constexpr int32_t kBlinkPeriod = 10;
constexpr int32_t kBlinkShown = 4;
// A vanishing monster's zoom is (20 − VanishFrames)/20 + 1: 1.0 with 20 frames left, 1.5 with 10,
// and it grows as the count falls.
constexpr double kVanishGrowth = 20.0;
constexpr double kFlyingBob = 4.0;
// Pop-up sheets are 64 by 16 and sit 18 pixels left of the battler's X. They rise by up to 8 ×
// Sin256 of the counter and show only while the counter is from 1 to 127.
constexpr int32_t kPopupWidth = 64, kPopupHeight = 16;
constexpr int32_t kPopupLeft = 18;
constexpr int32_t kPopupRise = 8;
constexpr int32_t kPopupLastShown = 127;
constexpr int32_t kHeroAnchorOffset = 24;
// After-image opacity by age: the newest trail point is drawn at 192 and the oldest at 64.
constexpr std::array<int32_t, TLcfgPlayerItem::kTrailLength> kTrailOpacity = {192, 128, 64};
// Pop-up keys are Side × 100000 + Index, so a hero and a monster with the same index keep separate
// sheets while indices stay below 100000.
constexpr int32_t kOrderSideSpan = 100000;

int32_t Level(double level) { return static_cast<int32_t>(std::lround(level)); }

// The battler's colour flash in control A, the screen's tone (and flash) in control B.
void ApplyColours(TVesperSheet& sheet, const TLcfgUnitItem& battler, const TBattleView& view, bool screenFlash) {
  sheet.colorA.SetFlash(battler.FlashRed, battler.FlashGreen, battler.FlashBlue, Level(battler.FlashLevel), true);
  // Weapons pass screenFlash false, so they take the screen's tone but none of its flash.
  sheet.colorB.SetColors(view.toneRed, view.toneGreen, view.toneBlue, view.toneSaturation,
                         screenFlash ? view.flashRed : 0, screenFlash ? view.flashGreen : 0,
                         screenFlash ? view.flashBlue : 0, screenFlash ? view.flashStrength : 0, true);
}

bool StrikeMotion(const TLcfgPlayerItem& hero) { return hero.Motion == hmFirstHand || hero.Motion == hmSecondHand; }

// Every motion except the first-hand strike maps to hand 1.
int32_t MotionHand(const TLcfgPlayerItem& hero) { return hero.Motion == hmFirstHand ? 0 : 1; }

}  // namespace

// Per-hero cache held in heroes_. Each pose index has a strip and its mirror, and weapon and
// projectile strips are kept per hand. animationId and animationMirrored record what the animation
// graphic was last set to, so it is set again only when they change.
struct TBattlerDrawing::THeroSheets {
  // What the strips were loaded for: the battler set and the item in each hand.
  std::array<int32_t, 3> loadedFor{};
  std::array<TVesperSheet, kBattlerSetEntries> poses;
  std::array<TVesperSheet, kBattlerSetEntries> mirroredPoses;
  std::array<TVesperSheet, kHands> weapons, mirroredWeapons, projectiles, mirroredProjectiles;
  std::unique_ptr<TLcfAnimationGraphic> animation;
  int32_t animationId = 0;
  bool animationMirrored = false;
};

// A colour of −2 is never produced by DrawPopupOf, where a miss uses 0 and numbers are clamped to
// 0 and up, so the first visible pop-up always renders its text.
struct TBattlerDrawing::TPopup {
  TVesperSheet sheet;
  std::string text;
  int32_t colour = -2;
};

// Counter 223 is above the last shown value of 127, so the miss stays hidden at first. For a hero,
// whose counter StepHeroMotion lowers by 4 each frame, it appears after 24 frames.
void ShowMissPopup(TLcfgUnitItem& battler) {
  battler.PopupCounter = kPopupMissCounter;
  battler.PopupColour = kPopupMissColour;
}

// The key is the battler's vertical centre. Example: a monster at Y 100 with a 40-high picture has
// key 120, and a hero at Y 110 has key 134, so the hero is drawn after the monster. A monster's
// Index is stored minus one, and BattlerOf adds the one back.
std::vector<TOrder> BattlerOrder(const TLcfgMonster& troop, const TLcfgPartyInfo& party) {
  std::vector<TOrder> order;
  for (int32_t i = 0; i < troop.Count(); ++i) {
    const TLcfgMonsterItem& monster = *troop.ItemAt(i);
    if (!monster.Alive() && monster.CollapseFrames <= 0 && monster.VanishFrames <= 0) continue;
    const int32_t key = monster.Y + monster.Picture.Height() / 2 + (monster.VanishFrames > 0 ? kVanishKeyRaise : 0);
    order.push_back({monster.Index - 1, key, TOrder::sMonster});
  }
  for (int32_t slot = 0; slot < party.MemberCount; ++slot) {
    if (const TLcfgPlayerItem* hero = party.MemberAt(slot)) {
      order.push_back({hero->Index, hero->Y + kPoseCell / 2, TOrder::sHero});
    }
  }
  // The comparator is a strict ordering on (Key, Index), with the larger index first on equal
  // keys, and it is applied across both sides, so a hero and a monster on one key are ordered by
  // their index values.
  std::stable_sort(order.begin(), order.end(), [](const TOrder& a, const TOrder& b) {
    return a.Key != b.Key ? a.Key < b.Key : a.Index > b.Index;
  });
  return order;
}

TBattlerDrawing::TBattlerDrawing(TAssetFinder& assets, const TLcfgMonster& troop, const TLcfgPartyInfo& party)
    : assets_(assets), troop_(troop), party_(party) {}

TBattlerDrawing::~TBattlerDrawing() = default;

// Cached pop-up sheets carry the old system graphic's palette and text, so they are dropped and
// redrawn with the new one.
void TBattlerDrawing::SetSystemGraphic(TLcfSystemGraphic* system, std::string missTerm) {
  system_ = system;
  missTerm_ = std::move(missTerm);
  popups_.clear();
}

void TBattlerDrawing::ForgetBattle() {
  pictures_.clear();
  heroes_.clear();
  popups_.clear();
}

// --- Sheets ---------------------------------------------------------------------------------

const TVesperImage* TBattlerDrawing::Picture(const std::string& folder, const std::string& name) {
  // An empty name returns null without touching the cache.
  if (name.empty()) return nullptr;
  const std::string key = folder + "/" + name;
  auto found = pictures_.find(key);
  if (found == pictures_.end()) {
    std::unique_ptr<TVesperImage> image;
    const std::string path = assets_.FindAssetFile(name, folder, kImageExtensions, 2);
    try {
      // A missing file and a picture that fails to load are both cached as null, so a bad name is
      // looked up only once until ForgetBattle.
      if (!path.empty()) image = std::make_unique<TVesperImage>(LoadPictureFile(path));
    } catch (const std::exception&) {
      // A missing or broken battler picture draws nothing.
      image.reset();
    }
    found = pictures_.emplace(key, std::move(image)).first;
  }
  return found->second.get();
}

void TBattlerDrawing::LoadStrip(TVesperSheet& strip, TVesperSheet& mirrored, const std::string& folder,
                                const std::string& name, int32_t row, int32_t cell) {
  const TVesperImage* image = Picture(folder, name);
  // A picture that is not 8-bit indexed, a negative row, or a row offset above INT32_MAX/2 empties
  // both sheets. The draw code then sees width 0 and skips them.
  if (!image || image->format != TVesperPixelFormat::Indexed8 || row < 0 || int64_t{row} * cell > INT32_MAX / 2) {
    strip.FreePixels();
    mirrored.FreePixels();
    return;
  }
  // Both sheets first get the same three frames, copied from row × cell down the picture.
  for (TVesperSheet* sheet : {&strip, &mirrored}) {
    sheet->transparent = true;
    sheet->SetSize(kStripFrames * cell, cell);
    sheet->Clear();
    sheet->LoadFromImage(*image, 0, row * cell);
  }
  // Each frame mirrored in its own place: frames in reverse order, then the whole strip.
  for (int32_t i = 0; i < kStripFrames; ++i) {
    // With frames A B C, this leaves C B A in the mirrored sheet, and flipping the whole strip
    // then puts flipped A, B and C back at places 0, 1 and 2. The same frame index therefore picks
    // the same frame for either facing.
    mirrored.CopyFrom(cell * i, 0, TRect::FromSize(cell * (kStripFrames - 1 - i), 0, cell, cell), strip);
  }
  mirrored.MirrorHorizontally();
}

namespace {

// The battler set plus the item ids in both equipment slots. Any change in these makes SheetsOf
// load the strips again.
std::array<int32_t, 3> StripsKey(const TLcfgPlayerItem& hero) {
  return {BattlerSetOf(hero), hero.EquippedAt(0), hero.EquippedAt(1)};
}

}  // namespace

// Replaces any sheets already held for this hero id, including a new animation graphic whose
// remembered id starts at 0. Poses, weapons or projectiles that the set or the weapon data lack
// stay empty and draw nothing.
void TBattlerDrawing::LoadHero(const TLcfgPlayerItem& hero) {
  auto sheets = std::make_unique<THeroSheets>();
  sheets->loadedFor = StripsKey(hero);
  sheets->animation = std::make_unique<TLcfAnimationGraphic>(assets_);
  // With no battler set record every strip stays empty, and only a pose animation can show the
  // hero.
  if (const TLcfAnimation2Item* set = BattlerSetRecord(hero)) {
    for (int32_t p = 0; p < kBattlerSetEntries; ++p) {
      const TLcfBattleMyCharacterItem* pose = set->Poses.ItemAt(p);
      if (!pose) continue;
      const size_t at = static_cast<size_t>(p);
      LoadStrip(sheets->poses[at], sheets->mirroredPoses[at], std::string(kBattleCharSetFolder.name), pose->SheetFile,
                pose->SheetRow, kPoseCell);
    }
    for (int32_t hand = 0; hand < kHands; ++hand) {
      const TLcfItemItem* weapon = HandWeapon(hero, hand);
      if (!weapon) continue;
      const TLcfCBADataItem& data = AnimationDataOf(hero, weapon);
      const size_t at = static_cast<size_t>(hand);
      const std::string folder(kBattleWeaponFolder.name);
      if (const TLcfCBAWeaponItem* strip = set->Weapons.ItemAt(data.WeaponAnimationId)) {
        LoadStrip(sheets->weapons[at], sheets->mirroredWeapons[at], folder, strip->SheetFile, strip->SheetRow, kWeaponCell);
      }
      const TLcfCBAWeaponItem* projectile = data.Ranged ? set->Weapons.ItemAt(data.RangedAnimationId) : nullptr;
      if (projectile) {
        LoadStrip(sheets->projectiles[at], sheets->mirroredProjectiles[at], folder, projectile->SheetFile,
                  projectile->SheetRow, kWeaponCell);
      }
    }
  }
  heroes_[hero.Index] = std::move(sheets);
}

// A battle event may change a hero's weapons or class: the new strips show from the
// hero's next strike, never in the middle of one.
TBattlerDrawing::THeroSheets& TBattlerDrawing::SheetsOf(const TLcfgPlayerItem& hero) {
  const auto found = heroes_.find(hero.Index);
  // A changed key reloads only outside a strike, so a strike keeps using the strips it started
  // with.
  if (found == heroes_.end() || (found->second->loadedFor != StripsKey(hero) && !StrikeMotion(hero))) LoadHero(hero);
  return *heroes_.at(hero.Index);
}

// --- Heroes ---------------------------------------------------------------------------------

TLcfgUnitItem* TBattlerDrawing::BattlerOf(const TOrder& order) const {
  // Monster entries hold position − 1, so Find gets Index + 1, and the INT32_MAX check keeps that
  // from overflowing. Heroes are matched by id among the party slots, and a hero no longer in the
  // party yields null.
  if (order.Side == TOrder::sMonster) return order.Index >= 0 && order.Index < INT32_MAX ? troop_.Find(order.Index + 1) : nullptr;
  for (int32_t slot = 0; slot < party_.MemberCount; ++slot) {
    TLcfgPlayerItem* hero = party_.MemberAt(slot);
    if (hero && hero->Index == order.Index) return hero;
  }
  return nullptr;
}

void TBattlerDrawing::DrawBattler(TVesperBoard& board, const TOrder& order, const TBattleView& view) {
  TLcfgUnitItem* battler = BattlerOf(order);
  if (!battler) return;
  if (order.Side == TOrder::sHero) {
    DrawHero(board, static_cast<TLcfgPlayerItem&>(*battler), view);
  } else {
    DrawMonster(board, static_cast<TLcfgMonsterItem&>(*battler), view);
  }
}

void TBattlerDrawing::DrawHero(TVesperBoard& board, TLcfgPlayerItem& hero, const TBattleView& view) {
  THeroSheets& sheets = SheetsOf(hero);
  // The screen's shake and the hero's own.
  const int32_t x = hero.X + view.shakeX + hero.ShakeX, y = hero.Y + view.shakeY;
  // A weapon is looked up only while the hero is striking. Otherwise AnimationDataOf returns the
  // default record.
  const TLcfItemItem* weapon = StrikeMotion(hero) ? MotionWeapon(hero) : nullptr;
  const TLcfCBADataItem& data = AnimationDataOf(hero, weapon);
  if (weapon && data.Type == 1) {
    // The weapon's battle animation stands in for the hero, anchored as on a target.
    const TLcfAnimationItem* animation = hero.World().dataBase.BattleAnimations.Find(hero.PoseAnimationId);
    // The animation's Position field shifts it vertically: 0, 1 and 2 give −24, 0 and +24 pixels.
    const int32_t anchor = animation ? (animation->Position - 1) * kHeroAnchorOffset : 0;
    DrawPoseAnimation(board, hero, sheets, x, y + anchor);
  } else {
    // The weapon strip is drawn only for Type 0 data with a non-negative weapon animation id.
    const bool weaponShown = weapon && data.Type == 0 && data.WeaponAnimationId >= 0;
    // A second-hand strike facing 0, or a first-hand strike facing 1, draws the weapon over the
    // pose; every other case draws it behind.
    const bool weaponOver = (hero.Motion == hmSecondHand && hero.Facing == 0) || (hero.Motion == hmFirstHand && hero.Facing == 1);
    if (weaponShown && !weaponOver) DrawWeapon(board, hero, sheets, x, y, view);
    DrawPose(board, hero, sheets, x, y, view);
    if (weaponShown && weaponOver) DrawWeapon(board, hero, sheets, x, y, view);
  }
  DrawProjectiles(board, hero, sheets, view);
}

void TBattlerDrawing::DrawPose(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets, int32_t x, int32_t y,
                               const TBattleView& view) {
  if (PoseShownAsAnimation(hero)) {
    DrawPoseAnimation(board, hero, sheets, x, y);
    return;
  }
  const int32_t pose = HeroPose(hero);
  // An out-of-range pose draws nothing and returns before the trail update below, leaving the
  // trail as it was.
  if (pose < 0 || pose >= kBattlerSetEntries) return;
  TVesperSheet& sheet = hero.Facing == 1 ? sheets.mirroredPoses[static_cast<size_t>(pose)] : sheets.poses[static_cast<size_t>(pose)];
  const TRect frame = TRect::FromSize(kPoseCell * std::clamp(hero.PoseFrame, 0, kStripFrames - 1), 0, kPoseCell, kPoseCell);
  const int32_t half = kPoseCell / 2;
  if (sheet.Width() > 0) {
    ApplyColours(sheet, hero, view, true);
    // After-images show only while the action moves the hero and its data asks for them.
    if (hero.Movement > 0 && hero.AfterImage == 1) {
      // Oldest first, so newer images are drawn over older ones.
      for (int32_t i = TLcfgPlayerItem::kTrailLength - 1; i >= 0; --i) {
        const size_t at = static_cast<size_t>(i);
        const int32_t newerX = i == 0 ? hero.X : hero.TrailX[at - 1];
        const int32_t newerY = i == 0 ? hero.Y : hero.TrailY[at - 1];
        // A point that shares X or Y with the next newer position is skipped, so after-images
        // appear only where the hero moved on both axes.
        if (hero.TrailX[at] == newerX || hero.TrailY[at] == newerY) continue;
        sheet.opacity = kTrailOpacity[at];
        board.Blit(hero.TrailX[at] + view.shakeX - half, hero.TrailY[at] + view.shakeY - half, frame, sheet);
      }
    }
    // The sheet is shared with the trail draws and keeps its opacity, so full opacity is restored
    // before the hero itself is drawn.
    sheet.opacity = 255;
    board.Blit(x - half, y - half, frame, sheet);
  }
  // Rotating right by one turns {a, b, c} into {c, a, b}, and the current position then overwrites
  // index 0, giving {X, a, b}. This runs every drawn frame, even when the sheet is empty.
  std::rotate(hero.TrailX.rbegin(), hero.TrailX.rbegin() + 1, hero.TrailX.rend());
  std::rotate(hero.TrailY.rbegin(), hero.TrailY.rbegin() + 1, hero.TrailY.rend());
  hero.TrailX[0] = hero.X;
  hero.TrailY[0] = hero.Y;
}

void TBattlerDrawing::DrawPoseAnimation(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets, int32_t x,
                                        int32_t y) {
  const TLcfAnimationItem* animation = hero.World().dataBase.BattleAnimations.Find(hero.PoseAnimationId);
  // An unknown animation, or one with no frames, draws nothing.
  if (!animation || animation->Frames.Count() == 0) return;
  const bool mirrored = hero.PoseAnimMirrored != 0;
  if (sheets.animationId != hero.PoseAnimationId || sheets.animationMirrored != mirrored) {
    try {
      sheets.animation->SetAnimation(animation, mirrored, false);
    } catch (const std::exception&) {
      // A cell picture that cannot be loaded: the pose draws nothing.
      sheets.animation->SetAnimation(nullptr, mirrored, false);
    }
    // The id is remembered even when loading failed, so a broken cell picture is not retried every
    // frame.
    sheets.animationId = hero.PoseAnimationId;
    sheets.animationMirrored = mirrored;
  }
  // PoseAnimCounter rises by one a step, and each animation frame lasts two steps: a counter of 7
  // shows frame 3, clamped to the last frame.
  const int32_t frame = std::clamp(hero.PoseAnimCounter / 2, 0, animation->Frames.Count() - 1);
  sheets.animation->DrawFrameTinted(board, x, y, frame, hero.FlashRed, hero.FlashGreen, hero.FlashBlue, hero.FlashLevel);
}

void TBattlerDrawing::DrawWeapon(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets, int32_t x, int32_t y,
                                 const TBattleView& view) {
  // The weapon uses the same PoseFrame as the pose, so the swing stays in step with the body.
  const size_t hand = static_cast<size_t>(MotionHand(hero));
  TVesperSheet& sheet = hero.Facing == 1 ? sheets.mirroredWeapons[hand] : sheets.weapons[hand];
  if (sheet.Width() == 0) return;
  ApplyColours(sheet, hero, view, false);
  const int32_t half = kWeaponCell / 2;
  board.Blit(x - half, y - half,
             TRect::FromSize(kWeaponCell * std::clamp(hero.PoseFrame, 0, kStripFrames - 1), 0, kWeaponCell, kWeaponCell),
             sheet);
}

void TBattlerDrawing::DrawProjectiles(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets,
                                      const TBattleView& view) {
  // No projectile is drawn for a hero attacking allies at random, because StepStrikes computes no
  // projectile positions in that case.
  if (!hero.Ranged || !StrikeMotion(hero) || hero.AttacksAlliesAtRandom()) return;
  // The projectile shows from counter 2 to ProjectileFrames − 1, which for a 40-unit flight is
  // counters 2 to 39.
  if (hero.AnimCounter < 2 || hero.AnimCounter > hero.ProjectileFrames - 1) return;
  const size_t hand = static_cast<size_t>(std::clamp(hero.Hand, 0, kHands - 1));
  TVesperSheet& sheet = hero.Facing == 1 ? sheets.mirroredProjectiles[hand] : sheets.projectiles[hand];
  if (sheet.Width() == 0) return;
  const TRect frame =
      TRect::FromSize(kWeaponCell * std::clamp(hero.PoseFrame, 0, kStripFrames - 1), 0, kWeaponCell, kWeaponCell);
  const int32_t half = kWeaponCell / 2;
  const auto drawAt = [&](size_t i) {
    board.Blit(hero.ProjectileX[i] + view.shakeX - half, hero.ProjectileY[i] + view.shakeY - half, frame, sheet);
  };
  // RangedTarget 2 draws one projectile per living troop position, up to kMaxProjectiles. Every
  // other target uses slot 0 alone.
  if (hero.RangedTarget != 2) {
    drawAt(0);
    return;
  }
  const int32_t count = std::min(troop_.Count(), TLcfgPlayerItem::kMaxProjectiles);
  for (int32_t i = 0; i < count; ++i) {
    if (troop_.ItemAt(i)->Alive()) drawAt(static_cast<size_t>(i));
  }
}

// --- Monsters -------------------------------------------------------------------------------

void TBattlerDrawing::DrawMonster(TVesperBoard& board, TLcfgMonsterItem& monster, const TBattleView& view) {
  const bool vanishing = monster.VanishFrames > 0;
  // A monster that is not vanishing is skipped when it is absent, or when its Hp is gone and it is
  // not collapsing.
  if (!vanishing && (!monster.Present || (monster.Hp <= 0 && monster.CollapseFrames <= 0))) return;
  if (monster.BlinkFrames % kBlinkPeriod > kBlinkShown) return;
  TVesperSheet& sheet = monster.Facing == 1 ? monster.MirroredPicture : monster.Picture;
  if (sheet.Width() == 0) return;
  int32_t opacity = 255;
  // Collapse takes priority over vanish when both counters are running.
  if (monster.CollapseFrames > 0) {
    opacity = monster.CollapseFrames * kCollapseOpacityStep;
  } else if (vanishing) {
    opacity = monster.VanishFrames * kVanishOpacityStep;
  }
  // Transparent monsters are scaled by 160/255, so full opacity becomes 160.
  if (monster.Record().Transparent) opacity = opacity * kTransparentOpacity / 255;
  sheet.opacity = std::clamp(opacity, 0, 255);
  ApplyColours(sheet, monster, view, true);
  const double zoom = vanishing ? (kVanishGrowth - monster.VanishFrames) / kVanishGrowth + 1 : 1.0;
  const int32_t bob =
      monster.Record().Flying ? static_cast<int32_t>(std::trunc(Sin256(monster.AnimCounter % 256) * kFlyingBob)) : 0;
  // The screen's shake and the monster's own (an animation's target shake).
  board.ZoomBlit(monster.X + view.shakeX + monster.ShakeX, monster.Y + view.shakeY + bob, zoom, sheet.Height() / 2.0,
                 sheet.Width() / 2.0, sheet.Bounds(), sheet);
}

// --- Pop-ups --------------------------------------------------------------------------------

void TBattlerDrawing::DrawPopup(TVesperBoard& board, const TOrder& order, const TBattleView& view) {
  // The pop-up key keeps each battler's cached text sheet apart from those of other battlers.
  if (TLcfgUnitItem* battler = BattlerOf(order)) DrawPopupOf(board, *battler, order.Side * kOrderSideSpan + order.Index, view);
}

void TBattlerDrawing::DrawPopupOf(TVesperBoard& board, TLcfgUnitItem& battler, int32_t key, const TBattleView& view) {
  // Without a system graphic, or with the counter outside 1 to 127, nothing is drawn and no sheet
  // is created.
  if (!system_ || battler.PopupCounter < 1 || battler.PopupCounter > kPopupLastShown) return;
  // The sheet is created on a key's first visible pop-up and kept until SetSystemGraphic or
  // ForgetBattle.
  std::unique_ptr<TPopup>& popup = popups_[key];
  if (!popup) popup = std::make_unique<TPopup>();
  const bool miss = battler.PopupColour == kPopupMissColour;
  const std::string text = miss ? missTerm_ : std::to_string(battler.PopupValue);
  // A miss is drawn in text colour 0, and other colours are clamped to the system graphic's range.
  const int32_t colour = miss ? 0 : std::clamp(battler.PopupColour, 0, TLcfSystemGraphic::kTextColorCount - 1);
  // The text is rendered again only when the text or colour changes, not on every frame.
  if (popup->text != text || popup->colour != colour) {
    popup->text = text;
    popup->colour = colour;
    popup->sheet.SetSize(kPopupWidth, kPopupHeight);
    popup->sheet.Clear();
    popup->sheet.transparent = true;
    // The palette goes on before the text is drawn.
    system_->ApplyPalette(popup->sheet);
    system_->DrawText(popup->sheet, 0, 0, colour, text);
  }
  // The rise is trunc(8 × Sin256(counter)), so the height follows the counter as it falls.
  const int32_t rise = static_cast<int32_t>(std::trunc(kPopupRise * Sin256(battler.PopupCounter)));
  board.Blit(battler.X - kPopupLeft + view.shakeX, battler.Y - rise + view.shakeY, popup->sheet.Bounds(), popup->sheet);
}
