#pragma once
// A small ini file: sections and keys compared without regard to letter case, values
// kept as written. Reading a missing or unreadable file gives an empty ini; Save writes
// it back. Lookups go through maps, so reading is one pass however many sections a
// file has.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// No ini of the player's is anywhere near this; a larger file is refused unread.
inline constexpr uint64_t kMaxIniBytes = 1 << 20;

class TIniFile {
 public:
  TIniFile() = default;
  // Loads the file when it is a regular file of at most kMaxIniBytes. Anything else
  // at that name leaves the ini empty, and Problem says why in one line.
  explicit TIniFile(std::string path);

  void Parse(const std::string& text);
  bool HasKey(const std::string& section, const std::string& key) const { return Find(section, key) != nullptr; }
  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The value as an integer by the player's text-to-integer rule; the fallback when the
  // key is missing or not a number.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  std::string Text() const;
  // Writes to the path given at construction by a safe replace; the reason in one line
  // when that fails (nothing but a regular file at the path is ever replaced).
  std::optional<std::string> Save() const;
  const std::string& Path() const { return path_; }
  // Why a file that is there could not be read; empty when it was read or is missing.
  const std::string& Problem() const { return problem_; }

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> byKey;  // folded key -> index in entries
  };
  const Entry* Find(const std::string& section, const std::string& key) const;
  Section& SectionNamed(const std::string& name);

  std::string path_;
  std::string problem_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> byName_;  // folded name -> index in sections_
};

// The ini at `path` for the player's use: a file there that cannot be read (a pipe, a
// device, a folder, one too large) is named in one line on standard error and read as
// empty, as a missing one is.
TIniFile ReadIniFile(const std::string& path);
