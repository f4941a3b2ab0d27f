/*
 * Rewrites the demo game's files in place so their words read in another language. Each entry of a
 * fixed language table holds a code page, a title and pairs of English and translated phrases, all
 * in UTF-8. TTranslator turns those pairs into a lookup and replaces any string that equals an
 * English phrase exactly with its translation, encoded in the language's code page.
 * TranslateDemoGame runs it over the database and saves that first, then over the scripts of each
 * map listed in the map tree whose file exists. Strings with no matching phrase keep their text
 * and encoding.
 */
#include "tools/demo_languages.h"

#include <map>
#include <utility>
#include <vector>

#include "files/GameTexts.h"
#include "files/LD_DataBase.h"
#include "files/LD_Event.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "files/LcfStream.h"
#include "platform/TextCodec.h"

namespace demo {

using TPhrases = std::vector<std::pair<const char*, const char*>>;  // English, translation (UTF-8)

// One language: either code or name selects it, codePage is the encoding the translations are
// written in, and title and the phrases are kept in UTF-8 until they are encoded.
struct TDemoLanguage {
  const char* code;
  const char* name;
  int codePage;
  const char* title;
  TPhrases phrases;
};

namespace {

// Script commands whose text is shown: a message's first and further lines, the
// choices (all of them joined by "/", then each on its own).
constexpr int32_t kShownTextCodes[] = {10110, 20110, 10140, 20140};

// The English side of each pair must equal a whole game string, leading spaces included: "
// attacks!" only matches a string that is exactly that fragment. The joined choice "Climb in/Step
// back" needs its own pair beside "Climb in" and "Step back", because the choice command stores
// both forms.
const TDemoLanguage kLanguages[] = {
    {"fr", "french", 1252, "Démo de Yarrow",
     {
         {"You attack first!", "Vous attaquez en premier !"}, {"You could not escape!", "Impossible de fuir !"},
         {"Victory!", "Victoire !"}, {"The party has fallen...", "L'équipe est tombée..."},
         {" experience gained.", " points d'expérience."}, {"Found ", "Trouvé : "}, {" found!", " trouvé !"},
         {" attacks!", " attaque !"}, {" lands a critical hit!", " porte un coup critique !"},
         {" defends.", " se défend."}, {" takes ", " subit "}, {" is unhurt.", " est indemne."},
         {" dodges!", " esquive !"}, {" uses ", " utilise "}, {" HP restored.", " PV rendus."},
         {" reached!", " atteint !"}, {" learnt!", " appris !"}, {"Monsters appear!", "Des monstres approchent !"},
         {"Miss!", "Raté !"}, {"Held", "Possédé"}, {"Worn", "Équipé"}, {"Fight", "Combat"},
         {"Auto", "Auto"}, {"Run", "Fuite"}, {"Skill", "Technique"}, {"Magic", "Magie"}, {"Item", "Objet"},
         {"Escape", "Fuir"}, {"Attack", "Attaque"}, {"Defend", "Défense"}, {"Items", "Objets"},
         {"Skills", "Compétences"}, {"Equip", "Équipement"}, {"Save", "Sauvegarde"}, {"End", "Fin"},
         {"New Game", "Nouvelle partie"}, {"Continue", "Continuer"}, {"Quit", "Quitter"}, {"Status", "État"},
         {"Row", "Rang"}, {"Order", "Ordre"}, {"Wait On", "Attente oui"}, {"Wait Off", "Attente non"},
         {"Level", "Niveau"}, {"Normal", "Normal"}, {"Lv", "Nv"}, {"HP", "PV"}, {"SP", "PM"},
         {"Defence", "Défense"}, {"Spirit", "Esprit"}, {"Agility", "Agilité"}, {"Weapon", "Arme"},
         {"Shield", "Bouclier"}, {"Armour", "Armure"}, {"Helmet", "Casque"}, {"Accessory", "Accessoire"},
         {"Save to which file?", "Sauvegarder dans quel fichier ?"}, {"Load which file?", "Charger quel fichier ?"},
         {"File", "Fichier"}, {"End the game?", "Quitter la partie ?"}, {"Yes", "Oui"}, {"No", "Non"},
         {"Swordsman", "Épéiste"}, {"Mage", "Mage"}, {"Archer", "Archère"}, {"Knight", "Chevalier"},
         {"Potion", "Potion"}, {"Ether", "Éther"}, {"Antidote", "Antidote"}, {"Short Sword", "Épée courte"},
         {"Long Sword", "Épée longue"}, {"Leather Armour", "Armure de cuir"}, {"Cure", "Soin"}, {"Fire", "Feu"},
         {"Ice", "Glace"}, {"Thunder", "Foudre"}, {"Slime", "Gelée"}, {"Bat", "Chauve-souris"},
         {"Goblin", "Gobelin"}, {"Wolf", "Loup"}, {"Skeleton", "Squelette"}, {"Dragon", "Dragon"},
         {"Alden: Home at last, Mira.", "Alden : Enfin chez nous, Mira."},
         {"Mira: Let's rest, then see", "Mira : Reposons-nous, puis voyons"},
         {"what the elder wants.", "ce que veut l'ancien."},
         {"A deep, dark well.", "Un puits profond et sombre."}, {"Climb in/Step back", "Descendre/Reculer"},
         {"Climb in", "Descendre"}, {"Step back", "Reculer"}, {"Wise.", "Sage décision."},
         {"You fall into the dark...", "Vous tombez dans le noir..."},
         {"Welcome to Yarrow, young ones.", "Bienvenue à Yarrow, les jeunes."},
         {"The old cave to the north", "La vieille grotte au nord"}, {"hides a sleeping dragon.", "cache un dragon endormi."},
     }},
    {"ru", "russian", 1251, "Демо Yarrow",
     {
         {"You attack first!", "Вы нападаете первыми!"}, {"You could not escape!", "Сбежать не удалось!"},
         {"Victory!", "Победа!"}, {"The party has fallen...", "Отряд пал..."},
         {" experience gained.", " опыта получено."}, {"Found ", "Найдено: "}, {" found!", " найден!"},
         {" attacks!", " атакует!"}, {" lands a critical hit!", " наносит критический удар!"},
         {" defends.", " защищается."}, {" takes ", " получает "}, {" is unhurt.", " невредим."},
         {" dodges!", " уклоняется!"}, {" uses ", " использует "}, {" HP restored.", " ОЗ восстановлено."},
         {" reached!", " достигнут!"}, {" learnt!", " изучено!"}, {"Monsters appear!", "Появились монстры!"},
         {"Miss!", "Мимо!"}, {"Held", "Есть"}, {"Worn", "Надето"}, {"Fight", "Бой"}, {"Auto", "Авто"}, {"Skill", "Приём"}, {"Magic", "Магия"},
         {"Item", "Вещь"}, {"Escape", "Бежать"},
         {"Run", "Бегство"}, {"Attack", "Атака"}, {"Defend", "Защита"}, {"Items", "Вещи"}, {"Skills", "Умения"},
         {"Equip", "Снаряжение"}, {"Save", "Запись"}, {"End", "Выход"}, {"New Game", "Новая игра"},
         {"Continue", "Продолжить"}, {"Quit", "Выйти"}, {"Status", "Состояние"}, {"Row", "Ряд"},
         {"Order", "Порядок"}, {"Wait On", "Ждать: да"}, {"Wait Off", "Ждать: нет"}, {"Level", "Уровень"},
         {"Normal", "Норма"}, {"Lv", "Ур"}, {"HP", "ОЗ"}, {"SP", "ОМ"}, {"Defence", "Защита"}, {"Spirit", "Дух"},
         {"Agility", "Ловкость"}, {"Weapon", "Оружие"}, {"Shield", "Щит"}, {"Armour", "Доспех"},
         {"Helmet", "Шлем"}, {"Accessory", "Амулет"}, {"Save to which file?", "В какой файл записать?"},
         {"Load which file?", "Какой файл загрузить?"}, {"File", "Файл"}, {"End the game?", "Закончить игру?"},
         {"Yes", "Да"}, {"No", "Нет"}, {"Swordsman", "Мечник"}, {"Mage", "Маг"}, {"Archer", "Лучница"},
         {"Knight", "Рыцарь"}, {"Potion", "Зелье"}, {"Ether", "Эфир"}, {"Antidote", "Противоядие"},
         {"Short Sword", "Короткий меч"}, {"Long Sword", "Длинный меч"}, {"Leather Armour", "Кожаный доспех"},
         {"Cure", "Лечение"}, {"Fire", "Огонь"}, {"Ice", "Лёд"}, {"Thunder", "Гром"}, {"Slime", "Слизень"},
         {"Bat", "Летучая мышь"}, {"Goblin", "Гоблин"}, {"Wolf", "Волк"}, {"Skeleton", "Скелет"},
         {"Dragon", "Дракон"}, {"Alden: Home at last, Mira.", "Олден: Наконец-то дома, Мира."},
         {"Mira: Let's rest, then see", "Мира: Отдохнём, а потом узнаем,"},
         {"what the elder wants.", "чего хочет старейшина."}, {"A deep, dark well.", "Глубокий тёмный колодец."},
         {"Climb in/Step back", "Спуститься/Отойти"}, {"Climb in", "Спуститься"}, {"Step back", "Отойти"},
         {"Wise.", "Мудро."}, {"You fall into the dark...", "Вы падаете во тьму..."},
         {"Welcome to Yarrow, young ones.", "Добро пожаловать в Ярроу."},
         {"The old cave to the north", "В старой пещере на севере"}, {"hides a sleeping dragon.", "спит дракон."},
     }},
    {"zh", "chinese", 936, "Yarrow 演示",
     {
         {"You attack first!", "先发制人！"}, {"You could not escape!", "逃跑失败！"}, {"Victory!", "胜利！"},
         {"The party has fallen...", "队伍全灭了……"}, {" experience gained.", " 点经验值。"}, {"Found ", "获得 "},
         {" found!", " 到手！"}, {" attacks!", " 发动攻击！"}, {" lands a critical hit!", " 会心一击！"},
         {" defends.", " 防御。"}, {" takes ", " 受到 "}, {" is unhurt.", " 毫发无伤。"}, {" dodges!", " 闪开了！"},
         {" uses ", " 使用 "}, {" HP restored.", " 体力恢复。"}, {" reached!", " 达成！"}, {" learnt!", " 学会了！"},
         {"Monsters appear!", "怪物出现了！"}, {"Miss!", "未命中！"}, {"Held", "持有"}, {"Worn", "装备中"},
         {"Fight", "战斗"}, {"Auto", "自动"}, {"Skill", "特技"}, {"Magic", "魔法"}, {"Item", "道具"}, {"Escape", "撤退"}, {"Run", "逃跑"}, {"Attack", "攻击"}, {"Defend", "防御"},
         {"Items", "物品"}, {"Skills", "技能"}, {"Equip", "装备"}, {"Save", "存档"}, {"End", "结束"},
         {"New Game", "新游戏"}, {"Continue", "继续"}, {"Quit", "退出"}, {"Status", "状态"}, {"Row", "队列"},
         {"Order", "顺序"}, {"Wait On", "等待：开"}, {"Wait Off", "等待：关"}, {"Level", "等级"}, {"Normal", "正常"},
         {"Lv", "Lv"}, {"HP", "HP"}, {"SP", "SP"}, {"Defence", "防御力"}, {"Spirit", "精神"}, {"Agility", "敏捷"},
         {"Weapon", "武器"}, {"Shield", "盾"}, {"Armour", "铠甲"}, {"Helmet", "头盔"}, {"Accessory", "饰品"},
         {"Save to which file?", "存入哪个档案？"}, {"Load which file?", "读取哪个档案？"}, {"File", "档案"},
         {"End the game?", "结束游戏吗？"}, {"Yes", "是"}, {"No", "否"}, {"Swordsman", "剑士"}, {"Mage", "法师"},
         {"Archer", "弓手"}, {"Knight", "骑士"}, {"Potion", "药水"}, {"Ether", "魔法水"}, {"Antidote", "解毒药"},
         {"Short Sword", "短剑"}, {"Long Sword", "长剑"}, {"Leather Armour", "皮甲"}, {"Cure", "治疗"},
         {"Fire", "火焰"}, {"Ice", "冰冻"}, {"Thunder", "雷电"}, {"Slime", "史莱姆"}, {"Bat", "蝙蝠"},
         {"Goblin", "哥布林"}, {"Wolf", "狼"}, {"Skeleton", "骷髅"}, {"Dragon", "巨龙"},
         {"Alden: Home at last, Mira.", "奥登：终于到家了，米拉。"}, {"Mira: Let's rest, then see", "米拉：先休息，再去看看"},
         {"what the elder wants.", "长老有什么事。"}, {"A deep, dark well.", "一口又深又黑的井。"},
         {"Climb in/Step back", "爬进去/退后"}, {"Climb in", "爬进去"}, {"Step back", "退后"}, {"Wise.", "明智。"},
         {"You fall into the dark...", "你掉进了黑暗中……"}, {"Welcome to Yarrow, young ones.", "欢迎来到亚罗镇，年轻人。"},
         {"The old cave to the north", "北边的古老洞窟里"}, {"hides a sleeping dragon.", "沉睡着一条巨龙。"},
     }},
};

class TTranslator {
 public:
  // If an English phrase appeared twice in a language's list, emplace would keep the first
  // translation and drop the later one.
  explicit TTranslator(const TDemoLanguage& language) : codePage_(language.codePage) {
    for (const auto& [english, translation] : language.phrases) phrases_.emplace(english, translation);
  }

  // The lookup is exact and case-sensitive, so "Found " matches but "Found a Potion" or "found "
  // do not. On a hit, the UTF-8 translation is encoded, for example "Victoire !" into code page
  // 1252.
  void Translate(std::string& text) const {
    auto found = phrases_.find(text);
    if (found != phrases_.end()) text = platform::EncodeText(codePage_, found->second);
  }

  // Looks only at script lines whose code is one of kShownTextCodes; other lines keep their text
  // unchanged. The four codes are distinct, so each line is translated at most once.
  void TranslateScripts(TStreamable& object) const {
    // The lambda captures this so that each script list ForEachScript passes in is rewritten with
    // this translator's phrases and code page.
    ForEachScript(object, [this](TLcfEventScriptList& script) {
      for (int32_t i = 0; i < script.LineCount(); ++i) {
        TLcfEventScriptLine& line = script.LineAt(i);
        for (const int32_t code : kShownTextCodes) {
          if (line.Code == code) Translate(line.Text);
        }
      }
    });
  }

  // Only names: the other strings of these records include file names.
  template <class TTable>
  void TranslateNames(TTable& table) const {
    // Items are indexed from 0 to Count() - 1, and each Name is rewritten in place through the
    // returned pointer.
    for (int32_t i = 0; i < table.Count(); ++i) Translate(table.ItemAt(i)->Name);
  }

 private:
  // Passed to EncodeText for every replacement, so every translated string in one run shares this
  // code page.
  int codePage_;
  // Keyed by the English UTF-8 text; the values stay UTF-8 and are encoded only when a string
  // matches.
  std::map<std::string, std::string> phrases_;
};

}  // namespace

// Matches the short code or the long name exactly and case-sensitively, so "FR" or "French" give
// null.
const TDemoLanguage* FindDemoLanguage(std::string_view name) {
  for (const TDemoLanguage& language : kLanguages) {
    if (name == language.code || name == language.name) return &language;
  }
  return nullptr;
}

std::string DemoLanguageNames() {
  std::string names;
  // Adds ", " only before the second and later codes, giving "fr, ru, zh"; the long names are not
  // listed.
  for (const TDemoLanguage& language : kLanguages) names += std::string(names.empty() ? "" : ", ") + language.code;
  return names;
}

// Encodes the UTF-8 title into the language's code page, the same way translated game text is
// encoded.
std::string DemoTitle(const TDemoLanguage& language) { return platform::EncodeText(language.codePage, language.title); }

// Overwrites the database and every map file found in dir. The database is loaded, translated and
// saved before the map tree is read.
void TranslateDemoGame(const std::filesystem::path& dir, const TDemoLanguage& language) {
  const TTranslator translator(language);
  auto db = std::make_unique<TLctDataBase>();
  db->LoadFromFile(dir / kDataBaseFileName);
  // Every term string ForEachText hands over goes through the same exact-match lookup.
  ForEachText(db->Terms, [&translator](std::string& text) { translator.Translate(text); });
  translator.TranslateNames(db->Items);
  translator.TranslateNames(db->Skills);
  translator.TranslateNames(db->Monsters);
  translator.TranslateNames(db->Classes);
  translator.TranslateNames(db->BattleSystem.Commands);
  // Heroes are cast to TLcfPlayerItem to reach Title, which relies on every hero entry being of
  // that type.
  for (int32_t i = 0; i < db->Heroes.Count(); ++i) translator.Translate(static_cast<TLcfPlayerItem&>(*db->Heroes.ItemAt(i)).Title);
  // Common events and monster groups both carry scripts, so their messages and choices are
  // translated too.
  translator.TranslateScripts(db->CommonEvents);
  translator.TranslateScripts(db->MonsterGroups);
  // The database is serialised into memory first, and only then written over the file it was read
  // from.
  TMemoryStream stream;
  db->SaveToStream(stream);
  stream.SaveToFile(dir / kDataBaseFileName);

  TLcfMapTree tree;
  tree.LoadFromFile(dir / kMapTreeFileName);
  for (int32_t i = 0; i < tree.Count(); ++i) {
    // The map file's name comes from each tree entry's Index.
    const std::filesystem::path file = dir / MapFileName(tree.ItemAt(i)->Index);
    // Entries without a map file on disk are skipped rather than failing the load.
    if (!std::filesystem::exists(file)) continue;
    TLcfMap map;
    map.LoadFromFile(file);
    translator.TranslateScripts(map);
    // Each map is saved back to the same path it was read from.
    map.SaveToFile(file);
  }
}

}  // namespace demo
