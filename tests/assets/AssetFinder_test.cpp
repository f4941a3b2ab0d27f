/*
 * Checks how TAssetFinder turns an asset folder and a base name into a path, working in a
 * throw-away folder that holds a game folder and a package folder. Each table case creates its
 * files, sets the case's code page for the lookup, builds a finder with the package folder given
 * as the option, and compares the answer with a path under the test root. The other tests cover
 * each folder's extension list, how far an extension index reaches, which of two names differing
 * only in letter case wins, names that must never be found, cached folder listings, and game files
 * that sit outside the asset folders.
 */
#include "assets/AssetFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "assets/AssetTestFolder.h"
#include "platform/CodePage.h"

namespace {

// One table-driven lookup: the files to create before the finder is built, the folder and base
// name to look up, and the path the finder must answer with.
struct TLookupCase {
  const char* name;
  std::vector<std::string> files;  // relative to the test folder
  TAssetFolder folder;
  std::string baseName;
  std::string expected;  // relative to the test folder
  // Only the 1251, 936, 1252 and 949 cases give this field, so every other case runs under 932.
  int codePage = 932;    // the game's
};

// When nothing matches, the answer is the name's place in the game folder with no extension. In
// "SoundsAreWaveOnly" Cursor1.mp3 exists, but sounds try only wav, so the answer is
// "game/Sound/Cursor1". Within one folder the extension list order wins over which file exists, so
// bmp beats png. A folder that carries a file's name is passed over, and the search goes on into
// the package.
const TLookupCase kLookupCases[] = {
    {"GameFolderBeforePackage", {"game/Title/Title.png", "package/Title/Title.bmp"}, kTitleFolder, "Title",
     "game/Title/Title.png"},
    {"ExtensionOrderWithinAFolder", {"game/Title/Title.png", "game/Title/Title.bmp"}, kTitleFolder, "Title",
     "game/Title/Title.bmp"},
    {"PackageWhenTheGameLacksIt", {"package/Title/Title.xyz"}, kTitleFolder, "Title", "package/Title/Title.xyz"},
    {"MusicTriesAllThree", {"game/Music/Battle.mp3", "package/Music/Battle.mid"}, kMusicFolder, "Battle",
     "game/Music/Battle.mp3"},
    {"SoundsAreWaveOnly", {"game/Sound/Cursor1.mp3"}, kSoundFolder, "Cursor1", "game/Sound/Cursor1"},
    {"MovieExtensionOrder", {"game/Movie/Op.mpg", "game/Movie/Op.avi"}, kMovieFolder, "Op", "game/Movie/Op.avi"},
    {"NotFoundGivesItsPlaceInTheGameFolder", {"game/Picture/Sky.gif"}, kPictureFolder, "Sky", "game/Picture/Sky"},
    {"FolderNamedLikeTheFileIsSkipped", {"game/Picture/Sky.png/x", "package/Picture/Sky.png"}, kPictureFolder, "Sky",
     "package/Picture/Sky.png"},
    {"LetterCaseOfFolderAndName", {"game/charset/HERO1.Png"}, kCharSetFolder, "Hero1", "game/charset/HERO1.Png"},
    {"NameWithDots", {"game/Picture/Wait....png"}, kPictureFolder, "Wait...", "game/Picture/Wait....png"},
    {"Cp932NameOnDisk", {"game/FaceSet/\x8e\xe5\x90\x6c\x8c\xf6" "1.png"}, kFaceSetFolder,
     "\x8e\xe5\x90\x6c\x8c\xf6" "1", "game/FaceSet/\x8e\xe5\x90\x6c\x8c\xf6" "1.png"},
    {"Utf8NameOnDisk", {"game/FaceSet/主人公1.png"}, kFaceSetFolder, "\x8e\xe5\x90\x6c\x8c\xf6" "1",
     "game/FaceSet/主人公1.png"},
    {"Utf8NameInOtherLetterCase", {"game/FaceSet/主人公Hero.PNG"}, kFaceSetFolder, "\x8e\xe5\x90\x6c\x8c\xf6" "hero",
     "game/FaceSet/主人公Hero.PNG"},
    // 0x5C is the second byte of these characters, not a path delimiter.
    {"SecondByte5CInCp932", {"game/Picture/\x95\x5c\x83\x5c.png"}, kPictureFolder, "\x95\x5c\x83\x5c",
     "game/Picture/\x95\x5c\x83\x5c.png"},
    {"SecondByte5CInUtf8", {"game/Picture/表ソ.png"}, kPictureFolder, "\x95\x5c\x83\x5c", "game/Picture/表ソ.png"},
    // 0x83 0x41 and 0x83 0x61 are two different katakana, not "A" and "a".
    {"SecondBytesAreNotLetters", {"game/Picture/\x83\x61.png"}, kPictureFolder, "\x83\x41", "game/Picture/\x83\x41"},
    // Games in other code pages name their files in those.
    {"Cp1251NameOnDisk", {"game/FaceSet/\xcc\xe5\xf7.png"}, kFaceSetFolder, "\xcc\xe5\xf7", "game/FaceSet/\xcc\xe5\xf7.png",
     1251},
    {"Utf8NameOnDiskIn1251", {"game/FaceSet/Меч.png"}, kFaceSetFolder, "\xcc\xe5\xf7", "game/FaceSet/Меч.png", 1251},
    {"Utf8NameOnDiskIn936", {"game/Picture/剑A.png"}, kPictureFolder, "\xbd\xa3" "a", "game/Picture/剑A.png", 936},
    {"Utf8NameOnDiskIn1252", {"game/Music/Épée.mid"}, kMusicFolder, "\xc9p\xe9" "e", "game/Music/Épée.mid", 1252},
    // In 949 0x5A after a lead byte is part of the character, not a "Z" to fold.
    {"SecondBytesAreNotLettersIn949", {"game/Picture/\xb0\x7a.png"}, kPictureFolder, "\xb0\x5a", "game/Picture/\xb0\x5a",
     949},
};

// Google Test calls this to print a parameter, so a failure shows the case name instead of a dump
// of the whole struct.
void PrintTo(const TLookupCase& c, std::ostream* out) { *out << c.name; }

// Each parameterised test gets a fresh throw-away folder from the base fixture.
class AssetLookupTest : public AssetTestFolder, public testing::WithParamInterface<TLookupCase> {};

TEST_P(AssetLookupTest, FindsTheExpectedFile) {
  const TLookupCase& c = GetParam();
  // Kept alive for the whole body, so the lookup on the last line runs under the case's code page.
  const platform::TGameCodePageScope codePage(c.codePage);
  for (const std::string& file : c.files) Touch(file);
  // The files are created before the finder exists, because a finder does not see files added
  // after its first lookup until ForgetListings is called.
  TAssetFinder finder(Game(), WithPackage());
  // Expected paths are relative to the root, so they name game/ or package/ themselves.
  EXPECT_EQ(finder.FindAsset(c.folder, c.baseName), Root() + c.expected);
}

// The generated test names come from the case names, so those names must be unique and contain
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AssetLookupTest, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison runs index by index, so the order of kAssetFolders is checked as well as its
// contents.
TEST(AssetFoldersTest, EveryFolderHasItsExtensionList) {
  const std::vector<std::string_view> image{"bmp", "png", "xyz"}, music{"mid", "wav", "mp3"}, sound{"wav"},
      movie{"avi", "mpg"};
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> expected{
      {"ChipSet", image},  {"CharSet", image},       {"FaceSet", image},      {"System", image},
      {"System2", image},  {"Frame", image},         {"Title", image},        {"GameOver", image},
      {"Panorama", image}, {"Picture", image},       {"Backdrop", image},     {"Battle", image},
      {"Battle2", image},  {"BattleCharSet", image}, {"BattleWeapon", image}, {"Monster", image},
      {"Music", music},    {"Sound", sound},         {"Movie", movie},
  };
  // This is an ASSERT rather than an EXPECT, so the loop below never indexes past the end of
  // kAssetFolders.
  ASSERT_EQ(kAssetFolders.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(kAssetFolders[i].name, expected[i].first);
    // The list order matters here: the image list starts bmp, png, and that order is what makes
    // Title.bmp win in "ExtensionOrderWithinAFolder".
    const TExtensionList extensions = ExtensionsOf(kAssetFolders[i].kind);
    EXPECT_EQ(std::vector(extensions.begin(), extensions.end()), expected[i].second) << expected[i].first;
  }
}

class AssetFinderTest : public AssetTestFolder {};

// The last index counts within kImageExtensions (bmp, png, xyz) and is inclusive. With 0 only bmp
// is tried, so the answer is the bare path. With 1 png is also tried and found. An index of 7 runs
// past the list and is treated as the whole list. An index of -1 tries nothing. An empty name
// gives "" instead of the folder's own path.
TEST_F(AssetFinderTest, LastIndexLimitsTheExtensionsTried) {
  Touch("game/Picture/Sky.png");
  TAssetFinder finder(Game(), WithPackage());
  EXPECT_EQ(finder.FindAssetFile("Sky", "Picture", kImageExtensions, 0), Game() + "Picture/Sky");
  EXPECT_EQ(finder.FindAssetFile("Sky", "Picture", kImageExtensions, 1), Game() + "Picture/Sky.png");
  EXPECT_EQ(finder.FindAssetFile("Sky", "Picture", kImageExtensions, 7), Game() + "Picture/Sky.png");
  EXPECT_EQ(finder.FindAssetFile("Sky", "Picture", kImageExtensions, -1), Game() + "Picture/Sky");
  EXPECT_EQ(finder.FindAssetFile("", "Picture", kImageExtensions, 2), "");
}

// An exact byte match wins. When only matches in another letter case exist, the first in byte
// order wins: "Title" comes before "title" because 'T' (0x54) sorts below 't' (0x74).
TEST_F(AssetFinderTest, ExactNameWinsOverOneInOtherLetterCase) {
  Touch("game/Title/title.bmp");
  Touch("game/Title/Title.bmp");
  TAssetFinder finder(Game(), WithPackage());
  EXPECT_EQ(finder.FindAsset(kTitleFolder, "title"), Game() + "Title/title.bmp");
  EXPECT_EQ(finder.FindAsset(kTitleFolder, "Title"), Game() + "Title/Title.bmp");
  EXPECT_EQ(finder.FindAsset(kTitleFolder, "TITLE"), Game() + "Title/Title.bmp");  // first in byte order
}

// Every name below carries a delimiter, a drive colon or a dot name, or is absolute, and the
// lookup answers "" instead of the file that would otherwise be reached.
TEST_F(AssetFinderTest, NamesThatCouldLeaveTheFolderAreNeverFound) {
  // Each target exists where the name would lead if it were used as a path.
  Touch("game/x.bmp");
  Touch("game/Picture/a/b.bmp");
  Touch("game/Picture/a\\b.bmp");
  Touch("game/Picture/c:x.bmp");
  Touch("game/Picture/...bmp");
  Touch("game/Picture/\x81/x.bmp");
  Touch("package/Picture/x.bmp");
  TAssetFinder finder(Game(), WithPackage());
  const std::string absolute = Game() + "Picture/a/b";
  // The loop variable is a std::string built from each pointer, which matches the parameter type
  // of FindAsset.
  for (std::string name : {"../x", "a/b", "a\\b", "c:x", "..", ".", "\x81/x", absolute.c_str()}) {
    EXPECT_EQ(finder.FindAsset(kPictureFolder, name), "") << name;
  }
  // The length 3 keeps the embedded NUL. Without it the name would be cut to "x" and could match
  // the package's x.bmp.
  EXPECT_EQ(finder.FindAsset(kPictureFolder, std::string("x\0y", 3)), "");
  // The folder argument is checked as strictly as the name: "../package" would otherwise reach a
  // real x.bmp.
  EXPECT_EQ(finder.FindAssetFile("x", "../package/Picture", kImageExtensions, 2), "");
  EXPECT_EQ(finder.FindAssetFile("../x", "Picture", kImageExtensions, -1), "");
}

// The first lookup caches the folder listing. Sky.png, added afterwards, stays unseen, and the
// answer stays the bare path until ForgetListings drops the cache.
TEST_F(AssetFinderTest, FileAddedAfterTheFirstLookupWaitsForForgetListings) {
  TAssetFinder finder(Game(), WithPackage());
  EXPECT_EQ(finder.FindAsset(kPictureFolder, "Sky"), Game() + "Picture/Sky");
  Touch("game/Picture/Sky.png");
  EXPECT_EQ(finder.FindAsset(kPictureFolder, "Sky"), Game() + "Picture/Sky");
  finder.ForgetListings();
  EXPECT_EQ(finder.FindAsset(kPictureFolder, "Sky"), Game() + "Picture/Sky.png");
}

// Settings() gives no package option, so only the game folder is searched. The current folder
// holds Sky.png, but the answer is still the bare path in the game folder.
TEST_F(AssetFinderTest, WithoutPackageTheCurrentFolderIsNeverSearched) {
  Touch("cwd/Picture/Sky.png");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Root() + "cwd");
  TAssetFinder finder(Game(), Settings());
  const std::string result = finder.FindAsset(kPictureFolder, "Sky");
  // The previous current folder is restored before the check and before TearDown removes the test
  // folder that the process would otherwise still be standing in.
  std::filesystem::current_path(previous);
  EXPECT_EQ(result, Game() + "Picture/Sky");
}

// Game files match without regard to letter case. A missing one still gives its path in the game
// folder under the name as asked, and a name leading out of the folder gives "".
TEST_F(AssetFinderTest, GameFilesMatchWithoutRegardToLetterCase) {
  Touch("game/Yarrow.ldb");
  TAssetFinder finder(Game(), WithPackage());
  EXPECT_EQ(finder.FindGameFile("yarrow.LDB"), Game() + "Yarrow.ldb");
  EXPECT_EQ(finder.FindGameFile("Save01.lsd"), Game() + "Save01.lsd");
  EXPECT_EQ(finder.FindGameFile("../Yarrow.ldb"), "");
}

}  // namespace
