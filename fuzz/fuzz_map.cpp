// Map files from hostile bytes: whatever loads has layers of exactly width x height,
// answers every tile, page and script question inside its buffers, and writes back
// the same way twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "files/LD_Map.h"

namespace {

// Rewriting a map of the largest sizes costs far more than it finds.
constexpr int64_t kMaxRewrittenTiles = int64_t{1} << 20;

std::vector<uint8_t> Write(TLcfMap& map) {
  TMemoryStream out;
  map.WriteFile(out);
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

void CheckLayer(const TLcfMapLayer& layer, const TLcfMap& map) {
  if (layer.Width() != map.Width || layer.Height() != map.Height) std::abort();
  if (static_cast<int64_t>(layer.Tiles().size()) != int64_t{map.Width} * map.Height) std::abort();
  for (const int32_t x : {-1, 0, map.Width - 1, map.Width}) {
    for (const int32_t y : {-1, 0, map.Height - 1, map.Height}) layer.TileAt(x, y);
  }
}

void AskEveryScript(const TLcfMap& map) {
  for (const auto& item : map.Events.Items()) {
    const auto& event = static_cast<const TLcfEventItem&>(*item);
    for (const auto& page : event.Pages.Items()) {
      const auto& script = static_cast<const TLcfEventPageItem&>(*page).Script;
      for (const auto& line : script.Lines()) {
        if (line.Indent < 0) std::abort();
        line.Param(line.ParamCount());
        line.Param(0);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLcfMap map;
  try {
    TMemoryStream in(std::span<const uint8_t>(data, size));
    map.ReadFile(in);
  } catch (const EGameError&) {
    return 0;
  }
  CheckLayer(map.LowerLayer, map);
  CheckLayer(map.UpperLayer, map);
  AskEveryScript(map);
  if (int64_t{map.Width} * map.Height > kMaxRewrittenTiles) return 0;
  const std::vector<uint8_t> first = Write(map);
  TLcfMap again;
  TMemoryStream in(first);
  again.ReadFile(in);
  if (Write(again) != first) std::abort();
  return 0;
}
