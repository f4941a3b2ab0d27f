/*
 * Tests how a game's text code page is chosen: guessing it from the database's strings, collecting
 * those strings, and the order in which an explicit option, an ini value and the guess are taken.
 * A table of ten languages supplies UTF-8 texts, which DataBaseTexts encodes into each code page,
 * stores in a small database's item names, terms and event script, and gathers back with
 * CollectTexts. Further tests cover falling back to 932 when there is too little text or a guess
 * fails to decode every string, reading map texts only when needed, one-line errors for unknown
 * names, and the shaping note for some scripts.
 */
#include "files/GameCodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/GameTexts.h"
#include "files/LD_DataBase.h"
#include "platform/TextCodec.h"

namespace {

// A small game's database in one language: item names, a hero, two terms and a common
// event's messages, written in the code page.
struct TLanguageCase {
  // Label printed when a case fails.
  const char* language;
  // Code page the texts are encoded in, and the one the guess must return.
  int codePage;
  // Needs at least eight entries, because DataBaseTexts reads indexes 0 to 7.
  std::vector<std::string> texts;  // UTF-8
};

// Ten cases; the tests below pick out French, Russian and Korean as indexes 0, 2 and 9.
const TLanguageCase kLanguages[] = {
    {"French", 1252, {"Épée de l'aube", "Bouclier en cuir", "Potion de soin", "Le héros a vaincu le dragon !",
                      "Voulez-vous vous reposer à l'auberge ?", "Équipement", "Compétences", "Où est la clé ?"}},
    {"Polish", 1250, {"Miecz świtu", "Tarcza ze skóry", "Mikstura leczenia", "Bohater pokonał smoka!",
                      "Czy chcesz odpocząć w gospodzie?", "Wyposażenie", "Umiejętności", "Doświadczenie"}},
    {"Russian", 1251, {"Меч рассвета", "Кожаный щит", "Зелье лечения", "Герой победил дракона!",
                       "Хотите отдохнуть в гостинице?", "Снаряжение", "Навыки", "Где ключ от замка?"}},
    {"Greek", 1253, {"Ξίφος της αυγής", "Δερμάτινη ασπίδα", "Φίλτρο θεραπείας", "Ο ήρωας νίκησε τον δράκο!",
                     "Θέλετε να ξεκουραστείτε;", "Εξοπλισμός", "Ικανότητες", "Εμπειρία"}},
    {"Turkish", 1254, {"Şafak kılıcı", "Deri kalkan", "İyileştirme iksiri", "Kahraman ejderhayı yendi!",
                       "Handa dinlenmek ister misiniz?", "Teçhizat", "Yetenekler", "Eşyalar"}},
    {"Lithuanian", 1257, {"Aušros kardas", "Odinis skydas", "Gydymo gėrimas", "Herojus nugalėjo drakoną!",
                          "Ar norite pailsėti užeigoje?", "Įranga", "Įgūdžiai", "Išsaugoti"}},
    {"Japanese", 932, {"夜明けの剣", "革の盾", "回復薬", "勇者はドラゴンを倒した！", "宿屋で休みますか？", "装備",
                       "特技", "アイテム"}},
    {"Simplified Chinese", 936, {"黎明之剑", "皮盾", "治疗药水", "勇者打败了巨龙！", "要在旅店休息吗？", "装备",
                                 "技能", "物品"}},
    {"Traditional Chinese", 950, {"黎明之劍", "皮盾", "治療藥水", "勇者打敗了巨龍！", "要在旅店休息嗎？", "裝備",
                                  "技能", "物品"}},
    {"Korean", 949, {"새벽의 검", "가죽 방패", "회복약", "용사가 드래곤을 물리쳤다!", "여관에서 쉬시겠습니까?", "장비",
                     "기술", "아이템"}},
};

// Returns CollectTexts' strings still in code-page bytes, so tests can pass them straight to
// GuessCodePage.
std::vector<std::string> DataBaseTexts(const std::vector<std::string>& utf8, int codePage) {
  TLctDataBase dataBase;
  std::vector<std::string> bytes;
  // Everything is encoded first, so bytes[i] is the code-page form of utf8[i].
  for (const std::string& text : utf8) bytes.push_back(platform::EncodeText(codePage, text));
  // Texts 0 to 2 become the names of items 1 to 3.
  for (size_t i = 0; i < 3; ++i) dataBase.Items.GetOrCreate(static_cast<int32_t>(i + 1)).Name = bytes[i];
  // Every language gets the same ASCII hero name.
  dataBase.Heroes.GetOrCreate(1).Name = "Alden";
  // Texts 5 and 6 go into the victory and defeat terms.
  dataBase.Terms.Term(tmVictory) = bytes[5];
  dataBase.Terms.Term(tmDefeat) = bytes[6];
  TLcfCommonEventItem& event = dataBase.CommonEvents.GetOrCreate(1);
  // Cleared first so that the event holds only the lines added below.
  event.Script.Clear();
  // Texts 3, 4 and 7 become script line strings under two codes, 10110 and 20110, and a final
  // code-0 line ends the script.
  event.Script.AddLine(10110, 0, bytes[3]);
  event.Script.AddLine(10110, 0, bytes[4]);
  event.Script.AddLine(20110, 0, bytes[7]);
  event.Script.AddLine(0, 0);
  std::vector<std::string> texts;
  CollectTexts(dataBase, texts);
  return texts;
}

TEST(GameCodePageTest, GuessesTheCodePageOfASmallDataBaseInEachLanguage) {
  // Each language's small database must be guessed as its own code page; the chooser's reason is
  // printed on a miss.
  for (const TLanguageCase& c : kLanguages) {
    const std::vector<std::string> texts = DataBaseTexts(c.texts, c.codePage);
    const TCodePageChoice choice = GuessCodePage(texts);
    EXPECT_EQ(choice.codePage, c.codePage) << c.language << ": " << choice.reason;
  }
}

TEST(GameCodePageTest, CollectsNamesTermsAndMessagesOfTheDataBase) {
  // Only French is checked: each of its eight texts, as 1252 bytes, must be among the collected
  // strings, which covers item names, terms and both script codes.
  const std::vector<std::string> texts = DataBaseTexts(kLanguages[0].texts, 1252);
  for (const std::string& utf8 : kLanguages[0].texts) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), platform::EncodeText(1252, utf8)), texts.end()) << utf8;
  }
}

TEST(GameCodePageTest, TooLittleTextOrNoneFallsBackTo932) {
  // No strings, ASCII only, one accented word, one Cyrillic word: each must fall back to 932 with
  // a reason that mentions too little text.
  const std::vector<std::vector<std::string>> shortTexts = {
      {},
      {"Alden", "Potion", "Save"},
      {platform::EncodeText(1252, "Café"), "Potion"},
      {platform::EncodeText(1251, "Меч"), "Sword"},
  };
  for (const auto& texts : shortTexts) {
    const TCodePageChoice choice = GuessCodePage(texts);
    EXPECT_EQ(choice.codePage, 932) << choice.reason;
    EXPECT_NE(choice.reason.find("too little"), std::string::npos) << choice.reason;
  }
}

// A guess is checked against every string; when no code page decodes them all, 932.
TEST(GameCodePageTest, AGuessThatDoesNotDecodeEveryStringGivesWay) {
  std::vector<std::string> texts = DataBaseTexts(kLanguages[0].texts, 1252);
  texts.push_back("\x81\x98");  // bytes that 1252 and its neighbours leave undefined
  const TCodePageChoice choice = GuessCodePage(texts);
  EXPECT_EQ(choice.codePage, 932) << choice.reason;
  EXPECT_NE(choice.reason.find("does not decode"), std::string::npos) << choice.reason;
}

TEST(GameCodePageTest, TheOptionWinsOverTheIniKeyWhichWinsOverTheGuess) {
  const std::vector<std::string> russian = DataBaseTexts(kLanguages[2].texts, 1251);
  int textReads = 0;
  auto texts = [&] {
    ++textReads;
    return russian;
  };
  // The option, given by name as gbk, beats the ini value; next, the ini value, given by name,
  // beats the guess.
  EXPECT_EQ(ChooseCodePage(std::string("gbk"), "1252", texts, {}).codePage, 936);
  EXPECT_EQ(ChooseCodePage(std::nullopt, "windows-1252", texts, {}).codePage, 1252);
  EXPECT_EQ(textReads, 0);  // nothing is read when nothing is guessed
  // Only with no option and an empty ini key are the texts read, exactly once, and Line() puts the
  // number, the canonical name and the reason into one sentence.
  const TCodePageChoice guessed = ChooseCodePage(std::nullopt, "", texts, {});
  EXPECT_EQ(guessed.codePage, 1251);
  EXPECT_EQ(guessed.Line(), "code page 1251 (windows-1251): detected WINDOWS-1251 in the game's text");
  EXPECT_EQ(textReads, 1);
}

TEST(GameCodePageTest, TheMapsAreReadOnlyWhenTheDataBaseHoldsTooLittleText) {
  const std::vector<std::string> korean = DataBaseTexts(kLanguages[9].texts, 949);
  int mapReads = 0;
  auto maps = [&] {
    ++mapReads;
    return korean;
  };
  // This database holds just one ASCII name, so the maps are read once and decide 949; in the next
  // call the database alone is enough and the map reader is not called again.
  EXPECT_EQ(ChooseCodePage(std::nullopt, "", [] { return std::vector<std::string>{"Alden"}; }, maps).codePage, 949);
  EXPECT_EQ(mapReads, 1);
  EXPECT_EQ(ChooseCodePage(std::nullopt, "", [&] { return korean; }, maps).codePage, 949);
  EXPECT_EQ(mapReads, 1);
}

TEST(GameCodePageTest, AValueNamingNoCodePageIsOneLineListingTheAcceptedOnes) {
  // One bad value from each source: the option, then the ini key.
  for (const auto& [option, ini] : {std::pair<std::optional<std::string>, std::string>{"latin-9", ""},
                                    {std::nullopt, "klingon"}}) {
    try {
      ChooseCodePage(option, ini, {}, {});
      ADD_FAILURE() << "no error";
    } catch (const ECodePageError& error) {
      const std::string message = error.what();
      // The message must stay on one line, name where the bad value came from (--encoding for the
      // option, Encoding for the ini key) and list the accepted code pages with their names.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
      EXPECT_NE(message.find(option ? "--encoding" : "Encoding"), std::string::npos) << message;
      EXPECT_NE(message.find("1251 (windows-1251)"), std::string::npos) << message;
    }
  }
}

TEST(GameCodePageTest, RightToLeftAndThaiAreSaidInOneLine) {
  // ShapingNote is empty for a Latin page and mentions right-to-left or Thai for 1256 and 874;
  // four Hebrew strings are enough for the guess to return 1255.
  EXPECT_EQ(ShapingNote(1252), "");
  EXPECT_NE(ShapingNote(1256).find("right-to-left"), std::string::npos);
  EXPECT_NE(ShapingNote(874).find("Thai"), std::string::npos);
  const std::vector<std::string> hebrew = {platform::EncodeText(1255, "חרב השחר"), platform::EncodeText(1255, "מגן עור"),
                                           platform::EncodeText(1255, "שיקוי ריפוי"),
                                           platform::EncodeText(1255, "הגיבור ניצח את הדרקון!")};
  EXPECT_EQ(GuessCodePage(hebrew).codePage, 1255);
}

}  // namespace
