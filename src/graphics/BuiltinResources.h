#pragma once
// The pictures built into the player: the 52 extra glyphs "EXFONT", the start-up logo
// "LOGO1" and the window skin "SYSTEM" of the player's own screens. Their bytes live in
// BuiltinResources.cpp, which "yarrow-tool make-resources src/graphics" writes.

// Registers them with RegisterResource (graphics/Resources.h). Call once at start-up,
// before the system graphic or the title scene looks them up.
void RegisterBuiltinResources();
