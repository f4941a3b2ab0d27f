// make-resources: writes BuiltinResources.cpp, the player's built-in pictures as byte
// arrays, into a folder (src/graphics in the source tree).
#include <filesystem>

#include "tools/Commands.h"
#include "tools/demo_assets.h"
#include "tools/demo_builtin.h"

int RunMakeResources(const ToolArgs& args) {
  if (args.size() != 1) return ToolUsageError("make-resources", "DIR");
  const std::string source = demo::BuiltinResourcesSource();
  demo::WriteAssetFile(std::filesystem::path(args[0]) / "BuiltinResources.cpp",
                       {reinterpret_cast<const uint8_t*>(source.data()), source.size()});
  return 0;
}
