#include "assets/AssetNames.h"

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The length of the character at name[i]: 2 for a lead byte with a valid second byte.
// A lead byte followed by anything else stands alone, so "\x81/" still shows its '/'.
size_t CharacterLength(std::string_view name, size_t i) {
  const bool twoBytes = IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() &&
                        IsTrailByte(static_cast<unsigned char>(name[i + 1]));
  return twoBytes ? 2 : 1;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsForbidden(char c) { return c == '/' || c == '\\' || c == ':' || c == '\0'; }

}  // namespace

bool IsPlainAssetName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0, length = 0; i < name.size(); i += length) {
    length = CharacterLength(name, i);
    if (length == 1 && IsForbidden(name[i])) return false;
  }
  return true;
}

std::string FoldCp932Name(std::string_view name) {
  std::string key(name);
  for (size_t i = 0, length = 0; i < key.size(); i += length) {
    length = CharacterLength(name, i);
    if (length == 1) key[i] = FoldAscii(key[i]);
  }
  return key;
}

std::string FoldUtf8Name(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = FoldAscii(c);
  return key;
}
