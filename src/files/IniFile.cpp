/*
 * Reads, queries, edits and writes back an ini file held as sections of key and value pairs.
 * Sections and entries are kept in vectors in file order, with maps from case-folded names to
 * their indexes. Lookups therefore ignore letter case, while Text writes names back as they were
 * first written. The constructor loads and parses the file, reads go through Find, and WriteString
 * and Save change and store it.
 */
#include "files/IniFile.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "files/SafeWrite.h"
#include "files/TextToInteger.h"
#include "platform/Display.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace {

// Sections and keys match without regard to letter case: the maps hold folded names.
std::string Folded(std::string_view s) {
  std::string folded(s);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::string_view Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
  platform::TFileContents contents = platform::ReadRegularFile(path_, kMaxIniBytes);
  // A missing file leaves problem_ empty, so it reads as an empty ini without any complaint.
  if (contents.status == platform::TFileOpenStatus::Opened) {
    Parse(std::string(contents.bytes.begin(), contents.bytes.end()));
  } else if (contents.status != platform::TFileOpenStatus::Missing) {
    problem_ = contents.problem;
  }
}

TIniFile::Section& TIniFile::SectionNamed(const std::string& name) {
  // A section named again, in any letter case, maps to the first one's index, so duplicate headers
  // merge and keep the first spelling.
  const auto [it, added] = byName_.try_emplace(Folded(name), sections_.size());
  if (added) sections_.push_back({name, {}, {}});
  return sections_[it->second];
}

void TIniFile::Parse(const std::string& text) {
  sections_.clear();
  byName_.clear();
  Section* current = nullptr;
  const std::string_view all(text);
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view t = Trim(all.substr(start, end - start));
    start = end + 1;
    // Lines are trimmed first, so a ';' after leading blanks still marks a comment, and the '\r'
    // of a CRLF ending is dropped.
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      const size_t close = t.find(']');
      // Example: "[Yarrow]" gives close 7 and substr(1, 6), which is "Yarrow"; a header with no
      // ']' takes everything after '['. current is reassigned from each call, so growth of
      // sections_ never leaves it pointing at a moved section.
      current = &SectionNamed(std::string(Trim(t.substr(1, close == std::string_view::npos ? close : close - 1))));
      continue;
    }
    const size_t eq = t.find('=');
    // Lines before the first header, and lines with no '=', are dropped.
    if (!current || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(t.substr(0, eq));
    // The first one counts.
    if (current->byKey.try_emplace(Folded(key), current->entries.size()).second) {
      current->entries.push_back({std::string(key), std::string(Trim(t.substr(eq + 1)))});
    }
  }
}

const TIniFile::Entry* TIniFile::Find(const std::string& section, const std::string& key) const {
  const auto s = byName_.find(Folded(section));
  if (s == byName_.end()) return nullptr;
  const Section& found = sections_[s->second];
  const auto e = found.byKey.find(Folded(key));
  return e == found.byKey.end() ? nullptr : &found.entries[e->second];
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const {
  const Entry* e = Find(section, key);
  return e ? e->value : fallback;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
  const Entry* e = Find(section, key);
  if (!e) return fallback;
  return TextToInteger(e->value).value_or(fallback);
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Section& s = SectionNamed(section);
  const auto [it, added] = s.byKey.try_emplace(Folded(key), s.entries.size());
  // An existing key keeps its first spelling; only its value changes.
  if (added) s.entries.push_back({key, value});
  else s.entries[it->second].value = value;
}

std::string TIniFile::Text() const {
  std::string out;
  for (const auto& s : sections_) {
    // Every line ends with CRLF, and a section with no entries still writes its header.
    out += "[" + s.name + "]\r\n";
    for (const auto& e : s.entries) out += e.key + "=" + e.value + "\r\n";
  }
  return out;
}

std::optional<std::string> TIniFile::Save() const {
  if (path_.empty()) return "no file to write to";
  const std::string text = Text();
  try {
    WriteFileBytes(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const EGameError& e) {
    return e.what();
  }
  return std::nullopt;
}

TIniFile ReadIniFile(const std::string& path) {
  TIniFile ini(path);
  if (!ini.Problem().empty()) platform::ReportToStderr("yarrow", ini.Problem() + "; it is read as empty");
  return ini;
}
