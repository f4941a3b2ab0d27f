// JSON trees from hostile text packed into project files: a tree is packed or refused
// with an error, and what was packed dumps and packs again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "files/LD_Pack.h"
#include "files/LD_ProjectFile.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> packed;
  try {
    packed = ProjectFileFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EGameError&) {
    return 0;
  }
  if (ProjectFileFromJson(ProjectFileToJson(packed)) != packed) std::abort();
  return 0;
}
