// On the web page, archives are unpacked by the page itself before the player starts
// (a zip given to the page lands in the player's files as a folder), so the player has
// no archive library there: asking it to read or write one is a plain error.
#include "platform/ArchiveReader.h"

namespace platform {

namespace {

[[noreturn]] void NoArchives() {
  throw EArchiveError("archives are opened by the page: give it the zip, or the game's folder");
}

}  // namespace

std::unique_ptr<ArchiveReader> OpenArchiveFile(const std::string&) { NoArchives(); }

std::unique_ptr<ArchiveReader> OpenArchiveMemory(std::span<const uint8_t>) { NoArchives(); }

void WriteArchive(const std::string&, std::span<const ArchiveMember>, ArchiveFormat, bool) { NoArchives(); }

}  // namespace platform
