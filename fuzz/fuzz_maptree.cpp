// Map tree files from hostile bytes: whatever loads must write back the same way
// twice, and every parent walk must end, whatever loops the parents form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "files/LD_MapTree.h"

namespace {

std::vector<uint8_t> Write(TLcfMapTree& tree) {
  TMemoryStream out;
  tree.WriteFile(out);
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

void WalkEveryLineage(const TLcfMapTree& tree) {
  for (const auto& item : tree.Items()) {
    tree.InheritedSetting(item->Index, &TLcfMapTreeItem::MusicKind);
    const auto& entry = static_cast<const TLcfMapTreeItem&>(*item);
    tree.AreasAt(entry.ParentId, entry.AreaRect[0], entry.AreaRect[1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLcfMapTree tree;
  try {
    TMemoryStream in(std::span<const uint8_t>(data, size));
    tree.ReadFile(in);
  } catch (const EGameError&) {
    return 0;
  }
  WalkEveryLineage(tree);
  const std::vector<uint8_t> first = Write(tree);
  TLcfMapTree again;
  TMemoryStream in(first);
  again.ReadFile(in);
  if (Write(again) != first) std::abort();
  return 0;
}
