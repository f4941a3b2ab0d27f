/*
 * Writes a whole file through platform::ReplaceRegularFile with a ".tmp" temporary, turning any
 * failed replacement into one EGameError.
 */
#include "files/SafeWrite.h"

#include "platform/Error.h"
#include "platform/FileSync.h"

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const platform::TReplaceOutcome outcome = platform::ReplaceRegularFile(path.string(), bytes, ".tmp");
  if (!outcome.Replaced()) throw EGameError(platform::ReplaceFailureText(path.string(), outcome));
}
