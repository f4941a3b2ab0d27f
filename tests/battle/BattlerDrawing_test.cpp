// Drawing the battlers: the order back to front, what blinking, collapsing and missing
// pictures draw, and golden pictures of placed parties and troops, a back attack, a hero
// striking with a weapon (with a number popping up) and a collapsing monster. Battle
// animations on a side: how a run steps (its end, sounds, flashes, shakes, the monster
// side's pause) and golden pictures of a target flash fading, a target shake and a
// screen shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "battle/LGD_BattleAnimation.h"
#include "battle/LGD_BattlePlacement.h"
#include "battle/LGD_BattlerDrawing.h"
#include "battle/PresentationFixture.h"
#include "files/LD_Animation.h"
#include "gamegfx/SystemGraphicFixture.h"
#include "graphics/Shake.h"

namespace presentation {
namespace {

// Palette of the made-up battler pictures.
enum : uint8_t { kOutline = 1, kSkin = 2, kCloth = 3, kSteel = 4, kHair = 5, kBody = 6, kEye = 7, kShade = 8 };

void Fill(TVesperImage& image, int x, int y, int w, int h, uint8_t index) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (i >= 0 && j >= 0 && i < image.width && j < image.height) image.pixels[static_cast<size_t>(j * image.width + i)] = index;
    }
  }
}

void Ellipse(TVesperImage& image, int cx, int cy, int rx, int ry, uint8_t index) {
  for (int j = -ry; j <= ry; ++j) {
    for (int i = -rx; i <= rx; ++i) {
      if (i * i * ry * ry + j * j * rx * rx <= rx * rx * ry * ry) Fill(image, cx + i, cy + j, 1, 1, index);
    }
  }
}

TVesperImage NewImage(int w, int h, TVesperPaletteEntry cloth) {
  TVesperImage image;
  image.Resize(w, h, TVesperPixelFormat::Indexed8);
  image.palette[kOutline] = {30, 24, 20, 0};
  image.palette[kSkin] = {236, 196, 160, 0};
  image.palette[kCloth] = cloth;
  image.palette[kSteel] = {200, 210, 220, 0};
  image.palette[kHair] = {120, 70, 30, 0};
  image.palette[kBody] = cloth;
  image.palette[kEye] = {250, 250, 250, 0};
  image.palette[kShade] = {uint8_t(cloth.red / 2), uint8_t(cloth.green / 2), uint8_t(cloth.blue / 2), 0};
  return image;
}

// Twelve pose rows of a hero facing left; strike poses reach further frame by frame, the
// dead pose lies down, the victory pose raises an arm.
TVesperImage HeroSheet(TVesperPaletteEntry cloth) {
  TVesperImage image = NewImage(144, 48 * 12, cloth);
  for (int pose = 0; pose < 12; ++pose) {
    for (int frame = 0; frame < 3; ++frame) {
      const int x = 48 * frame, y = 48 * pose;
      if (pose == hpDead) {
        Fill(image, x + 6, y + 36, 30, 8, kCloth);
        Fill(image, x + 36, y + 34, 8, 10, kSkin);
        continue;
      }
      const int step = pose == hpWalkLeft || pose == hpWalkRight ? 2 * frame - 2 : 0;
      Fill(image, x + 18 + step, y + 34, 5, 10, kOutline);
      Fill(image, x + 26 - step, y + 34, 5, 10, kOutline);
      Fill(image, x + 16, y + 16, 16, 19, kCloth);
      Fill(image, x + 16, y + 30, 16, 5, kShade);
      Fill(image, x + 18, y + 4, 12, 12, kSkin);
      Fill(image, x + 18, y + 3, 12, 4, kHair);
      Fill(image, x + 20, y + 9, 2, 2, kOutline);  // the eye looks left
      if (pose == hpVictory) {
        Fill(image, x + 12, y + 4 - frame, 4, 14, kSkin);
      } else if (pose == hpRightHand || pose == hpLeftHand) {
        Fill(image, x + 12 - 4 * frame, y + 20 - frame, 8 + 4 * frame, 4, kSkin);
      } else if (pose == hpDefend) {
        Fill(image, x + 10, y + 16, 6, 16, kSteel);
      } else {
        Fill(image, x + 13, y + 18 + (frame == 1 ? 1 : 0), 4, 11, kSkin);
      }
    }
  }
  return image;
}

// Row 0: a sword swung from raised to forward; row 1: an arrow.
TVesperImage WeaponSheet() {
  TVesperImage image = NewImage(192, 128, {160, 110, 60, 0});
  for (int frame = 0; frame < 3; ++frame) {
    const int x = 64 * frame;
    for (int t = 0; t < 22; ++t) {
      // Raised (up), diagonal (up-left), forward (left) from the hand near (26, 40).
      const int dx = frame == 0 ? 0 : -t * (frame == 1 ? 7 : 10) / 10;
      const int dy = frame == 2 ? 0 : -t * (frame == 1 ? 7 : 10) / 10;
      Fill(image, x + 26 + dx, 40 + dy, 2, 2, kSteel);
    }
    Fill(image, x + 24, 38, 6, 6, kCloth);
    for (int t = 0; t < 24; ++t) Fill(image, x + 20 + t, 64 + 32, 1, 1, kOutline);
    Fill(image, x + 18, 64 + 30, 3, 5, kSteel);
  }
  return image;
}

TVesperImage SlimePicture() {
  TVesperImage image = NewImage(48, 40, {80, 200, 90, 0});
  Ellipse(image, 24, 24, 22, 15, kBody);
  Ellipse(image, 24, 30, 18, 8, kShade);
  Fill(image, 15, 18, 4, 5, kEye);
  Fill(image, 28, 18, 4, 5, kEye);
  return image;
}

TVesperImage BatPicture() {
  TVesperImage image = NewImage(64, 32, {150, 80, 190, 0});
  for (int i = 0; i < 26; ++i) Fill(image, 32 - 6 - i, 8 + i / 2, 1, 18 - i * 2 / 3, kBody);
  for (int i = 0; i < 26; ++i) Fill(image, 32 + 6 + i, 8 + i / 2, 1, 18 - i * 2 / 3, kShade);
  Ellipse(image, 32, 16, 7, 9, kBody);
  Fill(image, 28, 12, 3, 3, kEye);
  return image;
}

TVesperImage GolemPicture() {
  TVesperImage image = NewImage(72, 88, {150, 140, 130, 0});
  Fill(image, 22, 4, 28, 22, kBody);
  Fill(image, 14, 26, 44, 36, kBody);
  Fill(image, 14, 50, 44, 12, kShade);
  Fill(image, 2, 28, 12, 34, kShade);
  Fill(image, 58, 28, 12, 34, kShade);
  Fill(image, 18, 62, 14, 24, kBody);
  Fill(image, 40, 62, 14, 24, kBody);
  Fill(image, 27, 12, 5, 4, kEye);
  return image;
}

// Five 96 x 96 cells: a slash that grows from a short stroke to a long one.
TVesperImage SlashSheet() {
  TVesperImage image = NewImage(480, 96, {250, 240, 120, 0});
  for (int cell = 0; cell < 5; ++cell) {
    const int length = 16 + 14 * cell;
    for (int t = 0; t < length; ++t) Fill(image, 96 * cell + 48 - length / 2 + t, 48 + length / 2 - t, 4, 4, kCloth);
  }
  return image;
}

class BattlerDrawingTest : public PresentationFixture {
 protected:
  BattlerDrawingTest()
      : folder_(fixture::TempFolder("battlers")), assets_((folder_ / "game").string(), fixture::IsolatedSettings(folder_)) {
    const TVesperPaletteEntry cloths[] = {{200, 60, 60, 0}, {60, 90, 210, 0}, {60, 170, 80, 0}, {170, 90, 190, 0}};
    dataBase.BattlerAnimationSets.Resize(4);
    for (int32_t id = 1; id <= 4; ++id) {
      const std::string name = "Hero" + std::to_string(id);
      Write(kBattleCharSetFolder, name, HeroSheet(cloths[id - 1]));
      TLcfAnimation2Item& set = *dataBase.BattlerAnimationSets.Find(id);
      set.Speed = 20;
      for (int32_t pose = 0; pose < 12; ++pose) {
        set.PoseAt(pose).SheetFile = name;
        set.PoseAt(pose).SheetRow = pose;
      }
      set.WeaponAt(0).SheetFile = "Blades";
      set.WeaponAt(1).SheetFile = "Blades";
      set.WeaponAt(1).SheetRow = 1;
      Hero(id).BattlerAnimation = id;
      party.AddMember(id);
    }
    Write(kBattleWeaponFolder, "Blades", WeaponSheet());
    Write(kMonsterFolder, "Slime", SlimePicture());
    Write(kMonsterFolder, "Bat", BatPicture());
    Write(kMonsterFolder, "Golem", GolemPicture());
    Write(kBattleFolder, "Slash", SlashSheet());
    MakeTroop();
    services_.loadPicture = [this](TVesperSheet& sheet, const std::string& file, int32_t hue, bool mirrored) {
      sheet.sizeFromImage = true;
      sheet.transparent = true;
      sheet.LoadFromFile(assets_.FindAsset(kMonsterFolder, file), false);
      sheet.ShiftHue(hue);
      if (mirrored) sheet.MirrorHorizontally();
    };
    services_.autoPlace = MonsterAutoPlace(situation_);
    world.random = [](int32_t) { return 0; };
  }
  ~BattlerDrawingTest() override { std::filesystem::remove_all(folder_); }

  void Write(const TAssetFolder& assetFolder, const std::string& name, const TVesperImage& image) {
    const auto dir = folder_ / "game" / std::string(assetFolder.name);
    std::filesystem::create_directories(dir);
    SavePictureFile((dir / (name + ".png")).string(), TVesperPng::Encode(image));
    assets_.ForgetListings();
  }

  void MakeTroop() {
    dataBase.Monsters.Resize(3);
    const char* names[] = {"Slime", "Bat", "Golem"};
    for (int32_t id = 1; id <= 3; ++id) {
      TLcfMonsterItem& monster = *dataBase.Monsters.Find(id);
      monster.GraphicFile = names[id - 1];
      monster.MaxHp = 50;
    }
    dataBase.Monsters.Find(2)->Flying = 1;
    dataBase.MonsterGroups.Resize(1);
    TLcfMonGroupItem& group = *dataBase.MonsterGroups.Find(1);
    group.AutoAlign = 1;
    for (int32_t id : {3, 1, 2}) group.Members.Append().MonsterId = id;
  }

  // Troop and party placed automatically for the condition, facing as the battle starts.
  void Place(TBattleCondition condition) {
    situation_.condition = condition;
    troop.SetUpTroop(1, situation_.condition, false);
    TPartyPlacement placement;
    placement.automatic = true;
    placement.situation = situation_;
    PlaceParty(party, placement);
    SetHeroFacings(party, troop, situation_.condition);
    SetFacings(troop, party, situation_.condition);
  }

  TVesperBoard Backdrop() {
    TVesperBoard board(320, 240);
    board.FillRect(TRect::FromSize(0, 0, 320, 100), 50, 70, 110);
    board.FillRect(TRect::FromSize(0, 100, 320, 140), 80, 100, 60);
    return board;
  }

  TVesperBoard DrawAll() {
    TVesperBoard board = Backdrop();
    const TBattleView view;
    for (const TOrder& order : BattlerOrder(troop, party)) drawing.DrawBattler(board, order, view);
    for (const TOrder& order : BattlerOrder(troop, party)) drawing.DrawPopup(board, order, view);
    return board;
  }

  // An animation of `frames` frames on the slash sheet, cell f in frame f (mod 5), with
  // one timing at frame `at`.
  TLcfAnimationItem& Animation(int32_t frames, int32_t at, uint8_t flashScope, int32_t shake) {
    animation_.SheetFile = "Slash";
    animation_.Position = 1;
    for (int32_t f = 0; f < frames; ++f) {
      TLcfAnimationCellItem& cell = animation_.Frames.Append().Cells.Append();
      cell.Visible = 1;
      cell.CellIndex = f % 5;
      cell.Zoom = cell.Red = cell.Green = cell.Blue = cell.Saturation = 100;
    }
    TLcfAnimationTimingItem& timing = animation_.Timings.Append();
    timing.Frame = at;
    timing.Sound.Name = "(OFF)";
    timing.FlashScope = flashScope;
    timing.FlashRed = 31;
    timing.FlashGreen = 8;
    timing.FlashBlue = 8;
    timing.FlashStrength = 31;
    timing.Shake = shake;
    return animation_;
  }

  // One battle frame of the monster side: the monsters' own step, then the animation's;
  // a screen shake runs as the screen runs it.
  void StepMonsterSide(TBattleAnimationPlayer& player) {
    for (int32_t i = 0; i < troop.Count(); ++i) troop.ItemAt(i)->StepFrame();
    if (screenShakeFrames_ > 0) --screenShakeFrames_;
    view_.shakeX = NextShakeOffset(TBattleAnimationPlayer::kShakePower, TBattleAnimationPlayer::kShakeSpeed,
                                   screenShakeFrames_, view_.shakeX);
    TBattleAnimationPlayer::TEffects effects;
    effects.screenShake = [this] { screenShakeFrames_ = TBattleAnimationPlayer::kShakeFrames; };
    effects.monsterAttackSound = [this] { ++monsterAttackSounds_; };
    effects.screenFlash = [this](const TLcfAnimationGraphic::TFlash& flash) { screenFlashes_.push_back(flash.strength); };
    player.Step(Monsters(), effects);
  }

  std::vector<TLcfgUnitItem*> Monsters() {
    std::vector<TLcfgUnitItem*> side;
    for (int32_t i = 0; i < troop.Count(); ++i) side.push_back(troop.ItemAt(i));
    return side;
  }

  TVesperBoard DrawWithAnimation(TBattleAnimationPlayer& player) {
    TVesperBoard board = Backdrop();
    for (const TOrder& order : BattlerOrder(troop, party)) drawing.DrawBattler(board, order, view_);
    player.Draw(board, Monsters());
    return board;
  }

  std::filesystem::path folder_;
  TAssetFinder assets_;
  TLcfAnimationItem animation_;
  TBattleView view_;
  int32_t screenShakeFrames_ = 0;
  int32_t monsterAttackSounds_ = 0;
  std::vector<int32_t> screenFlashes_;
  TPlacementSituation situation_;
  TMonsterServices services_;
  TLcfgMonster troop{world, services_};
  TBattlerDrawing drawing{assets_, troop, party};
};

TEST_F(BattlerDrawingTest, OrderBackToFrontWithTiesToTheLargerIndex) {
  Place(bcNone);
  TLcfgMonsterItem& golem = *troop.ItemAt(0);
  TLcfgMonsterItem& slime = *troop.ItemAt(1);
  TLcfgMonsterItem& bat = *troop.ItemAt(2);
  golem.Y = 100 - golem.Picture.Height() / 2;  // key 100
  bat.Y = 124 - bat.Picture.Height() / 2;      // key 124, like hero 4's
  Hero(4).Y = 100;
  slime.Hp = 0;  // dead and not collapsing: not drawn
  for (int32_t id = 1; id <= 3; ++id) Hero(id).Y = 50 + id;
  std::vector<TOrder> order = BattlerOrder(troop, party);
  const std::vector<TOrder> expected = {{1, 75, TOrder::sHero}, {2, 76, TOrder::sHero},   {3, 77, TOrder::sHero},
                                        {0, 100, TOrder::sMonster}, {4, 124, TOrder::sHero}, {2, 124, TOrder::sMonster}};
  EXPECT_EQ(order, expected);
  // Vanishing lifts a monster above everyone; collapsing keeps a dead one in the order.
  golem.VanishFrames = 5;
  slime.CollapseFrames = 10;
  order = BattlerOrder(troop, party);
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(order.back(), (TOrder{0, 1100, TOrder::sMonster}));
}

TEST_F(BattlerDrawingTest, BlinkingHiddenAndPictureless) {
  Place(bcNone);
  TLcfgMonsterItem& golem = *troop.ItemAt(0);
  const TVesperBoard empty = Backdrop();
  const auto drawn = [&](TLcfgMonsterItem& monster) {
    TVesperBoard board = Backdrop();
    drawing.DrawMonster(board, monster, TBattleView{});
    return !std::equal(board.Pixels(), board.Pixels() + 320 * 240, empty.Pixels());
  };
  EXPECT_TRUE(drawn(golem));
  golem.BlinkFrames = 15;  // 15 mod 10 = 5: a blink
  EXPECT_FALSE(drawn(golem));
  golem.BlinkFrames = 14;
  EXPECT_TRUE(drawn(golem));
  golem.Present = 0;
  EXPECT_FALSE(drawn(golem));
  // A hero whose set names pictures that are not there draws nothing, and stays whole.
  dataBase.BattlerAnimationSets.Find(1)->PoseAt(0).SheetFile = "Nowhere";
  drawing.ForgetBattle();
  TVesperBoard board = Backdrop();
  drawing.DrawHero(board, Hero(1), TBattleView{});
  EXPECT_TRUE(std::equal(board.Pixels(), board.Pixels() + 320 * 240, empty.Pixels()));
}

TEST_F(BattlerDrawingTest, GoldenPlacedParty) {
  Place(bcNone);
  fixture::ExpectGolden(DrawAll(), "battle_placed");
}

TEST_F(BattlerDrawingTest, GoldenBackAttack) {
  Place(bcBackAttack);
  for (int32_t id = 1; id <= 4; ++id) EXPECT_EQ(Hero(id).Facing, 1);
  fixture::ExpectGolden(DrawAll(), "battle_back_attack");
}

TEST_F(BattlerDrawingTest, GoldenHeroMidStrikeWithAPopup) {
  platform::BoxGlyphRenderer boxes;
  fixture::TestSystemGraphic system(boxes);
  drawing.SetSystemGraphic(&system.graphic, "Miss");
  Place(bcNone);
  Data(herotest::kSword).WeaponAnimationId = 0;
  TLcfgPlayerItem& hero = Hero(2);
  hero.Equipment[0] = herotest::kSword;
  hero.Action.Kind = TLcfgUnitActItem::akBasic;
  hero.Action.TargetKind = TLcfgUnitActItem::atOneMonster;
  hero.Action.TargetIndex = 1;
  host.monsters.clear();
  for (int32_t i = 0; i < troop.Count(); ++i) {
    const TLcfgMonsterItem& m = *troop.ItemAt(i);
    host.monsters.push_back({m.X, m.Y, m.Picture.Width(), m.Picture.Height(), m.Present != 0, m.Alive()});
  }
  StartHeroMotion(hero, host);
  while (!(hero.Motion == hmFirstHand && hero.AnimCounter >= 24)) StepHeroMotion(hero, host);
  EXPECT_EQ(hero.PoseFrame, 1);
  TLcfgMonsterItem& slime = *troop.ItemAt(1);
  slime.LoseHp(23, true);
  slime.PopupCounter = 64;
  ShowMissPopup(Hero(4));
  Hero(4).PopupCounter = 100;
  fixture::ExpectGolden(DrawAll(), "battle_strike");
}

TEST_F(BattlerDrawingTest, AWeaponChangedInBattleShowsFromTheNextStrike) {
  Place(bcNone);
  Data(herotest::kSword).WeaponAnimationId = 0;
  Data(kSpear).WeaponAnimationId = 1;
  TLcfgPlayerItem& hero = Hero(kSet);  // the hero of the set the weapons' data is for
  hero.Equipment[0] = herotest::kSword;
  hero.Motion = hmFirstHand;
  hero.PoseFrame = 2;
  const TVesperBoard sword = DrawAll();
  const auto same = [&sword](const TVesperBoard& board) {
    return std::equal(board.Pixels(), board.Pixels() + 320 * 240, sword.Pixels());
  };
  hero.Equipment[0] = static_cast<uint16_t>(kSpear);  // a battle event's equipment command
  EXPECT_TRUE(same(DrawAll()));                        // the strike under way keeps its sword
  hero.Motion = hmRest;
  DrawAll();
  hero.Motion = hmFirstHand;
  EXPECT_FALSE(same(DrawAll()));  // the next strike shows the spear
}

TEST_F(BattlerDrawingTest, GoldenCollapsingMonster) {
  Place(bcNone);
  TLcfgMonsterItem& golem = *troop.ItemAt(0);
  golem.Hp = 0;
  golem.CollapseFrames = 18;  // half faded
  TLcfgMonsterItem& bat = *troop.ItemAt(2);
  bat.FlashRed = bat.FlashGreen = bat.FlashBlue = 31;
  bat.FlashLevel = 20;
  Hero(3).AddCondition(herotest::kDeath);
  Hero(3).Motion = hmDead;
  fixture::ExpectGolden(DrawAll(), "battle_collapse");
}

TEST_F(BattlerDrawingTest, AnimationRunsTwoStepsAFrameWithTheTimingTablesEffects) {
  Place(bcNone);
  // Ten frames, a screen flash of strength 12 at frame 2: it fades 14, 12, 10, 8, 6, 4
  // over frames 1 to 6 and every other step sets strength 0.
  TLcfAnimationItem& animation = Animation(10, 2, 2, 0);
  animation.Timings.ItemAt(0)->FlashStrength = 12;
  TBattleAnimationPlayer player(assets_, TBattleAnimationPlayer::TSide::Monsters);
  player.Start(&animation, 7, 1, false);
  int32_t steps = 0;
  while (player.Playing()) {
    StepMonsterSide(player);
    ++steps;
  }
  EXPECT_EQ(steps, 20);
  const std::vector<int32_t> expected = {0, 14, 14, 12, 12, 10, 10, 8, 8, 6, 6, 4, 4, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(screenFlashes_, expected);
  EXPECT_EQ(monsterAttackSounds_, 0);

  // The monster side without an animation: the monster-attack sound once, 20 steps.
  player.Start(nullptr, 0, 1, false);
  for (steps = 0; player.Playing(); ++steps) StepMonsterSide(player);
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(monsterAttackSounds_, 1);
  // The party side without one is over at its first step; a missing record never starts.
  TBattleAnimationPlayer partySide(assets_, TBattleAnimationPlayer::TSide::Party);
  partySide.Start(nullptr, 0, 0, false);
  EXPECT_TRUE(partySide.Playing());
  partySide.Step({}, {});
  EXPECT_FALSE(partySide.Playing());
  partySide.Start(nullptr, 9, 0, false);
  EXPECT_FALSE(partySide.Playing());
}

TEST_F(BattlerDrawingTest, AnimationFlashesAndShakesItsTargetOrTheWholeSide) {
  Place(bcNone);
  TBattleAnimationPlayer player(assets_, TBattleAnimationPlayer::TSide::Monsters);
  TLcfgMonsterItem& golem = *troop.ItemAt(0);
  TLcfgMonsterItem& slime = *troop.ItemAt(1);
  player.Start(&Animation(8, 1, 1, 1), 3, 1, false);
  StepMonsterSide(player);  // count 1: frame 0, strength min(31, 31 x 7 / 6)
  EXPECT_EQ(slime.FlashLevel, 31);
  EXPECT_EQ(slime.FlashRed, 31);
  EXPECT_EQ(slime.FlashGreen, 8);
  EXPECT_EQ(slime.ShakeFrames, TBattleAnimationPlayer::kShakeFrames);
  EXPECT_EQ(golem.FlashLevel, 0);
  EXPECT_EQ(golem.ShakeFrames, 0);
  while (player.Playing()) StepMonsterSide(player);
  // The last frames carry no flash, and a flash set for one frame is gone a step later.
  EXPECT_EQ(slime.FlashLevel, 0);
  slime.StepFrame();
  EXPECT_EQ(slime.FlashLevel, 0);
  // Every battler of the side with target -1; nobody with a sound-only run (-2).
  player.Start(&animation_, 3, -1, false);
  StepMonsterSide(player);
  EXPECT_GT(golem.FlashLevel, 0);
  EXPECT_GT(slime.FlashLevel, 0);
  for (int32_t i = 0; i < 40; ++i) StepMonsterSide(player);
  player.Start(&animation_, 3, -2, false);
  StepMonsterSide(player);
  EXPECT_EQ(golem.FlashLevel, 0);
  EXPECT_EQ(golem.ShakeFrames, 0);
}

TEST_F(BattlerDrawingTest, GoldenTargetFlashFading) {
  Place(bcNone);
  TBattleAnimationPlayer player(assets_, TBattleAnimationPlayer::TSide::Monsters);
  player.Start(&Animation(8, 2, 1, 0), 3, 1, false);
  // Frame 1 (counts 2, 3) at 31, frame 3 (6, 7) at 25, frame 5 (10, 11) at 15.
  const std::pair<int32_t, int32_t> points[] = {{3, 31}, {7, 25}, {11, 15}};
  int32_t count = 0;
  for (const auto& [at, strength] : points) {
    while (count < at) {
      StepMonsterSide(player);
      ++count;
    }
    EXPECT_EQ(troop.ItemAt(1)->FlashLevel, strength);
    fixture::ExpectGolden(DrawWithAnimation(player), "battle_target_flash_" + std::to_string(strength));
  }
}

TEST_F(BattlerDrawingTest, GoldenTargetAndScreenShakes) {
  Place(bcNone);
  TBattleAnimationPlayer player(assets_, TBattleAnimationPlayer::TSide::Monsters);
  player.Start(&Animation(8, 1, 0, 1), 3, 1, false);
  for (int32_t i = 0; i < 9; ++i) StepMonsterSide(player);
  EXPECT_NE(troop.ItemAt(1)->ShakeX, 0);
  EXPECT_EQ(view_.shakeX, 0);
  fixture::ExpectGolden(DrawWithAnimation(player), "battle_target_shake");

  animation_ = TLcfAnimationItem();
  troop.ItemAt(1)->StartShake(0, 0, 0);
  troop.ItemAt(1)->StepFrame();
  player.Start(&Animation(8, 1, 0, 2), 3, 1, false);
  for (int32_t i = 0; i < 9; ++i) StepMonsterSide(player);
  EXPECT_NE(view_.shakeX, 0);
  fixture::ExpectGolden(DrawWithAnimation(player), "battle_screen_shake");
}

}  // namespace
}  // namespace presentation
