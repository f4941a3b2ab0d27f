#pragma once
// Reads the members of an archive (zip, 7z, rar, lzh, tar and whatever else the archive
// library knows) one after another: each member's header, then its bytes. Only reads:
// what may be unpacked where is decided above this layer (assets/GameArchive.h), as an
// archive is hostile input.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/Error.h"

namespace platform {

// A damaged or unreadable archive; the message names the archive's fault.
class EArchiveError : public EGameError {
 public:
  using EGameError::EGameError;
};

enum class ArchiveEntryKind { File, Folder, SymbolicLink, HardLink, Other };

struct ArchiveEntry {
  // The name's bytes as the archive stores them: UTF-8 where the archive says so (or
  // stores names in UTF-16), else the code page of the machine it was made on.
  std::string rawName;
  ArchiveEntryKind kind = ArchiveEntryKind::Other;
  // The size the header gives, when it gives one; the data may say otherwise.
  std::optional<int64_t> declaredSize;
};

class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  // The next member's header, or nothing after the last one. Throws EArchiveError.
  virtual std::optional<ArchiveEntry> Next() = 0;
  // Up to buffer.size() bytes of the current member's data; 0 at its end. Throws
  // EArchiveError for data that is cut short or does not match its checksum.
  virtual size_t Read(std::span<uint8_t> buffer) = 0;
};

// Throws EArchiveError when the file is no archive the library reads.
std::unique_ptr<ArchiveReader> OpenArchiveFile(const std::string& path);
// An archive held in memory (the bytes must outlive the reader).
std::unique_ptr<ArchiveReader> OpenArchiveMemory(std::span<const uint8_t> bytes);

// Writes an archive; for tests and tools that make archives. Each member is stored under
// exactly the given name bytes; utf8Names sets the zip flag that says the names are
// UTF-8 (7z always stores names as UTF-16, from UTF-8 given here).
enum class ArchiveFormat { Zip, SevenZip, Tar };
struct ArchiveMember {
  std::string rawName;
  std::string data;
  ArchiveEntryKind kind = ArchiveEntryKind::File;
  std::string linkTarget;  // for links
};
void WriteArchive(const std::string& path, std::span<const ArchiveMember> members, ArchiveFormat format,
                  bool utf8Names = false);
inline void WriteZipArchive(const std::string& path, std::span<const ArchiveMember> members, bool utf8Names) {
  WriteArchive(path, members, ArchiveFormat::Zip, utf8Names);
}

}  // namespace platform
