/*
 * Checks the reading of files that must be regular files. It covers a whole-file read with a size
 * limit, separate statuses for missing, special and oversized files, and TCheckedFile, which keeps
 * hold of the file it checked. Each failed result carries a one-line problem text that names the
 * path.
 */
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/NonRegularFiles.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// 1 MiB, far above any file written here.
constexpr uint64_t kLimit = 1 << 20;

// All tests share one folder under gtest's temporary directory, created if it is missing.
fs::path Folder() {
  const fs::path folder = fs::path(testing::TempDir()) / "yarrow-regular-file";
  fs::create_directories(folder);
  return folder;
}

TEST(RegularFile, ReadsAPlainFileWholeAndThroughALink) {
  const fs::path file = Folder() / "plain.ini";
  const std::string text = "[Yarrow]\nGameTitle=A\n";
  std::ofstream(file, std::ios::binary) << text;
  const fs::path link = Folder() / "link.ini";
  // Removing the link first lets a rerun create it again.
  fs::remove(link);
  fs::create_symlink(file, link);
  for (const fs::path& path : {file, link}) {
    const TFileContents read = ReadRegularFile(path.string(), kLimit);
    EXPECT_EQ(read.status, TFileOpenStatus::Opened) << read.problem;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), text);
  }
  // Exactly the limit is still read.
  EXPECT_EQ(ReadRegularFile(file.string(), text.size()).status, TFileOpenStatus::Opened);
  // The text is 21 bytes, so a limit of 21 reads it and a limit of 20 refuses it.
  EXPECT_EQ(ReadRegularFile(file.string(), text.size() - 1).status, TFileOpenStatus::TooLarge);
}

TEST(RegularFile, MissingFileIsToldApartFromAnUnreadableOne) {
  const TFileContents read = ReadRegularFile((Folder() / "none.ini").string(), kLimit);
  EXPECT_EQ(read.status, TFileOpenStatus::Missing);
  EXPECT_NE(read.problem.find("none.ini"), std::string::npos);
}

TEST(RegularFile, SpecialFilesAreRefusedAtOnceInOneLine) {
  // These statuses follow the order of kSpecialFiles; the last kind is refused for its size, not
  // as a special file.
  const TFileOpenStatus expected[] = {TFileOpenStatus::NotRegular, TFileOpenStatus::NotRegular,
                                      TFileOpenStatus::NotRegular, TFileOpenStatus::TooLarge};
  for (size_t i = 0; i < std::size(kSpecialFiles); ++i) {
    const fs::path path = Folder() / "special.ini";
    MakeSpecialFile(kSpecialFiles[i].kind, path);
    const auto start = std::chrono::steady_clock::now();
    const TFileContents read = ReadRegularFile(path.string(), kLimit);
    const TCheckedFile held(path.string(), kLimit);
    // A special file must be refused without blocking, so both checks together stay under a
    // second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << kSpecialFiles[i].name;
    EXPECT_EQ(read.status, expected[i]) << kSpecialFiles[i].name;
    EXPECT_TRUE(read.bytes.empty()) << kSpecialFiles[i].name;
    EXPECT_EQ(read.problem.find('\n'), std::string::npos) << kSpecialFiles[i].name;
    EXPECT_NE(read.problem.find(path.string()), std::string::npos) << kSpecialFiles[i].name;
    EXPECT_EQ(held.Status(), expected[i]) << kSpecialFiles[i].name;
    EXPECT_EQ(held.LibraryPath(), "") << kSpecialFiles[i].name;
    fs::remove_all(path);
  }
}

TEST(RegularFile, AHeldFileStaysTheOneCheckedWhenItsNameIsSwapped) {
  const fs::path path = Folder() / "font.sf2";
  std::ofstream(path, std::ios::binary) << "checked";
  TCheckedFile held(path.string(), kLimit);
  ASSERT_TRUE(held.IsOpen()) << held.Problem();
  fs::remove(path);
  // Replacing the checked name with a link to /dev/zero must not change what LibraryPath reads: it
  // still reaches the file held open.
  fs::create_symlink("/dev/zero", path);
  const TFileContents again = ReadRegularFile(held.LibraryPath(), kLimit);
  EXPECT_EQ(std::string(again.bytes.begin(), again.bytes.end()), "checked");

  // Moving hands over the open file and leaves the source closed.
  TCheckedFile moved = std::move(held);
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_FALSE(held.IsOpen());  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
  fs::remove(path);
}

}  // namespace
}  // namespace platform
