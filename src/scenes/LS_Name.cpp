#include "scenes/LS_Name.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_Face.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/CodePage.h"
#include "platform/Glyphs.h"
#include "platform/TextCodec.h"
#include "state/LcfgSystem.h"

namespace {

constexpr int32_t kCellHeight = 16, kCellWidth = 12, kCommandCellWidth = 36;
constexpr int32_t kNameLeft = 48, kNamePlaceWidth = 16;

using Row = const char* [TNameGrid::kColumns];
// Null marks a place with no cell: the right halves of the wide command cells.
constexpr Row kGrid[TNameGrid::kPages][TNameGrid::kRows] = {
    {
        {"A", "B", "C", "D", "E", "a", "b", "c", "d", "e"},
        {"F", "G", "H", "I", "J", "f", "g", "h", "i", "j"},
        {"K", "L", "M", "N", "O", "k", "l", "m", "n", "o"},
        {"P", "Q", "R", "S", "T", "p", "q", "r", "s", "t"},
        {"U", "V", "W", "X", "Y", "u", "v", "w", "x", "y"},
        {"Z", " ", " ", " ", " ", "z", " ", " ", " ", " "},
        {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
        {" ", " ", " ", " ", " ", " ", " ", " ", " ", " "},
        {" ", " ", " ", " ", " ", " ", "<Symbol>", nullptr, "<Done>", nullptr},
    },
    {
        {"!", "?", ",", ".", "/", "$F", "$G", "$H", "$I", "$J"},
        {":", ";", "(", ")", "@", "$K", "$L", "$M", "$N", " "},
        {"[", "]", "{", "}", "*", "$O", "$P", "$Q", "$R", "$S"},
        {"+", "-", "^", "%", "#", "$T", "$U", "$V", "$W", "$X"},
        {"`", "~", "\"", "'", "=", "$Y", "$Z", " ", " ", " "},
        {"&", "|", "_", "\\", " ", "$C", "$o", "$a", "$b", "$c"},
        {"$s", "$t", "$u", "$v", " ", "$D", "$E", "$p", "$q", "$r"},
        {"$w", "$x", "$y", "$z", " ", " ", " ", " ", " ", " "},
        {" ", " ", " ", " ", " ", " ", "<Letter>", nullptr, "<Done>", nullptr},
    },
};

int32_t CellX(int32_t column) { return 24 * column + (column <= 4 ? 8 : 14); }

// The byte lengths of the characters of a name: two for a "$" glyph code or a two-byte
// character of the code page, one otherwise.
std::vector<size_t> CharacterLengths(const std::string& name) {
  std::vector<size_t> lengths;
  for (size_t i = 0; i < name.size();) {
    const auto byte = static_cast<uint8_t>(name[i]);
    const size_t length = (byte == '$' || platform::IsLeadByte(byte)) && i + 1 < name.size() ? 2 : 1;
    lengths.push_back(length);
    i += length;
  }
  return lengths;
}

}  // namespace

namespace {

// Letters of the scripts one-byte code pages write: Latin with accents, Greek, Cyrillic.
bool IsLetterBeyondAscii(char32_t c) {
  const bool latin = c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
  const bool greek = c >= 0x386 && c <= 0x3FF && c != 0x387;
  const bool cyrillic = c >= 0x400 && c <= 0x4FF;
  return latin || greek || cyrillic;
}

// The letter page of a one-byte code page: its letters beyond ASCII, upper half of the
// code page first (where each code page keeps its alphabet), as many as the rows above
// the commands hold; empty for double-byte code pages and those without such letters.
const std::vector<std::string>& LetterPage(int codePage) {
  static std::map<int, std::vector<std::string>> pages;
  auto found = pages.find(codePage);
  if (found != pages.end()) return found->second;
  std::vector<std::string>& letters = pages[codePage];
  if (platform::IsDoubleByteCodePage(codePage)) return letters;
  constexpr size_t kMostLetters = static_cast<size_t>(TNameGrid::kCommandRow * TNameGrid::kColumns);
  for (const int first : {0xC0, 0x80}) {
    for (int byte = first; byte < first + 0x40 && letters.size() < kMostLetters; ++byte) {
      const std::optional<char32_t> c = platform::DecodeCharacter(codePage, static_cast<uint16_t>(byte));
      if (c && IsLetterBeyondAscii(*c)) letters.emplace_back(1, static_cast<char>(byte));
    }
  }
  return letters;
}

}  // namespace

int32_t TNameGrid::PageCount() { return LetterPage(platform::GameCodePage()).empty() ? kPages : kPages + 1; }

const char* TNameGrid::Cell(int32_t page, int32_t row, int32_t column) {
  if (page < 0 || page >= PageCount() || row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
  if (page < kPages) return kGrid[page][row][column];
  if (row == kCommandRow) return kGrid[1][row][column];  // the same commands as the symbols
  const std::vector<std::string>& letters = LetterPage(platform::GameCodePage());
  const size_t index = static_cast<size_t>(row * kColumns + column);
  return index < letters.size() ? letters[index].c_str() : " ";
}

// ---- windows ------------------------------------------------------------------------

void TLcfNameViewWindow::Refresh() {
  TLcfWindow::Refresh();
  DrawText(kNameLeft, 8, true, 0, Name);
  const int32_t x = kNameLeft + kNamePlaceWidth * static_cast<int32_t>(Name.size() / 2);
  SystemGraphic().DrawCursor(image_, TRect::FromSize(x - 2, 8, kCellWidth + 4, kCellHeight), 1);
}

TRect TLcfNameInputWindow::ItemRect(int32_t index) const {
  const int32_t row = index / TNameGrid::kColumns, column = index % TNameGrid::kColumns;
  const int32_t x = CellX(column), y = kCellHeight * row + 8;
  const int32_t width = TNameGrid::IsCommand(TNameGrid::Cell(page_, row, column)) ? kCommandCellWidth : kCellWidth;
  return TRect::FromSize(x, y, width, kCellHeight);
}

void TLcfNameInputWindow::Refresh() {
  image_.CopyFrom(0, 0, frame_.Bounds(), frame_);
  contents_.FillRect(contents_.Bounds(), 0);
  for (int32_t row = 0; row < TNameGrid::kRows; ++row) {
    for (int32_t column = 0; column < TNameGrid::kColumns; ++column) {
      if (const char* cell = TNameGrid::Cell(page_, row, column)) DrawText(CellX(column), kCellHeight * row + 8, true, 0, cell);
    }
  }
  ComposeItem(cursor_, true);
}

void TLcfNameInputWindow::ShowPage(int32_t page) {
  page_ = page >= 0 && page < TNameGrid::PageCount() ? page : 0;  // a page outside the grid is the first
  // Wide settings so that the base window never scrolls the grid.
  columns = 1;
  customCursor = true;
  visibleRows = itemCount = TNameGrid::kRows * TNameGrid::kColumns;
  Refresh();
}

void TLcfNameInputWindow::MoveTo(int32_t row, int32_t column) {
  ComposeItem(cursor_, false);
  cursor_ = row * TNameGrid::kColumns + column;
  ComposeItem(cursor_, true);
}

// Rows and columns wrap round; a move onto no cell goes on sideways in the direction
// held, and failing that lands one column left, where a wide cell begins.
void TLcfNameInputWindow::CustomCursor() {
  int32_t row = Row(), column = Column();
  const bool right = Input().IsRepeated(TGameButton::Right), left = Input().IsRepeated(TGameButton::Left);
  if (Input().IsRepeated(TGameButton::Down)) row = (row + 1) % TNameGrid::kRows;
  if (Input().IsRepeated(TGameButton::Up)) row = (row + TNameGrid::kRows - 1) % TNameGrid::kRows;
  if (right) column = (column + 1) % TNameGrid::kColumns;
  if (left) column = (column + TNameGrid::kColumns - 1) % TNameGrid::kColumns;
  if (!TNameGrid::Cell(page_, row, column)) {
    if (Input().IsHeld(TGameButton::Right)) column = (column + 1) % TNameGrid::kColumns;
    else if (Input().IsHeld(TGameButton::Left)) column = (column + TNameGrid::kColumns - 1) % TNameGrid::kColumns;
    if (!TNameGrid::Cell(page_, row, column)) column = (column + TNameGrid::kColumns - 1) % TNameGrid::kColumns;
  }
  cursor_ = row * TNameGrid::kColumns + column;
}

// ---- scene --------------------------------------------------------------------------

TLcfNameScene::TLcfNameScene(TGameContext& context, const TNameLinks& links)
    : TLcfScene(context),
      links_(links),
      windowServices_(context.system, links.dataBase),
      faceWindow_(WindowContextOf(context, windowServices_)),
      nameView_(WindowContextOf(context, windowServices_)),
      grid_(WindowContextOf(context, windowServices_)) {
  face_.transparent = true;
}

void TLcfNameScene::Reset() {
  Entered = false;
  faceWindow_.Close();
  nameView_.Close();
  grid_.Close();
  face_.FreePixels();
}

void TLcfNameScene::LoadFace(const TNameHero& hero) {
  face_.FreePixels();
  if (hero.faceFile.empty() || !links_.loadPictures) return;
  // A face that does not load leaves its place empty; the name can still be typed.
  LoadFaceCell(face_, links_.assets, hero.faceFile, hero.faceIndex, false);
}

void TLcfNameScene::Enter() {
  Entered = true;
  const TNameHero hero = links_.hero(HeroId);
  LoadFace(hero);
  context_.draw.Screen().Clear();
  faceWindow_.SetupAndRefresh(32, 8, 64, 64, false);
  nameView_.Setup(96, 40, 192, 32, false);
  nameView_.Name = ShowCurrentName ? hero.name.substr(0, TLcfNameViewWindow::kMaxBytes) : std::string();
  nameView_.Refresh();
  grid_.Setup(32, 72, 256, 160, false);
  grid_.ShowPage(Page);
  grid_.MoveTo(0, 0);
  grid_.SetCursorActive(true);
  FadeIn(kScreenFadeStep);
}

void TLcfNameScene::Update() {
  if (!Entered) Enter();
  grid_.Update();
  if (context_.input.IsTriggered(TGameButton::Decision)) {
    Decide();
  } else if (context_.input.IsTriggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    TakeBackLastCharacter();
  }
}

void TLcfNameScene::Decide() {
  const int32_t row = grid_.Row(), column = grid_.Column();
  std::string& name = nameView_.Name;
  if (row == TNameGrid::kCommandRow && column == TNameGrid::kDoneColumn) {
    windowServices_.PlaySound(TSystemSound::Decision);
    if (name.empty()) {
      name = links_.hero(HeroId).name.substr(0, TLcfNameViewWindow::kMaxBytes);
      nameView_.Refresh();
    } else {
      Leave();
    }
  } else if (row == TNameGrid::kCommandRow && column == TNameGrid::kPageSwitchColumn) {
    windowServices_.PlaySound(TSystemSound::Decision);
    Page = (grid_.Page() + 1) % TNameGrid::PageCount();
    grid_.ShowPage(Page);
    grid_.MoveTo(0, 0);
  } else if (name.size() > TLcfNameViewWindow::kMaxBytes - 2) {
    windowServices_.PlaySound(TSystemSound::Buzzer);
  } else if (const char* cell = grid_.CurrentCell()) {
    windowServices_.PlaySound(TSystemSound::Decision);
    name += cell;
    nameView_.Refresh();
    if (name.size() == TLcfNameViewWindow::kMaxBytes) grid_.MoveTo(TNameGrid::kCommandRow, TNameGrid::kDoneColumn);
  }
}

// Two bytes go: one two-byte character, or two one-byte ones; never half of a two-byte
// character, whose other half would show as a stray glyph.
void TLcfNameScene::TakeBackLastCharacter() {
  std::string& name = nameView_.Name;
  if (name.size() <= 1) return;
  const std::vector<size_t> lengths = CharacterLengths(name);
  size_t cut = lengths.back();
  if (cut == 1 && lengths.size() >= 2 && lengths[lengths.size() - 2] == 1) cut = 2;
  name.resize(name.size() - cut);
  nameView_.Refresh();
}

void TLcfNameScene::Leave() {
  links_.rename(HeroId, nameView_.Name);
  FadeOut(kScreenFadeStep);
  context_.draw.Screen().Clear();
  Reset();
  context_.system.SceneIndex = kSceneField;
}

void TLcfNameScene::Draw() {
  if (!Entered) return;
  FillBackground(context_);
  faceWindow_.Draw();
  nameView_.Draw();
  grid_.Draw();
  if (face_.Width() > 0) context_.draw.Screen().Blit(40, 16, face_.Bounds(), face_);
}
