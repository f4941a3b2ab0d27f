// yarrow-tool image IN OUT.png: loads a picture into a sheet exactly as the player does
// and writes what the sheet then holds as an 8-bit palette PNG with all 256 entries.
#include <algorithm>
#include <cstdio>

#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "graphics/VesperSheet.h"
#include "tools/Commands.h"

namespace {

constexpr char kImageUsage[] = "IN OUT.png";

TVesperImage SheetPicture(const TVesperSheet& sheet) {
  TVesperImage image;
  image.Resize(sheet.Width(), sheet.Height(), TVesperPixelFormat::Indexed8);
  for (int32_t y = 0; y < sheet.Height(); ++y) std::copy_n(sheet.Row(y), sheet.Width(), image.Row(y));
  image.palette = sheet.Palette();
  return image;
}

}  // namespace

int RunImage(const ToolArgs& args) {
  if (args.size() != 2 || args[0].empty()) return ToolUsageError("image", kImageUsage);
  TVesperSheet sheet;
  sheet.sizeFromImage = true;
  sheet.LoadFromFile(args[0], /*raise=*/true);
  SavePictureFile(args[1], TVesperPng::Encode(SheetPicture(sheet)));
  std::printf("%d %d\n", sheet.Width(), sheet.Height());
  return 0;
}
