/*
 * Lists the games in one folder without unpacking anything: each subfolder holding the database is
 * a game, and each file with an archive extension is one when its headers show the database at its
 * root or one folder deep. A title comes from GameTitle in Yarrow.ini beside the database, else
 * the folder's name or the archive's name without extension. ListGames sorts the results by folded
 * title, then path.
 */
#include "assets/GameList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "assets/AssetNames.h"
#include "assets/GameArchive.h"
#include "files/IniFile.h"
#include "files/LD_DataBase.h"
#include "platform/ArchiveReader.h"
#include "platform/CodePage.h"
#include "platform/FileSync.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr char kIniName[] = "Yarrow.ini";
// An ini longer than this is no game's; its title is not looked for.
constexpr uint64_t kLongestIni = 64 * 1024;
// Members of an archive read at most, when looking for its database.
constexpr int kMostMembersLooked = 100'000;

// Entries that differ from the database or ini name only in letter case still count as them.
bool SameName(std::string_view a, std::string_view b) { return FoldUtf8Name(a) == FoldUtf8Name(b); }

std::optional<std::string> ReadSmallFile(const fs::path& path) {
  std::error_code ec;
  // With an error file_size returns the largest value, which fails the size test too, so an
  // unreadable size gives nullopt.
  if (!platform::IsRegularFile(path.string()) || fs::file_size(path, ec) > kLongestIni || ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<TListedGame> GameInFolder(const fs::path& folder) {
  std::optional<fs::path> ini;
  bool hasDataBase = false;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameName(name, kDataBaseFileName)) hasDataBase = true;
    if (SameName(name, kIniName)) ini = it->path();
  }
  if (!hasDataBase) return std::nullopt;
  const std::string name = folder.filename().string();
  const std::optional<std::string> iniText = ini ? ReadSmallFile(*ini) : std::nullopt;
  // Without an ini, with one over 64 KiB or one without GameTitle, the title is the folder's own
  // name.
  return TListedGame{GameTitleFromIni(iniText.value_or(""), name), folder.string()};
}

// The member's folder ("" or "Name/") and its last name, when it is at most one folder deep.
std::optional<std::pair<std::string, std::string>> ShallowMember(const std::string& rawName) {
  std::string name = rawName;
  std::replace(name.begin(), name.end(), '\\', '/');
  const size_t slash = name.find('/');
  // "Yarrow.ini" gives ("", "Yarrow.ini"), "Quest\Yarrow.ini" gives ("Quest/", "Yarrow.ini"), and
  // "a/b/c" is too deep and gives nullopt.
  if (slash == std::string::npos) return std::pair{std::string(), name};
  if (name.find('/', slash + 1) != std::string::npos) return std::nullopt;
  return std::pair{name.substr(0, slash + 1), name.substr(slash + 1)};
}

// Looks through the archive's headers (and reads its ini) without unpacking it; an
// archive that cannot be read is no game here, and says why when it is played.
std::optional<TListedGame> GameInArchive(const fs::path& archive) {
  try {
    std::unique_ptr<platform::ArchiveReader> reader = platform::OpenArchiveFile(archive.string());
    std::optional<std::string> dataBaseFolder;
    std::vector<std::pair<std::string, std::string>> inis;  // folder, text
    for (int i = 0; i < kMostMembersLooked; ++i) {
      std::optional<platform::ArchiveEntry> entry = reader->Next();
      if (!entry) break;
      const auto member = ShallowMember(entry->rawName);
      if (!member || entry->kind != platform::ArchiveEntryKind::File) continue;
      // The first database met decides the game's folder; later ones are ignored.
      if (SameName(member->second, kDataBaseFileName) && !dataBaseFolder) dataBaseFolder = member->first;
      // Only an ini whose header gives a size of at most 64 KiB is read; the loop copes with short
      // reads, and resize keeps just the bytes that came.
      if (SameName(member->second, kIniName) && entry->declaredSize && *entry->declaredSize <= static_cast<int64_t>(kLongestIni)) {
        std::string text(static_cast<size_t>(*entry->declaredSize), '\0');
        size_t got = 0;
        while (got < text.size()) {
          const size_t more = reader->Read({reinterpret_cast<uint8_t*>(text.data()) + got, text.size() - got});
          if (more == 0) break;
          got += more;
        }
        text.resize(got);
        inis.emplace_back(member->first, std::move(text));
      }
    }
    if (!dataBaseFolder) return std::nullopt;
    std::string iniText;
    // An ini counts only when it sits in the database's folder; of several there, the last read
    // wins.
    for (const auto& [folder, text] : inis) {
      if (folder == *dataBaseFolder) iniText = text;
    }
    return TListedGame{GameTitleFromIni(iniText, archive.stem().string()), archive.string()};
  } catch (const platform::EArchiveError&) {
    return std::nullopt;
  }
}

}  // namespace

std::string GameTitleFromIni(const std::string& iniText, const std::string& fallback) {
  TIniFile ini;
  ini.Parse(iniText);
  const std::string title = ini.ReadString("Yarrow", "GameTitle", "");
  if (title.empty()) return fallback;
  const std::optional<int> named = platform::ParseCodePage(ini.ReadString("Yarrow", "Encoding", ""));
  if (named) return platform::DecodeText(*named, title);
  // Without a known Encoding, the title is read as 932, then UTF-8, whichever decodes every byte;
  // code page 1252 is the last resort.
  for (int codePage : {platform::kDefaultCodePage, platform::kUtf8CodePage}) {
    if (auto text = platform::DecodeTextExact(codePage, title)) return *text;
  }
  return platform::DecodeText(1252, title);
}

std::vector<TListedGame> ListGames(const std::string& folder) {
  std::vector<TListedGame> games;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    std::optional<TListedGame> game;
    if (it->is_directory(typeError)) game = GameInFolder(it->path());
    else if (it->is_regular_file(typeError) && IsGameArchiveName(it->path().string())) game = GameInArchive(it->path());
    if (game) games.push_back(std::move(*game));
  }
  std::sort(games.begin(), games.end(), [](const TListedGame& a, const TListedGame& b) {
    const std::string ka = FoldUtf8Name(a.title), kb = FoldUtf8Name(b.title);
    // Equal folded titles are ordered by path, so the list's order does not depend on the
    // directory's.
    return ka != kb ? ka < kb : a.path < b.path;
  });
  return games;
}
