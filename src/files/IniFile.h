#pragma once
// A small ini file: sections and keys compared without regard to letter case, values
// kept as written. Reading a missing file gives an empty ini; Save writes it back.

#include <cstdint>
#include <string>
#include <vector>

class TIniFile {
 public:
  TIniFile() = default;
  explicit TIniFile(std::string path);  // loads the file when it exists

  void Parse(const std::string& text);
  bool HasKey(const std::string& section, const std::string& key) const { return Find(section, key) != nullptr; }
  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The value as an integer by the player's text-to-integer rule; the fallback when the
  // key is missing or not a number.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  std::string Text() const;
  // Writes to the path given at construction; returns false when that fails.
  bool Save() const;
  const std::string& Path() const { return path_; }

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Entry* Find(const std::string& section, const std::string& key) const;

  std::string path_;
  std::vector<Section> sections_;
};
