#pragma once
// A chunk file as JSON, for people reading a game's files: the magic, then each chunk
// with its id, length and either its nested chunks or its value. Text is converted
// from code page 932 to UTF-8; bytes are written in hexadecimal.

#include <string>

#include "files/ChunkTree.h"

std::string ChunkFileToJson(const TChunkFile& file);
