#pragma once
// The two pictures built into the player: the 52 extra glyphs "EXFONT" and the start-up
// logo "LOGO1". They are drawn here and embedded by "yarrow-tool make-resources" as
// src/graphics/BuiltinResources.cpp.

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// 156 x 48 8-bit palette Windows bitmap: glyphs "$A".."$M", "$N".."$Z", "$a".."$m",
// "$n".."$z" in four rows of thirteen 12 x 12 cells, white on black.
std::vector<uint8_t> ExtraFontBitmap();
// 320 x 240 XYZ picture.
std::vector<uint8_t> StartupLogoXyz();
// The C++ source that embeds both and registers them.
std::string BuiltinResourcesSource();

}  // namespace demo
