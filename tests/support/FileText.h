#pragma once
// Small file helpers of the tool tests: a path quoted for a shell command line, and a
// file's bytes read or written whole as a string.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ShellQuoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}
