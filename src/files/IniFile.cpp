#include "files/IniFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "files/TextToInteger.h"

namespace {

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  Parse(text.str());
}

void TIniFile::Parse(const std::string& text) {
  sections_.clear();
  std::istringstream lines(text);
  std::string line;
  Section* current = nullptr;
  while (std::getline(lines, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      size_t close = t.find(']');
      std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return SameText(s.name, name); });
      if (it == sections_.end()) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      } else {
        current = &*it;
      }
      continue;
    }
    size_t eq = t.find('=');
    if (!current || eq == std::string::npos) continue;
    std::string key = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    auto it = std::find_if(current->entries.begin(), current->entries.end(),
                           [&](const Entry& e) { return SameText(e.key, key); });
    if (it == current->entries.end()) current->entries.push_back({key, value});  // the first one counts
  }
}

const TIniFile::Entry* TIniFile::Find(const std::string& section, const std::string& key) const {
  for (const auto& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const auto& e : s.entries) {
      if (SameText(e.key, key)) return &e;
    }
  }
  return nullptr;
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
  auto s = std::find_if(sections_.begin(), sections_.end(), [&](const Section& x) { return SameText(x.name, section); });
  if (s == sections_.end()) {
    sections_.push_back({section, {}});
    s = sections_.end() - 1;
  }
  auto e = std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry& x) { return SameText(x.key, key); });
  if (e == s->entries.end()) s->entries.push_back({key, value});
  else e->value = value;
}

std::string TIniFile::Text() const {
  std::string out;
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& e : s.entries) out += e.key + "=" + e.value + "\r\n";
  }
  return out;
}

bool TIniFile::Save() const {
  if (path_.empty()) return false;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out << Text();
  return static_cast<bool>(out.flush());
}
