#pragma once
// A chunk file as JSON, for people reading a game's files: the magic, then each chunk
// with its id, length and either its nested chunks or its value. Text is converted
// from code page 932 to UTF-8; bytes are written in hexadecimal.

#include <string>
#include <string_view>

#include "files/ChunkTree.h"

std::string ChunkFileToJson(const TChunkFile& file);

// Appends game text (code page 932) as a quoted, escaped JSON string in UTF-8.
void AppendJsonString(std::string& out, std::string_view cp932);
