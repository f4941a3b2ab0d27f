#include "tools/demo_game.h"

#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "tools/demo_assets.h"
#include "tools/demo_canvas.h"

namespace {

// The pictures the events show: a moon for the sage's sky show and the sky terrace, and
// the title card of the game's start.
void WriteMoonPicture(const std::filesystem::path& dir) {
  demo::Canvas moon(96, 96);
  moon.Ball(48, 48, 40, 40, demo::Ramp::Gold, 1, 6);
  moon.Disc(34, 40, 6, demo::Shade(demo::Ramp::Gold, 2));
  moon.Disc(58, 62, 9, demo::Shade(demo::Ramp::Gold, 2));
  demo::WritePicture(dir / "Picture", "Moon", moon);
}

void WriteTitleCard(const std::filesystem::path& dir) {
  demo::Canvas card(208, 64);
  card.Gradient({0, 0, 208, 64}, demo::Ramp::Night, 1, 4);
  card.Box({0, 0, 208, 64}, demo::Shade(demo::Ramp::Gold, 5));
  card.Box({2, 2, 204, 60}, demo::Shade(demo::Ramp::Gold, 3));
  demo::TitleLetters(card, 104, 8, "Yarrow", demo::Ramp::Gold, 4);
  demo::Letters(card, 104 - demo::LettersWidth("Home at last") / 2, 46, "Home at last", demo::kWhite);
  demo::WritePicture(dir / "Picture", "Title Card", card);
}

}  // namespace

void WriteDemoGame(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // Written as the tools save, minus the editor's save counter, so two runs match.
  auto db = std::make_unique<TLctDataBase>();
  demo::game::BuildDataBase(*db);
  TMemoryStream dbStream;
  db->SaveToStream(dbStream);
  dbStream.SaveToFile(dir / kDataBaseFileName);
  TLcfMapTree tree;
  demo::game::BuildMapTree(tree);
  tree.SaveToFile(dir / kMapTreeFileName);
  demo::game::WriteMaps(dir);
  WriteMoonPicture(dir);
  WriteTitleCard(dir);
}
