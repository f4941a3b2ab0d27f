// The system, audio, screen and scene-call commands: what each line asks of the system
// state, the audio and the scenes, read from a recording stand-in, and the camera pan on
// the party walker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/FakeMessages.h"
#include "interpreter/ScripterFixture.h"
#include "party/LGD_PartyInfo.h"
#include "world/LGD_Party.h"

namespace {

// The fields come in the order name, fade-in, volume, tempo, balance, which is the order the
// expected "system music" and "music" strings are written in.
std::string MusicText(const TLcfMusic& m) {
  return m.Name + " " + std::to_string(m.FadeIn) + " " + std::to_string(m.Volume) + " " + std::to_string(m.Tempo) +
         " " + std::to_string(m.Balance);
}

std::string SoundText(const TLcfSound& s) {
  return s.Name + " " + std::to_string(s.Volume) + " " + std::to_string(s.Tempo) + " " + std::to_string(s.Balance);
}

// An empty type prints as "teleport", so the cases with a type of -1 show that the line hands on
// no type rather than -1.
std::string TypeText(std::optional<uint8_t> type) { return type ? std::to_string(*type) : "teleport"; }

// Writes down every call as a line of text.
class RecordingSystem : public TScripterSystem {
 public:
  // Each override only appends one text line to calls, so a case's expected vector lists, in
  // order, every call its line made.
  void SetSystemMusic(int32_t slot, const TLcfMusic& m) override { Note("system music " + Num(slot) + " " + MusicText(m)); }
  void SetSystemSound(int32_t slot, const TLcfSound& s) override { Note("system sound " + Num(slot) + " " + SoundText(s)); }
  void SetSystemGraphic(const std::string& name, int32_t tile, int32_t font) override {
    Note("graphic " + name + " " + Num(tile) + " " + Num(font));
  }
  void SetTransition(int32_t which, uint8_t type) override { Note("transition " + Num(which) + " " + Num(type)); }
  void PlayMusic(const TLcfMusic& m) override { Note("music " + MusicText(m)); }
  void FadeOutMusic(int32_t ms) override { Note("fade out " + Num(ms)); }
  void MemoriseMusic() override { Note("memorise"); }
  void PlayMemorisedMusic() override { Note("play memorised"); }
  void PlaySound(const TLcfSound& s) override { Note("sound " + SoundText(s)); }
  void StopSounds() override { Note("stop sounds"); }
  void PlayMovie(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) override {
    Note("movie " + name + " " + Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(h));
  }
  void EraseScreen(std::optional<uint8_t> type) override { Note("erase " + TypeText(type)); }
  void ShowScreen(std::optional<uint8_t> type) override { Note("show " + TypeText(type)); }
  void OpenSaveScreen() override { Note("save screen"); }
  void Rest() override { Note("rest"); }
  void OpenNameInput(int32_t hero, int32_t page, bool current) override {
    Note("name " + Num(hero) + " " + Num(page) + " " + Num(current));
  }
  // The goods are written after kind and message set, and shopOutcome is written through outcome
  // only when a pointer is given; the branch test reads it back through the line's branch entry.
  void OpenShop(int32_t kind, int32_t messageSet, std::vector<int32_t> goods, uint8_t* outcome) override {
    std::string text = "shop " + Num(kind) + " " + Num(messageSet);
    for (const int32_t id : goods) text += " " + Num(id);
    Note(text);
    if (outcome) *outcome = shopOutcome;
  }
  void OpenMainMenu() override { Note("menu"); }
  void SetSavingAllowed(bool allowed) override { Note("saving " + Num(allowed)); }
  void SetMenuAllowed(bool allowed) override { Note("menu " + Num(allowed)); }
  void SetTeleportAllowed(bool allowed) override { Note("teleport " + Num(allowed)); }
  void SetEscapeAllowed(bool allowed) override { Note("escape " + Num(allowed)); }
  void GameOver() override { Note("game over"); }
  void ReturnToTitle() override { Note("title"); }
  // These fixed answers are what VariablesReadTheSaveCountAndTheMusicPosition expects to find in
  // its variables.
  int32_t SaveCount() const override { return 12; }
  int32_t MusicPosition() const override { return 345; }

  std::vector<std::string> calls;
  // It starts at 1, the no-deal outcome; tests set it before each shop line.
  uint8_t shopOutcome = 1;

 private:
  static std::string Num(int32_t n) { return std::to_string(n); }
  void Note(std::string call) { calls.push_back(std::move(call)); }
};

class ScripterSystemTest : public ScripterFixture {
 protected:
  // The closeMessage hook only counts calls, so tests can tell which commands close a message
  // first.
  ScripterSystemTest() : ScripterFixture("scripter-system-game") {
    context_.hooks.system = &system_;
    context_.hooks.closeMessage = [this] { ++closes_; };
  }

  RecordingSystem system_;
  int closes_ = 0;
};

struct TCommandCase {
  const char* what;
  TLine line;
  std::vector<std::string> calls;
};

TEST_F(ScripterSystemTest, EachLineAsksTheSystemForWhatItSays) {
  variables_[7] = 33;
  variables_[8] = -4;
  // The cases mark the ranges the scripter checks: music slots 0 to 6, sound slots 0 to 11 and
  // transition slots 0 to 5, with a line outside these making no call. A transition type above 20,
  // of 255, or below 0 becomes 20, and any nonzero flag for the menu or teleporting is passed on
  // as 1.
  const TCommandCase kCases[] = {
      {"battle music", {10660, {0, 1500, 80, 90, 40}, 0, "Battle2"}, {"system music 0 Battle2 1500 80 90 40"}},
      {"game-over music", {10660, {6, 0, 100, 100, 50}, 0, "End"}, {"system music 6 End 0 100 100 50"}},
      {"no music slot 7", {10660, {7, 0, 100, 100, 50}, 0, "X"}, {}},
      {"no music slot -1", {10660, {-1}, 0, "X"}, {}},
      {"item sound", {10670, {11, 70, 110, 20}, 0, "Chime"}, {"system sound 11 Chime 70 110 20"}},
      {"no sound slot 12", {10670, {12, 70, 110, 20}, 0, "Chime"}, {}},
      {"system graphic", {10680, {1, 1}, 0, "Blue"}, {"graphic Blue 1 1"}},
      {"battle end show", {10690, 5, 13}, {"transition 5 13"}},
      {"no transition 6", {10690, 6, 13}, {}},
      {"type above 20 is none", {10690, 0, 300}, {"transition 0 20"}},
      {"type 255 is none, not the database's", {10690, 1, 255}, {"transition 1 20"}},
      {"negative type is none", {10690, 1, -2}, {"transition 1 20"}},
      {"erase with a type", {11010, 7}, {"erase 7"}},
      {"erase with the teleport's", {11010, -1}, {"erase teleport"}},
      {"show with a type", {11020, 19}, {"show 19"}},
      {"show with the teleport's", {11020, -1}, {"show teleport"}},
      {"play music", {11510, {500, 90, 110, 30}, 0, "Town"}, {"music Town 500 90 110 30"}},
      {"fade out", {11520, 2000}, {"fade out 2000"}},
      {"memorise", {11530}, {"memorise"}},
      {"play memorised", {11540}, {"play memorised"}},
      {"sound", {11550, {80, 120, 30}, 0, "Bell"}, {"sound Bell 80 120 30"}},
      {"(OFF) stops every sound", {11550, {80, 120, 30}, 0, "(OFF)"}, {"stop sounds"}},
      {"movie at a place", {11560, {0, 10, 20, 160, 120}, 0, "Intro"}, {"movie Intro 10 20 160 120"}},
      {"movie at variables", {11560, {1, 7, 8, 64, 48}, 0, "Intro"}, {"movie Intro 33 -4 64 48"}},
      {"save screen", {11910}, {"save screen"}},
      {"name input", {10740, {3, 1, 1}}, {"name 3 1 1"}},
      {"shop with goods", {10720, 1, 2, 0, 0, 5, 7}, {"shop 1 2 5 7"}},
      {"shop without goods", {10720, 0, 0, 0, 0}, {"shop 0 0"}},
      {"main menu", {11950}, {"menu"}},
      {"forbid saving", {11930, 0}, {"saving 0"}},
      {"allow saving", {11930, 1}, {"saving 1"}},
      {"forbid the menu", {11960, 0}, {"menu 0"}},
      {"allow the menu", {11960, 2}, {"menu 1"}},
      {"forbid teleporting", {11820, 0}, {"teleport 0"}},
      {"allow teleporting", {11820, 5}, {"teleport 1"}},
      {"forbid escaping", {11840, 0}, {"escape 0"}},
      {"allow escaping", {11840, 1}, {"escape 1"}},
      {"game over", {12420}, {"game over"}},
      {"title", {12510}, {"title"}},
  };
  // The calls are cleared before each case, so a line that should make no call is checked against
  // an empty vector.
  for (const TCommandCase& c : kCases) {
    system_.calls.clear();
    Run({c.line});
    EXPECT_EQ(system_.calls, c.calls) << c.what;
  }
}

// The shop writes its outcome into the line's branch entry: 0 after a deal, 1 without.
TEST_F(ScripterSystemTest, ShopOutcomeBranchesRunByTheDeal) {
  // The shop line's fourth parameter of 1 makes it branch: block 20720 runs on outcome 0, 20721 on
  // outcome 1, and 20722 ends them, so variable 1 ends as 10 or 20.
  for (const uint8_t outcome : {uint8_t{0}, uint8_t{1}}) {
    system_.shopOutcome = outcome;
    variables_[1] = 0;
    Run({{10720, {0, 0, 0, 1, 3}}, {20720, {}, 0}, SetVar(1, 10, 1), {20721, {}, 0}, SetVar(1, 20, 1), {20722, {}, 0}});
    EXPECT_EQ(variables_[1], outcome == 0 ? 10 : 20) << int{outcome};
  }
  FakeMessages messages;
  context_.hooks.messages = &messages;
  Run({{10720, {0, 0, 0, 1}}});
  // Three closes: one for each of the two shop lines in the loop and one for this line, so every
  // shop line closes the message once.
  EXPECT_EQ(closes_, 3);
  EXPECT_TRUE(messages.eventMark);  // the shop speaks for the script
  EXPECT_EQ(messages.opened, 0);
  // The hook is cleared before messages goes out of scope, so nothing is left pointing at the
  // freed local.
  context_.hooks.messages = nullptr;
}

TEST_F(ScripterSystemTest, ErasingAndShowingCloseTheMessageFirst) {
  // Erase and show each close the message, but playing music does not, giving 2.
  Run({{11010, 0}, {11020, 0}, {11510, 0}});
  EXPECT_EQ(closes_, 2);
}

TEST_F(ScripterSystemTest, VariablesReadTheSaveCountAndTheMusicPosition) {
  // Operand kind 7 reads the save count at index 3 and the music position at index 8; once the
  // system hook is null, both read as 0.
  Run({{scVariable, 0, 1, 0, 0, 7, 3}, {scVariable, 0, 2, 0, 0, 7, 8}});
  EXPECT_EQ(variables_[1], 12);
  EXPECT_EQ(variables_[2], 345);
  context_.hooks.system = nullptr;
  Run({{scVariable, 0, 1, 0, 0, 7, 3}, {scVariable, 0, 2, 0, 0, 7, 8}});
  EXPECT_EQ(variables_[1], 0);
  EXPECT_EQ(variables_[2], 0);
}

TEST_F(ScripterSystemTest, WithoutTheSystemEveryCommandPassesQuietly) {
  context_.hooks.system = nullptr;
  // The default closeMessage replaces the counting one, so no hook the fixture set stays in play.
  context_.hooks.closeMessage = TScripterHooks{}.closeMessage;
  // Each command gets short or no parameters and no system; the closing SetVar still running shows
  // that none of them stopped the script.
  Run({{10660, 0}, {10670, 0}, {10680, 0}, {10690, 0, 1}, {11010, 0}, {11020, 0}, {11510}, {11520}, {11530},
       {11540}, {11550}, {11560}, {11910}, {11930, 1}, {11960, 1}, {12420}, {12510}, SetVar(1, 5)});
  EXPECT_EQ(variables_[1], 5);
}

class ScripterPanTest : public ScripterSystemTest {
 protected:
  TLcfgParty& Party() { return world_.Party(); }
};

TEST_F(ScripterPanTest, TheCameraStopsAndFollowsWithoutWaiting) {
  // Mode 0 stops the camera following and mode 1 resumes it; neither sets a wait, although the
  // last parameter is 1.
  Run({{11060, 0, 0, 0, 0, 1}});
  EXPECT_EQ(Party().CameraFollows, 0);
  EXPECT_EQ(main_.WaitFrames, 0);
  main_.Start(Script({{11060, 1, 0, 0, 0, 1}}), 0);
  main_.Step();
  EXPECT_EQ(Party().CameraFollows, 1);
  EXPECT_EQ(main_.WaitFrames, 0);
}

TEST_F(ScripterPanTest, APanMovesTheTargetAndWaitsForItWhenAsked) {
  const int32_t x = Party().CameraTargetX, y = Party().CameraTargetY;
  // Mode 2 moves the target by 2 in direction 3, and X changes by 512, so one unit of distance is
  // 256 camera units. With its last parameter set, the wait equals the frames the pan still needs.
  main_.Start(Script({{11060, 2, 3, 2, 4, 1}}), 0);
  main_.Step();
  EXPECT_EQ(Party().CameraTargetX, x + 512);
  EXPECT_EQ(Party().CameraTargetY, y);
  EXPECT_GT(main_.WaitFrames, 0);
  EXPECT_EQ(main_.WaitFrames, Party().PanFramesLeft());

  // Mode 3 puts the target back at the default camera position.
  main_.Start(Script({{11060, 3, 0, 0, 4, 0}}), 0);
  main_.Step();
  EXPECT_EQ(Party().CameraTargetX, TLcfgMap::kDefaultCameraX);
  EXPECT_EQ(main_.WaitFrames, 0);  // the low byte of p4 is 0
}

TEST_F(ScripterPanTest, AHugePanStopsAtTheCameraLimit) {
  // The limit is 2^24. Direction 1 drives X to -limit, and two pushes in direction 0 both leave Y
  // at +limit, so the sum stops at the limit instead of overflowing. A distance of INT32_MIN in
  // direction 2 leaves Y where it was.
  constexpr int32_t kLimit = 1 << 24;
  Run({{11060, 2, 1, 2147483647, 1, 0}, {11060, 2, 0, 2147483647, 1, 0}, {11060, 2, 0, 2147483647, 1, 0}});
  EXPECT_EQ(Party().CameraTargetX, -kLimit);
  EXPECT_EQ(Party().CameraTargetY, kLimit);
  Run({{11060, 2, 2, -2147483647 - 1, 1, 0}});
  EXPECT_EQ(Party().CameraTargetY, kLimit);
}

}  // namespace

namespace {

// The inn: the offer with its price, the answer the window writes, the price paid and
// the night's rest only for a stay, and the outcome blocks.
class InnTest : public ScripterSystemTest {
 protected:
  // The fixture fills inn sets 0 and 1 with texts ending in "1" and "2" so that tests can tell
  // which set was used, names the currency "G", and starts the party with 100 gold.
  InnTest() {
    WriteMap(1, TLcfEvent(), 4, 4);
    world_.Party().SetPosition(1, 0, 0);
    context_.hooks.messages = &messages_;
    context_.hooks.messageShown = [this] { return messages_.shown; };
    context_.hooks.party = &party_;
    TLcfVocabulary& terms = dataBase_.Terms;
    terms.Term(tmCurrency) = "G";
    for (int32_t set : {0, 1}) {
      const std::string n = std::to_string(set + 1);
      const char* texts[] = {"Rest for", "a night", "Stay?", "Stay", "Leave"};
      for (int32_t i = 0; i < itCount; ++i) terms.Inn(set).Texts[static_cast<size_t>(i)] = texts[i] + n;
    }
    party_.Gold = 100;
  }

  // The offer, then a block for each outcome and a line after both.
  static std::vector<TLine> Inn(int32_t set, int32_t price) {
    // Variable 1 records the block that ran: 1 for the stay block (20730), 2 for the leave block
    // (20731). Variable 2 is set only once the script is past the end block 20732.
    return {{10730, 0, "", {set, price}}, {20730, 0}, SetVar(1, 1, 1), {20731, 0}, SetVar(1, 2, 1), {20732, 0},
            SetVar(2, 1)};
  }
  // Each run starts from cleared messages, calls and variables, and two frames are enough for the
  // offer to open.
  void Start(const std::vector<TLine>& lines) {
    messages_.Reset();
    system_.calls.clear();
    variables_.clear();
    main_.Start(Script(lines), 0);
    Frames(2);
  }

  FakeMessages messages_;
  TLcfgPartyInfo party_{TPartyInfoServices{dataBase_, {}, {}, {}}};
};

TEST_F(InnTest, TheOfferShowsThePriceAndWaitsForTheAnswer) {
  Start(Inn(1, 30));
  // Set 1 gives texts ending in "2", and the price comes with the currency "G"; both choices use
  // colour 0 while the party can pay.
  EXPECT_EQ(messages_.lines, (std::vector<std::string>{"\\$Rest for2\x01" "30Ga night2", "Stay?2", "\\C[0]Stay2", "\\C[0]Leave2"}));
  EXPECT_EQ(messages_.innPrice, 30);
  EXPECT_EQ(messages_.cancel, 2);  // Cancel leaves
  EXPECT_EQ(variables_.count(2), 0u);

  // Set 7 falls back to set 0, so the texts end in "1"; a price of 150 against 100 gold greys the
  // stay with colour 3.
  Start(Inn(7, 150));  // no such set: the first; too dear: the stay greyed
  EXPECT_EQ(messages_.lines[0], "\\$Rest for1\x01" "150Ga night1");
  EXPECT_EQ(messages_.choices[0], "\\C[3]Stay1");
}

TEST_F(InnTest, OnlyAStayCostsThePriceAndRests) {
  const struct {
    const char* what;
    int32_t price, answer;
    int32_t gold, block;
    bool rested;
  } cases[] = {
      {"stay", 30, 0, 70, 1, true},
      {"leave", 30, 1, 100, 2, false},
      {"free: no offer, a rest at once", 0, -1, 100, 1, true},
  };
  // Answer 0 stays, costing 30 (100 to 70), and rests; answer 1 leaves, costing nothing. A price
  // of 0 opens no window and rests at once, running the stay block.
  for (const auto& c : cases) {
    party_.Gold = 100;
    Start(Inn(0, c.price));
    if (c.answer >= 0) {
      EXPECT_TRUE(messages_.shown) << c.what;
      messages_.Answer(c.answer);
      Frames(2);
    } else {
      EXPECT_EQ(messages_.opened, 0) << c.what;
    }
    EXPECT_EQ(party_.Gold, c.gold) << c.what;
    EXPECT_EQ(variables_[1], c.block) << c.what;
    EXPECT_EQ(variables_[2], 1) << c.what;
    EXPECT_EQ(system_.calls, c.rested ? std::vector<std::string>{"rest"} : std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
