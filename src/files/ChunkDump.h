#pragma once
// A chunk file as JSON, for people reading a game's files: the magic, then each chunk
// with its id, length and either its nested chunks or its value. Text is converted
// from the game's code page to UTF-8; bytes are written in hexadecimal.

#include <string>
#include <string_view>

#include "files/ChunkTree.h"

std::string ChunkFileToJson(const TChunkFile& file);

// Appends game text (the game's code page) as a quoted, escaped JSON string in UTF-8.
void AppendJsonString(std::string& out, std::string_view text);
