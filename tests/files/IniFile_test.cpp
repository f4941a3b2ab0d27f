/*
 * Checks TIniFile: it parses text in which section and key names match in any letter case and only
 * the first of duplicate keys counts, rewrites that text after writes, and reads any path that is
 * not a regular file as empty, with a problem message naming the path.
 */
#include "files/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/NonRegularFiles.h"

namespace fs = std::filesystem;

namespace {

TEST(IniFile, SectionsAndKeysMatchInAnyCaseAndTheFirstKeyCounts) {
  TIniFile ini;
  // The input mixes "\r\n" and "\n" line ends and includes a key before any section, a comment, a
  // header without its closing bracket and a line with no "=", so each of these is parsed here.
  ini.Parse("orphan=1\r\n; a comment\n[Yarrow]\r\n  GameTitle = My Game \r\nGAMETITLE=Second\n"
            "[other]\nKey=a\n[YARROW]\nFullPackageFlag=1\n[unclosed\nKey=b\nnot a pair\n");
  EXPECT_EQ(ini.ReadString("yarrow", "gametitle", "-"), "My Game");
  EXPECT_EQ(ini.ReadInteger("Yarrow", "FullPackageFlag", 0), 1);  // the section named again goes on
  EXPECT_EQ(ini.ReadString("Other", "KEY", "-"), "a");
  EXPECT_EQ(ini.ReadString("unclosed", "Key", "-"), "b");
  EXPECT_FALSE(ini.HasKey("", "orphan"));
  EXPECT_EQ(ini.ReadInteger("Yarrow", "GameTitle", 7), 7);  // not a number

  ini.WriteString("yarrow", "gametitle", "Changed");
  ini.WriteString("New", "Key", "v");
  // Text() ends every line with "\r\n" and merges the second [YARROW] into the first Yarrow
  // section. It drops the duplicate GAMETITLE, the orphan key, the comment and the line with no
  // pair, closes the unclosed header, and appends the new section last.
  EXPECT_EQ(ini.Text(),
            "[Yarrow]\r\nGameTitle=Changed\r\nFullPackageFlag=1\r\n[other]\r\nKey=a\r\n[unclosed]\r\nKey=b\r\n"
            "[New]\r\nKey=v\r\n");
}

TEST(IniFile, AFileThatIsNoRegularFileReadsAsEmptyAndSaysWhy) {
  const fs::path folder = fs::path(testing::TempDir()) / "yarrow-ini";
  fs::create_directories(folder);
  const fs::path path = folder / "Yarrow.ini";
  for (const TSpecialFileCase& file : kSpecialFiles) {
    MakeSpecialFile(file.kind, path);
    const TIniFile ini(path.string());
    EXPECT_EQ(ini.Text(), "") << file.name;
    EXPECT_NE(ini.Problem().find(path.string()), std::string::npos) << file.name << ": " << ini.Problem();
    // Nor is anything but a regular file replaced by a save.
    if (file.kind == TSpecialFile::HugeFile) continue;
    EXPECT_NE(ini.Save(), std::nullopt) << file.name;
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path))) << file.name;
  }
  fs::remove_all(path);
  const TIniFile missing(path.string());
  // A file that does not exist is not a problem: Problem() stays empty, unlike for the special
  // files above.
  EXPECT_EQ(missing.Problem(), "");
  std::ofstream(path) << "[Yarrow]\nGameTitle=T\n";
  EXPECT_EQ(TIniFile(path.string()).ReadString("Yarrow", "GameTitle", ""), "T");
}

}  // namespace
