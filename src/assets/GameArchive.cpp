#include "assets/GameArchive.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "assets/AssetNames.h"
#include "files/LD_DataBase.h"
#include "platform/CodePage.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

namespace {

using platform::EArchiveError;

// Beside the game in the cache folder: written last, so a folder without it is a
// leftover of an unpacking that was cut off. It holds the game folder's relative path.
constexpr char kUnpackedMarker[] = ".yarrow-unpacked";
constexpr size_t kCopyBlock = 64 * 1024;
// Small archives may hold text that packs far better than 100 to 1; the ratio counts
// only past this many bytes.
constexpr uint64_t kRatioFloor = uint64_t{1} << 20;
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr std::array<std::string_view, 5> kArchiveExtensions{".zip", ".7z", ".rar", ".lzh", ".lha"};

// Zip tools on Western systems write names in code page 437; it reads any bytes at all.
constexpr int kWesternZipCodePage = 437;

struct TMember {
  std::string rawName;
  bool isFolder = false;
};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The member's name for a message: as UTF-8 when it is, else read in code page 932.
std::string ShownName(const std::string& rawName) {
  if (auto utf8 = platform::DecodeTextExact(platform::kUtf8CodePage, rawName)) return "\"" + *utf8 + "\"";
  return "\"" + platform::DecodeText(platform::kDefaultCodePage, rawName) + "\"";
}

std::string MiB(uint64_t bytes) { return std::to_string(bytes / kMiB) + " MiB"; }

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name's parts, split at '/' and at '\' (zip tools on Windows write either); the
// name is UTF-8 here, so a '\' is never the second byte of a character.
std::vector<std::string> SplitPath(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(std::move(part));
  return parts;
}

// The member's place inside the folder, checked: nothing absolute, no "..". Empty and
// "." parts are dropped; an empty result is the archive's root.
fs::path MemberPath(const std::string& rawName, const std::string& name) {
  std::vector<std::string> parts = SplitPath(name);
  const bool drive = parts.front().size() == 2 && parts.front()[1] == ':';
  if (name.starts_with('/') || name.starts_with('\\') || drive) {
    throw EArchiveError("the archive's member " + ShownName(rawName) + " has an absolute path");
  }
  fs::path path;
  for (const std::string& part : parts) {
    if (part == "..") throw EArchiveError("the archive's member " + ShownName(rawName) + " leads out of its folder (..)");
    if (part.empty() || part == ".") continue;
    path /= part;
  }
  return path;
}

// The first of UTF-8, the code page the player was told, 932 and 437 that reads every
// member's name.
int NamesCodePage(const std::vector<TMember>& members, const std::optional<int>& codePage) {
  std::vector<int> candidates{platform::kUtf8CodePage};
  if (codePage) candidates.push_back(*codePage);
  candidates.push_back(platform::kDefaultCodePage);
  for (int candidate : candidates) {
    const bool readsAll = std::all_of(members.begin(), members.end(), [&](const TMember& member) {
      return IsAscii(member.rawName) || platform::DecodeTextExact(candidate, member.rawName).has_value();
    });
    if (readsAll) return candidate;
  }
  return kWesternZipCodePage;
}

std::string ReadAsText(int codePage, const std::string& rawName) {
  if (IsAscii(rawName)) return rawName;
  return platform::DecodeText(codePage, rawName);
}

bool HoldsDataBase(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && Lower(it->path().filename().string()) == Lower(kDataBaseFileName)) return true;
  }
  return false;
}

// "" when the game sits at the root, "Name/" when in one folder inside.
std::string FindGameInside(const fs::path& folder) {
  if (HoldsDataBase(folder)) return "";
  std::vector<std::string> games;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && HoldsDataBase(it->path())) games.push_back(it->path().filename().string() + "/");
  }
  if (games.empty()) {
    throw EArchiveError(std::string("the archive holds no game: no ") + kDataBaseFileName +
                        " at its root or in a folder at its root");
  }
  if (games.size() > 1) throw EArchiveError("the archive holds more than one game");
  return games.front();
}

// Removes a folder being unpacked unless the unpacking finished.
class TFolderGuard {
 public:
  explicit TFolderGuard(std::vector<fs::path> folders) : folders_(std::move(folders)) {}
  ~TFolderGuard() {
    if (done_) return;
    for (const fs::path& folder : folders_) {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  }
  void Done() { done_ = true; }
  TFolderGuard(const TFolderGuard&) = delete;
  TFolderGuard& operator=(const TFolderGuard&) = delete;

 private:
  std::vector<fs::path> folders_;
  bool done_ = false;
};

// Counts what the archive unpacks to against the limits, as the bytes come: the sizes
// in its headers are the archive's word only.
class TUnpackBudget {
 public:
  TUnpackBudget(const TArchiveLimits& limits, uint64_t packedBytes) : limits_(limits) {
    ratioBytes_ = std::max(kRatioFloor, limits.ratio && packedBytes > UINT64_MAX / limits.ratio ? UINT64_MAX : packedBytes * limits.ratio);
  }

  void CountMember(const std::string& rawName) {
    if (++members_ > limits_.members) {
      throw EArchiveError("the archive holds more than " + std::to_string(limits_.members) + " members");
    }
    (void)rawName;
  }

  void Add(const std::string& rawName, uint64_t memberBytes, uint64_t more) {
    total_ += more;
    if (memberBytes > limits_.memberBytes) {
      throw EArchiveError("the archive's member " + ShownName(rawName) + " unpacks to more than " +
                          MiB(limits_.memberBytes));
    }
    if (total_ > limits_.totalBytes) throw EArchiveError("the archive unpacks to more than " + MiB(limits_.totalBytes));
    if (total_ > ratioBytes_) {
      throw EArchiveError("the archive unpacks to more than " + std::to_string(limits_.ratio) + " times its size");
    }
  }

 private:
  const TArchiveLimits& limits_;
  uint64_t ratioBytes_ = 0;
  uint64_t members_ = 0;
  uint64_t total_ = 0;
};

void WriteMemberData(platform::ArchiveReader& reader, const std::string& rawName, const fs::path& to,
                     const std::optional<int64_t>& declaredSize, TUnpackBudget& budget) {
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) throw EArchiveError("the archive cannot be unpacked: " + to.string() + " cannot be written");
  std::vector<uint8_t> buffer(kCopyBlock);
  uint64_t bytes = 0;
  while (size_t got = reader.Read(buffer)) {
    bytes += got;
    budget.Add(rawName, bytes, got);
    out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(got));
  }
  out.close();
  if (!out) throw EArchiveError("the archive cannot be unpacked: " + to.string() + " cannot be written");
  if (declaredSize && static_cast<uint64_t>(*declaredSize) != bytes) {
    throw EArchiveError("the archive's member " + ShownName(rawName) + " holds " + std::to_string(bytes) +
                        " bytes, not the " + std::to_string(*declaredSize) + " its header gives");
  }
}

// Reads every member: folders are only noted, each file's data lands in staging under
// its number. Nothing is named after a member yet.
std::vector<TMember> ReadMembers(platform::ArchiveReader& reader, uint64_t packedBytes, const fs::path& staging,
                                 const TArchiveLimits& limits) {
  TUnpackBudget budget(limits, packedBytes);
  std::vector<TMember> members;
  while (std::optional<platform::ArchiveEntry> entry = reader.Next()) {
    budget.CountMember(entry->rawName);
    using Kind = platform::ArchiveEntryKind;
    if (entry->kind == Kind::SymbolicLink || entry->kind == Kind::HardLink) {
      throw EArchiveError("the archive's member " + ShownName(entry->rawName) + " is a link");
    }
    if (entry->kind == Kind::Other) {
      throw EArchiveError("the archive's member " + ShownName(entry->rawName) + " is neither a file nor a folder");
    }
    const bool isFolder = entry->kind == Kind::Folder;
    if (!isFolder) {
      WriteMemberData(reader, entry->rawName, staging / std::to_string(members.size()), entry->declaredSize, budget);
    }
    members.push_back(TMember{std::move(entry->rawName), isFolder});
  }
  return members;
}

fs::path PlaceMember(const TMember& member, size_t index, int codePage, const fs::path& folder, const fs::path& staging) {
  const fs::path relative = MemberPath(member.rawName, ReadAsText(codePage, member.rawName));
  if (relative.empty()) return {};
  const fs::path target = folder / relative;
  std::error_code ec;
  if (member.isFolder) {
    fs::create_directories(target, ec);
  } else {
    fs::create_directories(target.parent_path(), ec);
    if (!ec) fs::rename(staging / std::to_string(index), target, ec);
  }
  if (ec) throw EArchiveError("the archive cannot be unpacked: " + ShownName(member.rawName) + ": " + ec.message());
  return target;
}

// The same file under its name in each other code page that reads it, in the same folder.
void LinkOtherNames(const TMember& member, const fs::path& placed, int placedCodePage, const std::vector<int>& codePages) {
  if (member.isFolder || placed.empty() || IsAscii(member.rawName)) return;
  const size_t parts = SplitPath(ReadAsText(placedCodePage, member.rawName)).size();
  for (int codePage : codePages) {
    if (codePage == placedCodePage) continue;
    std::optional<std::string> name = platform::DecodeTextExact(codePage, member.rawName);
    if (!name) continue;
    std::vector<std::string> split = SplitPath(*name);
    if (split.size() != parts || !IsPlainAssetName(split.back()) || split.back() == placed.filename().string()) continue;
    std::error_code ec;
    fs::create_hard_link(placed, placed.parent_path() / split.back(), ec);  // an existing name keeps its file
  }
}

std::string RandomSuffix() {
  std::random_device device;
  char text[20];
  std::snprintf(text, sizeof text, "%08x%08x", device(), device());
  return text;
}

}  // namespace

bool IsGameArchiveName(const std::string& path) {
  const std::string extension = Lower(fs::path(path).extension().string());
  return std::find(kArchiveExtensions.begin(), kArchiveExtensions.end(), extension) != kArchiveExtensions.end();
}

std::string GetGameCacheFolder(const TEnvironment& environment) {
  const std::string cache = GetCacheFolder(environment);
  return cache.empty() ? cache : cache + "Yarrow/";
}

std::string ArchiveCacheName(const std::string& archivePath) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::absolute(archivePath, ec), ec);
  std::string key = canonical.string();
  const auto size = fs::file_size(canonical, ec);
  if (!ec) key += "\n" + std::to_string(size);
  const auto changed = fs::last_write_time(canonical, ec);
  if (!ec) key += "\n" + std::to_string(static_cast<long long>(changed.time_since_epoch().count()));
  return HashedFolderName(canonical.stem().string(), key);
}

std::string UnpackArchiveInto(platform::ArchiveReader& reader, uint64_t packedBytes, const std::string& folder,
                              const TArchiveUnpackOptions& options) {
  const fs::path root(folder);
  const fs::path staging(folder + ".members");
  TFolderGuard guard({root, staging});
  std::error_code ec;
  if (!fs::create_directory(root, ec) || !fs::create_directory(staging, ec)) {
    throw EArchiveError("the archive cannot be unpacked: " + folder + " cannot be made");
  }
  const std::vector<TMember> members = ReadMembers(reader, packedBytes, staging, options.limits);
  const int codePage = NamesCodePage(members, options.codePage);
  std::vector<fs::path> placed;
  placed.reserve(members.size());
  for (size_t i = 0; i < members.size(); ++i) placed.push_back(PlaceMember(members[i], i, codePage, root, staging));
  const std::string game = FindGameInside(root);

  std::vector<int> otherCodePages{platform::kUtf8CodePage, platform::kDefaultCodePage, kWesternZipCodePage};
  if (options.codePage) otherCodePages.push_back(*options.codePage);
  if (options.detectCodePage) otherCodePages.push_back(options.detectCodePage((root / game).string()));
  for (size_t i = 0; i < members.size(); ++i) LinkOtherNames(members[i], placed[i], codePage, otherCodePages);

  fs::remove_all(staging, ec);
  guard.Done();
  return game;
}

TUnpackedGame UnpackGameArchive(const std::string& archivePath, const std::string& cacheFolder,
                                const TArchiveUnpackOptions& options) {
  if (cacheFolder.empty()) {
    throw EArchiveError("the archive cannot be unpacked: there is no cache folder (neither XDG_CACHE_HOME nor HOME is set)");
  }
  const std::string name = ArchiveCacheName(archivePath);
  const fs::path final = fs::path(cacheFolder) / name;
  const auto gameIn = [&](const std::string& relative) { return IncludeTrailingDelimiter((final / relative).string()); };
  std::ifstream marker(final / kUnpackedMarker, std::ios::binary);
  std::string game;
  // The marker is our own, but its folder is the user's: only "" or one plain name.
  if (marker && std::getline(marker, game) && (game.empty() || (game.back() == '/' && IsPlainAssetName(game.substr(0, game.size() - 1))))) {
    return TUnpackedGame{gameIn(game), false};
  }
  marker.close();

  std::error_code ec;
  const auto packedBytes = fs::file_size(archivePath, ec);
  if (ec) throw EArchiveError("the archive cannot be read: " + archivePath + ": " + ec.message());
  fs::create_directories(cacheFolder, ec);
  const std::string temporary = (fs::path(cacheFolder) / ("." + name + ".part-" + RandomSuffix())).string();
  std::unique_ptr<platform::ArchiveReader> reader = platform::OpenArchiveFile(archivePath);
  game = UnpackArchiveInto(*reader, packedBytes, temporary, options);
  TFolderGuard guard({temporary});
  {
    std::ofstream out(fs::path(temporary) / kUnpackedMarker, std::ios::binary | std::ios::trunc);
    out << game << '\n';
    if (!out.flush()) throw EArchiveError("the archive cannot be unpacked: " + temporary + " cannot be written");
  }
  // A folder without the marker is what an earlier unpacking left when it was cut off.
  fs::remove_all(final, ec);
  fs::rename(temporary, final, ec);
  // Another start unpacking the same archive at the same time may have been first.
  if (ec && !fs::exists(final / kUnpackedMarker)) {
    throw EArchiveError("the archive cannot be unpacked: " + final.string() + ": " + ec.message());
  }
  return TUnpackedGame{gameIn(game), !ec};
}
