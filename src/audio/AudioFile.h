#pragma once
// Reading sound files. Only regular files count: a folder that happens to carry a
// sound's name is as absent as a missing file.

#include <cstdint>
#include <string>
#include <vector>

// The whole file; throws EGameError ("Cannot open file ...") when it cannot be read.
std::vector<uint8_t> ReadAudioFile(const std::string& path);
// Up to `count` bytes from the file's start; empty when it cannot be read.
std::vector<uint8_t> ReadAudioFileHead(const std::string& path, size_t count);
