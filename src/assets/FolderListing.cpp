/*
 * Answers case-blind lookups by reading each folder once into listings_ and indexing its sorted
 * file and folder names three ways: exact bytes, FoldGameName keys and FoldUtf8Name keys. Match
 * goes through ListingOf to the right TNames, which tries those indexes in a fixed order, so one
 * question gets one answer while the cache lives.
 */
#include "assets/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "assets/AssetNames.h"
#include "platform/TextCodec.h"

namespace {

std::optional<std::string> Lookup(const std::map<std::string, std::string>& names, const std::string& key) {
  auto it = names.find(key);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void TFolderListings::TNames::Add(const std::string& name) {
  exact.insert(name);
  byGameKey.emplace(FoldGameName(name), name);  // emplace keeps the first of equal keys
  byUtf8Key.emplace(FoldUtf8Name(name), name);
}

std::optional<std::string> TFolderListings::TNames::Match(std::string_view name) const {
  const std::string bytes(name);
  if (exact.contains(bytes)) return bytes;
  if (auto found = Lookup(byGameKey, FoldGameName(bytes))) return found;
  // A name with bytes that are not of the game's code page has no UTF-8 form worth trying.
  std::optional<std::string> utf8 = platform::DecodeGameTextExact(name);
  // Also nullopt when decoding leaves the bytes unchanged, since the exact test has already run on
  // them.
  if (!utf8 || *utf8 == bytes) return std::nullopt;
  if (exact.contains(*utf8)) return utf8;
  return Lookup(byUtf8Key, FoldUtf8Name(*utf8));
}

const TFolderListings::TListing& TFolderListings::ListingOf(const std::string& folder) {
  auto cached = listings_.find(folder);
  if (cached != listings_.end()) return cached->second;

  std::vector<std::string> files, folders;
  std::error_code error;
  // An empty folder path lists nothing: it must never stand for the current folder.
  if (!folder.empty()) {
    // A listing error ends the loop quietly; an entry whose type cannot be read passes neither
    // test and is skipped.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) files.push_back(it->path().filename().string());
      else if (it->is_directory(typeError)) folders.push_back(it->path().filename().string());
    }
  }
  // Sorting before Add makes the first of equal keys the smallest in byte order: of "A.png" and
  // "a.png", "A.png" (0x41 before 0x61) answers for the folded key whatever order the directory
  // gave.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  // Inserted even when listing failed, so a missing or unreadable folder is kept as empty and not
  // read again until Forget.
  TListing& listing = listings_[folder];
  for (const std::string& name : files) listing.files.Add(name);
  for (const std::string& name : folders) listing.folders.Add(name);
  return listing;
}

std::optional<std::string> TFolderListings::Match(const std::string& folder, std::string_view name, TEntryType type) {
  const TListing& listing = ListingOf(folder);
  return (type == TEntryType::File ? listing.files : listing.folders).Match(name);
}
