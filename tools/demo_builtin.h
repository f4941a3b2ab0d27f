#pragma once
// The pictures built into the player: the 52 extra glyphs "EXFONT", the start-up logo
// "LOGO1" and the window skin "SYSTEM" of the player's own screens (the game list). They are drawn here and embedded by "yarrow-tool make-resources" as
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
// 160 x 80 XYZ picture: the demo game's window skin.
std::vector<uint8_t> BuiltinSystemGraphicXyz();
// The C++ source that embeds them and registers them.
std::string BuiltinResourcesSource();

}  // namespace demo
