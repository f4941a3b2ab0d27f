/*
 * Reads sound files only when std::filesystem::is_regular_file accepts the path, so folders and
 * missing paths are turned away before any open.
 */
#include "audio/AudioFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "files/LcfStream.h"
#include "platform/Error.h"

namespace {

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<uint8_t> ReadAudioFile(const std::string& path) {
  if (!IsRegularFile(path)) throw EGameError("Cannot open file \"" + path + "\".");
  return ReadFileBytes(path);
}

std::vector<uint8_t> ReadAudioFileHead(const std::string& path, size_t count) {
  if (!IsRegularFile(path)) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(count);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(count));
  // A file shorter than count gives only what was read: asking a 2-byte file for 4 gives 2.
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}
