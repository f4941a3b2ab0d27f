#pragma once
// Finds entries of folders without regard to letter case, as games expect: their makers
// named files on case-blind file systems. A game names its files in its own code page
// (932 for most); unpacked on Linux those names are often turned into UTF-8, so a name
// is tried in both forms.
//
// Each folder is read once and its listing kept: a file added to a folder after its
// first lookup is not seen until Forget(). Games never add assets while they run.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

enum class TEntryType { File, Folder };

class TFolderListings {
 public:
  // The real name of the entry of folder (a path with a trailing delimiter, or empty
  // for none) that matches name, or nullopt. The name's own bytes are tried before its
  // UTF-8 form, an exact match before one that differs in letter case, and of names
  // that differ only in letter case the first in byte order wins, so the answer never
  // depends on the order the file system lists them in.
  std::optional<std::string> Match(const std::string& folder, std::string_view name, TEntryType type);
  void Forget() { listings_.clear(); }

 private:
  struct TNames {
    std::set<std::string> exact;
    std::map<std::string, std::string> byGameKey, byUtf8Key;
    void Add(const std::string& name);
    std::optional<std::string> Match(std::string_view name) const;
  };
  struct TListing {
    TNames files, folders;
  };
  const TListing& ListingOf(const std::string& folder);

  std::map<std::string, TListing> listings_;
};
