#include "assets/AssetNames.h"

#include "platform/CodePage.h"

namespace {

// The length of the character at name[i]: 2 for a lead byte with a valid second byte.
// A lead byte followed by anything else stands alone, so "\x81/" still shows its '/'.
size_t CharacterLength(std::string_view name, size_t i) {
  const int codePage = platform::GameCodePage();
  const bool twoBytes = platform::IsLeadByteIn(codePage, static_cast<uint8_t>(name[i])) && i + 1 < name.size() &&
                        platform::IsTrailByteIn(codePage, static_cast<uint8_t>(name[i + 1]));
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

std::string FoldGameName(std::string_view name) {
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
