// Loading sheets from files and built-in resources. Kept apart from the drawing code so
// that a program that only draws does not pull in the picture decoders.

#include <exception>

#include "graphics/ImageLoader.h"
#include "graphics/Resources.h"
#include "graphics/VesperSheet.h"
#include "platform/Error.h"

namespace {

// A picture that fails to load leaves the sheet cleared: drawn transparent it shows
// nothing, drawn opaque it shows black.
template <class Load>
void LoadCleared(TVesperSheet& sheet, bool raise, Load&& load) {
  sheet.Clear();
  try {
    load();
  } catch (const std::exception&) {
    sheet.Clear();
    if (raise) throw;
  }
}

void LoadFromResource(TVesperSheet& sheet, const std::string& name, bool raise) {
  LoadCleared(sheet, raise, [&] {
    const auto bytes = FindResource(name);
    if (bytes.empty()) throw EGameError("Resource not found: " + name);
    sheet.LoadFromImage(DecodePicture(bytes), 0, 0);
  });
}

}  // namespace

void TVesperSheet::LoadFromFile(const std::string& path, int32_t x, int32_t y, bool raise) {
  LoadCleared(*this, raise, [&] {
    if (!path.empty()) LoadFromImage(LoadPictureFile(path), x, y);
  });
}

// The decoder goes by the first bytes, so a bitmap resource and an XYZ resource take the
// same path; the two names stay for the callers' sake.
void TVesperSheet::LoadFromBitmapResource(const std::string& name, bool raise) { LoadFromResource(*this, name, raise); }

void TVesperSheet::LoadFromXyzResource(const std::string& name, bool raise) { LoadFromResource(*this, name, raise); }
