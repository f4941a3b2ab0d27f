#include "tools/demo_game.h"

#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "tools/demo_assets.h"
#include "tools/demo_canvas.h"

namespace {

// The one picture the events show: a moon for the sage's sky show.
void WriteMoonPicture(const std::filesystem::path& dir) {
  demo::Canvas moon(96, 96);
  moon.Ball(48, 48, 40, 40, demo::Ramp::Gold, 1, 6);
  moon.Disc(34, 40, 6, demo::Shade(demo::Ramp::Gold, 2));
  moon.Disc(58, 62, 9, demo::Shade(demo::Ramp::Gold, 2));
  demo::WritePicture(dir / "Picture", "Moon", moon);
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
}
