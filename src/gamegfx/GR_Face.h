#pragma once
// Faces: 48 x 48 cells of a picture in "FaceSet", four to a row, sixteen in all. The
// message window, the menus, the save screen and the name screen all take their faces
// through here.

#include <cstdint>
#include <string>

class TAssetFinder;
class TVesperSheet;

inline constexpr int32_t kFaceSize = 48;
inline constexpr int32_t kFaceCellCount = 16;

// Sizes `sheet` to one face and loads cell `index` of the face picture `file` into it.
// An index outside the sixteen cells takes the nearest. `raise`: a picture that does
// not load ends the game (true) or leaves the face empty (false).
void LoadFaceCell(TVesperSheet& sheet, TAssetFinder& assets, const std::string& file, int32_t index, bool raise);
