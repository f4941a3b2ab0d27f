/*
 * Keeps one process-wide map from an upper-cased name to a byte span. RegisterResource stores or
 * replaces under that key, and FindResource looks up the same key, so "exfont" finds "EXFONT".
 */
#include "graphics/Resources.h"

#include <algorithm>
#include <map>

namespace {

std::string ResourceKey(std::string name) {
  // Only ASCII a to z are raised; the unsigned char parameter leaves bytes above 127 untouched.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  });
  return name;
}

// Built on first use, so registrations from other units' static initialisers are safe.
std::map<std::string, std::span<const uint8_t>>& Registry() {
  static std::map<std::string, std::span<const uint8_t>> registry;
  return registry;
}

}  // namespace

void RegisterResource(std::string name, std::span<const uint8_t> bytes) {
  Registry()[ResourceKey(std::move(name))] = bytes;
}

std::span<const uint8_t> FindResource(const std::string& name) {
  const auto found = Registry().find(ResourceKey(name));
  return found == Registry().end() ? std::span<const uint8_t>{} : found->second;
}
