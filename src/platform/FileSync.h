#pragma once
// Pushing a written file to the disk, so that a file renamed into place after a crash
// is whole and not an empty name.

#include <string>

namespace platform {

// Waits until the file's contents are on the disk; false when that fails.
bool SyncFile(const std::string& path);
// The same for a folder's entries (a rename inside it); false when that fails.
bool SyncFolder(const std::string& path);

}  // namespace platform
