/*
 * Checks UnpackGameArchive on archives written by the platform writers into a per-test sandbox and
 * unpacked into a cache folder inside it. The tests cover where the game folder lands and that a
 * second unpack reuses it, and that member names in several encodings are found by the game's own
 * names. They also cover the refusal of hostile and damaged archives with a message, and the
 * promise that a refusal leaves nothing outside the cache and nothing inside it. A 7z archive is
 * unpacked like a zip, and archives are recognised by their file names.
 */
#include "assets/GameArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <tuple>
#include <vector>

#include "assets/AssetFinder.h"
#include "platform/CodePage.h"
#include "support/FileText.h"

namespace fs = std::filesystem;
using platform::ArchiveEntryKind;
using platform::ArchiveMember;

namespace {

// "勇者" (hero) in code page 932, and "Héro" in code page 437, in 1252 and in UTF-8.
const std::string kHero932 = "\x97\x45\x8E\xD2";
const std::string kHero437 = "H\x82ro";
const std::string kHero1252 = "H\xE9ro";
const std::string kHeroUtf8 = "H\xC3\xA9ro";
// "デモ" (demo) in code page 932.
const std::string kDemo932 = "\x83\x66\x83\x82";

// The sandbox is named after the test and removed first, so leftovers of an earlier run cannot
// affect it.
class GameArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    sandbox_ = fs::path(testing::TempDir()) / (std::string("yarrow-archive-") + info->name());
    fs::remove_all(sandbox_);
    fs::create_directories(sandbox_);
  }
  void TearDown() override { fs::remove_all(sandbox_); }

  // utf8Names tells the writer whether to mark the member names as UTF-8 or to leave them in the
  // bytes given.
  std::string Zip(const std::vector<ArchiveMember>& members, bool utf8Names = false) {
    const std::string path = (sandbox_ / "game.zip").string();
    platform::WriteZipArchive(path, members, utf8Names);
    return path;
  }
  std::string Archive(const std::vector<ArchiveMember>& members, platform::ArchiveFormat format) {
    const std::string path = (sandbox_ / "game.zip").string();  // the reader goes by the bytes, not the name
    platform::WriteArchive(path, members, format);
    return path;
  }
  std::string Cache() const { return (sandbox_ / "cache/").string(); }
  // Every unpack in these tests goes to the same cache folder, which the tests empty between
  // cases.
  TUnpackedGame Unpack(const std::string& archive, const TArchiveUnpackOptions& options = {}) {
    return UnpackGameArchive(archive, Cache(), options);
  }
  // Every path under the sandbox but the archive, the cache folder and what is in it.
  std::vector<std::string> OutsideTheCache() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(sandbox_)) {
      const std::string path = entry.path().string();
      // The cache folder's own entry is skipped too. Its path has no trailing delimiter, while
      // Cache() does, hence the appended "/".
      if (entry.path().filename() == "game.zip" || path.starts_with(Cache()) || path + "/" == Cache()) continue;
      found.push_back(path);
    }
    return found;
  }

  fs::path sandbox_;
};

// Bytes that do not pack: a member of them unpacks to little more than its packed size.
std::string Noise(size_t size) {
  // The fixed seed makes every run write the same bytes. Each 32-bit draw is cut to a char.
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

ArchiveMember File(std::string name, std::string data = "data") {
  return {std::move(name), std::move(data), ArchiveEntryKind::File, ""};
}

// Covers the game at the archive root (top "") and in one folder ("Quest/"). For the root, the
// game folder must simply end in "/". The cache is cleared so the first unpack really unpacks, and
// the second finds it done and reports unpackedNow false.
TEST_F(GameArchiveTest, TheGameSitsAtTheRootOrInOneFolderAndASecondStartUnpacksNothing) {
  for (const std::string top : {"", "Quest/"}) {
    fs::remove_all(Cache());
    const std::string archive = Zip({File(top + "Yarrow.ldb", "db"), File(top + "Music/Theme.mid", "midi")});
    const TUnpackedGame first = Unpack(archive);
    EXPECT_TRUE(first.unpackedNow);
    EXPECT_TRUE(first.gameFolder.ends_with("/" + top)) << first.gameFolder;
    EXPECT_EQ(ReadAll(first.gameFolder + "Music/Theme.mid"), "midi");
    const TUnpackedGame second = Unpack(archive);
    EXPECT_FALSE(second.unpackedNow);
    EXPECT_EQ(second.gameFolder, first.gameFolder);
    EXPECT_EQ(OutsideTheCache(), std::vector<std::string>{});
  }
}

// The game names its files in its own code page; the archive holds them in whatever the
// tool that made it wrote. Each way is found by the game's own name.
TEST_F(GameArchiveTest, MemberNamesIn932Utf8Or437AreFoundByTheGamesNames) {
  struct Case {
    const char* what;
    std::string memberName;
    bool utf8Flag;
    int gameCodePage;
    std::string gameName;
  };
  const Case cases[] = {
      {"932 names, 932 game", kDemo932 + "/CharSet/" + kHero932 + ".png", false, 932, kHero932},
      {"UTF-8 names, 932 game", "\xE3\x83\x87\xE3\x83\xA2/CharSet/\xE5\x8B\x87\xE8\x80\x85.png", true, 932, kHero932},
      {"437 names, 1252 game", "Game/CharSet/" + kHero437 + ".png", false, 1252, kHero1252},
      {"UTF-8 names, 1252 game", "Game/CharSet/" + kHeroUtf8 + ".png", true, 1252, kHero1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Cache());
    // The top folder is everything up to and including the first '/'. With no '/', find gives
    // npos, npos + 1 wraps to 0, and top is empty.
    const std::string top = c.memberName.substr(0, c.memberName.find('/') + 1);
    const std::string archive = Zip({File(top + "Yarrow.ldb"), File(c.memberName, "hero")}, c.utf8Flag);
    TArchiveUnpackOptions options;
    // The detector is replaced so the unpack uses the case's code page instead of guessing one
    // from the game.
    options.detectCodePage = [&](const std::string&) { return c.gameCodePage; };
    const TUnpackedGame game = Unpack(archive, options);
    // The finder lookup must run under the game's code page, as it would while playing.
    platform::TGameCodePageScope codePage(c.gameCodePage);
    TAssetFinder finder(game.gameFolder);
    const std::string found = finder.FindAsset(kCharSetFolder, c.gameName);
    EXPECT_EQ(ReadAll(found), "hero") << found;
  }
}

// Each hostile archive is refused with its reason, and leaves nothing in the cache
// folder nor anywhere else.
TEST_F(GameArchiveTest, HostileArchivesAreRefusedAndWriteNothing) {
  // An absolute path inside the sandbox: if the unpack wrote it, OutsideTheCache would report it.
  const std::string outside = (sandbox_ / "escaped.txt").string();
  TArchiveLimits small;
  // These small limits let the size cases stay a few MiB: 1 MiB per member, 3 << 19 = 1.5 MiB in
  // all, and 4 members.
  small.memberBytes = 1 << 20;
  small.totalBytes = 3 << 19;
  small.members = 4;
  struct Case {
    const char* what;
    std::vector<ArchiveMember> members;
    std::string message;
    // An empty limits value leaves the unpacker's default limits in force.
    TArchiveLimits limits = {};
    platform::ArchiveFormat format = platform::ArchiveFormat::Zip;
  };
  const std::vector<Case> cases = {
      {"absolute path", {File("Yarrow.ldb"), File(outside, "x")}, "has an absolute path"},
      {"drive letter", {File("Yarrow.ldb"), File("C:\\Games\\x.txt")}, "has an absolute path"},
      {"parent folder", {File("Yarrow.ldb"), File("Game/../../escaped.txt", "x")}, "leads out of its folder (..)"},
      {"parent folder, Windows style", {File("Yarrow.ldb"), File("..\\escaped.txt", "x")}, "leads out of its folder (..)"},
      {"symbolic link", {File("Yarrow.ldb"), ArchiveMember{"Music", "", ArchiveEntryKind::SymbolicLink, "/tmp"}}, "is a link"},
      {"hard link (tar)", {File("Yarrow.ldb"), ArchiveMember{"Music", "", ArchiveEntryKind::HardLink, "/etc/passwd"}},
       "is a link", {}, platform::ArchiveFormat::Tar},
      {"named pipe (tar)", {File("Yarrow.ldb"), ArchiveMember{"pipe", "", ArchiveEntryKind::Other, ""}},
       "is neither a file nor a folder", {}, platform::ArchiveFormat::Tar},
      {"bomb", {File("Yarrow.ldb"), File("Music/zeros.wav", std::string(16 << 20, '\0'))}, "more than 100 times its size"},
      {"member over the limit", {File("Yarrow.ldb"), File("big.bin", Noise(small.memberBytes + 1))},
       "member \"big.bin\" unpacks to more than 1 MiB", small},
      {"whole over the limit", {File("Yarrow.ldb"), File("a.bin", Noise(1 << 20)), File("b.bin", Noise(1 << 19))},
       "the archive unpacks to more than 1 MiB", small},
      {"too many members", {File("Yarrow.ldb"), File("1"), File("2"), File("3"), File("4")}, "holds more than 4 members", small},
      {"no game", {File("Readme.txt")}, "holds no game"},
      {"two games", {File("A/Yarrow.ldb"), File("B/Yarrow.ldb")}, "holds more than one game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Cache());
    const std::string archive = Archive(c.members, c.format);
    TArchiveUnpackOptions options;
    options.limits = c.limits;
    // Only EArchiveError is caught, so any other exception escapes and fails the test.
    try {
      Unpack(archive, options);
      ADD_FAILURE() << "not refused";
    } catch (const platform::EArchiveError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(OutsideTheCache(), std::vector<std::string>{});
    // is_empty throws on a missing path, so this also requires the cache folder to exist after a
    // refusal.
    EXPECT_TRUE(fs::is_empty(Cache()));
  }
}

// Bytes of the archive itself that lie: cut short, a size in the headers that the data
// does not have, no archive at all.
TEST_F(GameArchiveTest, DamagedArchivesAreRefusedWithTheirReason) {
  // The member's true size, 40000, is the "read" figure in the expected message.
  const std::string data = Noise(40000);
  const std::string good = ReadAll(Zip({File("Yarrow.ldb", "db"), File("Music/a.wav", data)}));
  // Each signature's first hit belongs to Yarrow.ldb, so the second find reaches Music/a.wav. The
  // size is written little-endian: 1000 becomes e8 03 00 00.
  auto patchedSize = [&](uint32_t size) {
    std::string bytes = good;
    // The uncompressed size in the member's local header (offset 22) and in its entry of
    // the central folder (offset 24).
    for (auto [signature, offset] : {std::pair{std::string("PK\x03\x04"), 22}, std::pair{std::string("PK\x01\x02"), 24}}) {
      size_t at = bytes.find(signature);
      at = bytes.find(signature, at + 1);  // the second member's
      for (int i = 0; i < 4; ++i) bytes[at + offset + i] = static_cast<char>(size >> (8 * i));
    }
    return bytes;
  };
  const std::tuple<const char*, std::string, const char*> cases[] = {
      {"cut short", good.substr(0, good.size() / 2), "the archive is damaged or cut short"},
      {"size that lies", patchedSize(1000), "wrong size (read 40000, expected 1000)"},
      {"no archive", "just some text, not an archive", "the archive cannot be read"},
  };
  for (const auto& [what, bytes, message] : cases) {
    SCOPED_TRACE(what);
    fs::remove_all(Cache());
    const std::string archive = (sandbox_ / "game.zip").string();
    WriteAll(archive, bytes);
    try {
      Unpack(archive);
      ADD_FAILURE() << "not refused";
    } catch (const platform::EArchiveError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(OutsideTheCache(), std::vector<std::string>{});
    // Here the cache may not exist at all, since these archives can be refused before anything is
    // prepared.
    EXPECT_TRUE(!fs::exists(Cache()) || fs::is_empty(Cache()));
  }
}

// The member name holds UTF-8 bytes, and the file must unpack under those same bytes.
TEST_F(GameArchiveTest, A7zArchiveUnpacksAsAZipDoes) {
  const std::string archive = Archive({File("Quest/Yarrow.ldb", "db"), File("Quest/CharSet/\xE5\x8B\x87.png", "hero")},
                                      platform::ArchiveFormat::SevenZip);
  const TUnpackedGame game = Unpack(archive);
  EXPECT_TRUE(game.gameFolder.ends_with("/Quest/")) << game.gameFolder;
  EXPECT_EQ(ReadAll(game.gameFolder + "CharSet/\xE5\x8B\x87.png"), "hero");
}

// The extension is matched without regard to letter case. A trailing delimiter, a name with no
// extension, and one whose last extension is .txt are not archives.
TEST(GameArchive, ArchivesAreKnownByTheirNames) {
  for (const char* name : {"a.zip", "b.ZIP", "c/d.7z", "e.rar", "f.lzh", "g.lha"}) EXPECT_TRUE(IsGameArchiveName(name)) << name;
  for (const char* name : {"a", "b.zip/", "c.ldb", "d.zip.txt"}) EXPECT_FALSE(IsGameArchiveName(name)) << name;
}

}  // namespace
