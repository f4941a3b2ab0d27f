#pragma once
// Writing files so that a crash or a planted link never costs what was there: new
// bytes go to a fresh file of their own beside the target, reach the disk, and only
// then take the target's name.

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Waits until the file's contents are on the disk; false when that fails.
bool SyncFile(const std::string& path);
// The same for a folder's entries (a rename inside it); false when that fails.
bool SyncFolder(const std::string& path);

enum class TReplaceResult { Replaced, CannotCreate, CannotWrite, NotRegular };

struct TReplaceOutcome {
  TReplaceResult result = TReplaceResult::Replaced;
  std::string reason;  // the system's word for a failure (a full disk, no permission)
  bool Replaced() const { return result == TReplaceResult::Replaced; }
};

// Writes `bytes` to a new file named `path` + ".XXXXXX" + `temporarySuffix` (created
// exclusively, so never through a link or over another writer's file), syncs it and
// renames it over `path`. A link at `path` is replaced, not followed. On failure the
// new file is removed and `path` is untouched.
TReplaceOutcome ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, const std::string& temporarySuffix);

// The same, for a file the user named: anything at `path` but a regular file (a link,
// a device, a pipe, a folder) is left alone and the result is NotRegular.
TReplaceOutcome ReplaceRegularFile(const std::string& path, std::span<const uint8_t> bytes,
                                   const std::string& temporarySuffix);

// One line for a failed replace: which file, and why.
std::string ReplaceFailureText(const std::string& path, const TReplaceOutcome& outcome);

// Whether `path` is a regular file (after following links); false for folders,
// pipes, devices and sockets, whose opening could block or read for ever.
bool IsRegularFile(const std::string& path);

// Whether files may be made in the folder: the system allows it (a read-only mount does
// not) and its owner-write bit is on (so a folder made read-only counts as such even for
// a user whom the system would let write anyway).
bool IsWritableFolder(const std::string& path);

}  // namespace platform
