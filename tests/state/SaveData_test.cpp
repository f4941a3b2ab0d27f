// Save files: slot names and folders, what a save holds, loading whole, partial,
// damaged and padded files, and saves that cannot be written.
#include "state/SaveData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "files/LD_Dump.h"
#include "files/LcfMusic.h"
#include "support/SaveFixture.h"

namespace fs = std::filesystem;

namespace {

// Serialises the whole save, the magic and every chunk, into bytes.
std::vector<uint8_t> Bytes(TLcfgSaveData& saveData) {
  TMemoryStream stream;
  saveData.SaveToStream(stream);
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

// The top-level chunks of a save: id and body.
std::vector<std::pair<int32_t, std::vector<uint8_t>>> Chunks(const std::vector<uint8_t>& bytes) {
  // After the magic, top-level chunks run to the end of the stream with no terminating zero id,
  // unlike the chunks inside a record; each header gives its body's length.
  TMemoryStream stream(bytes);
  ReadMagic(stream, kSaveMagic);
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> chunks;
  while (stream.Position() < stream.Size()) {
    const TChunkHeader chunk = ReadChunkHeader(stream);
    std::vector<uint8_t> body(static_cast<size_t>(chunk.Length));
    stream.Read(body.data(), chunk.Length);
    chunks.emplace_back(chunk.Id, std::move(body));
  }
  return chunks;
}

void AppendChunk(std::vector<uint8_t>& bytes, int32_t id, const std::vector<uint8_t>& body) {
  TMemoryStream stream;
  // Writes one chunk, its id, length and body, and appends its bytes.
  WriteChunk(stream, id, body);
  bytes.insert(bytes.end(), stream.Bytes().begin(), stream.Bytes().end());
}

std::vector<uint8_t> ReadAll(const std::string& path) { return ReadFileBytes(path); }

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

class SaveDataTest : public testing::Test {
 protected:
  // A game in progress that differs from a new game in every kind of field.
  void PlaySome() {
    TLcfgSystem& system = fixture_.System();
    system.SceneIndex = kSceneField;
    system.FrameCounter = 1234;
    system.SetSwitch(7, true);
    system.SetVariable(3, -55);
    system.MessagePosition = 0;
    system.FaceIndex = 5;
    system.LastSaveSlot = 4;
    TLcfMusic music;
    music.Name = "Town";
    music.Volume = 80;
    system.MemorisedMusic = music;
    system.SetSystemMusic(TSystemMusicKind::Inn, music);
    system.SetTransition(TTransitionKind::TeleportShow, 9);
  }

  SaveFixture fixture_{false};
  // A reference into fixture_, which is declared first and so is built before it.
  TLcfgSaveData& saveData_ = *fixture_.saveData;
};

TEST_F(SaveDataTest, SlotFilesAreNumberedWithTwoDigits) {
  EXPECT_EQ(saveData_.SlotPath(3), fixture_.gameFolder + "Save03.lsd");
  EXPECT_EQ(saveData_.SlotPath(15), fixture_.gameFolder + "Save15.lsd");
  // Numbers pad to two digits but are never cut: 123 gives Save123.
  EXPECT_EQ(saveData_.SlotPath(123), fixture_.gameFolder + "Save123.lsd");
}

TEST_F(SaveDataTest, SavedAndLoadedStateIsTheSame) {
  PlaySome();
  ASSERT_TRUE(saveData_.SaveSlot(2));
  // The JSON dump of all state compares the game before and after; SavedAt takes the fixture's
  // fixed time, kFixedSaveTime.
  const std::string saved = fixture_.Json();
  EXPECT_EQ(saveData_.Header().SavedAt, kFixedSaveTime);

  saveData_.ResetAll();
  ASSERT_NE(fixture_.Json(), saved);
  ASSERT_TRUE(saveData_.LoadSlot(2));
  EXPECT_EQ(fixture_.Json(), saved);
  EXPECT_TRUE(fs::exists(saveData_.SlotPath(2)));
  // No file with .tmp appended is left beside the slot.
  EXPECT_FALSE(fs::exists(saveData_.SlotPath(2) + ".tmp"));
}

TEST_F(SaveDataTest, AllFifteenChunksAreWrittenInOrder) {
  const auto chunks = Chunks(Bytes(saveData_));
  ASSERT_EQ(chunks.size(), 15u);
  // Ids 100 to 114, one for each chunk, in ascending order.
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(chunks[static_cast<size_t>(i)].first, 100 + i);
  // Nothing plugged in yet: the body of an empty record or list.
  EXPECT_EQ(chunks[2].second, std::vector<uint8_t>{0});
}

TEST_F(SaveDataTest, EmptyPartyWritesOnlyTheTimeInTheHeader) {
  const auto header = Chunks(Bytes(saveData_)).at(0).second;
  TMemoryStream stream(header);
  EXPECT_EQ(ReadNumber(stream), 1);
  const int64_t length = ReadLength(stream);
  // The header holds chunk 1 with an 8-byte body, the size of the SavedAt double, then the 0 that
  // ends the record; with no party nothing else is written.
  EXPECT_EQ(length, 8);
  stream.SetPosition(stream.Position() + length);
  EXPECT_EQ(ReadNumber(stream), 0);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(SaveDataTest, PartyFillsTheHeader) {
  saveData_.describeParty = [](TLcfgSaveHeader& header) {
    header.LeaderName = "Alex";
    header.SetFace(1, "Faces", 3);
  };
  // The bytes go to a temporary stream and are dropped; saving serves only to run describeParty
  // into the header.
  saveData_.SaveToStream(*std::make_unique<TMemoryStream>());
  EXPECT_EQ(saveData_.Header().LeaderName, "Alex");
  EXPECT_EQ(saveData_.Header().FaceFile(1), "Faces");
  EXPECT_EQ(saveData_.Header().FaceIndex(1), 3);
  // Face slot 4 was never set and -1 lies outside the slots: they read as an empty file name and
  // index 0.
  EXPECT_EQ(saveData_.Header().FaceFile(4), "");
  EXPECT_EQ(saveData_.Header().FaceIndex(-1), 0);
}

TEST_F(SaveDataTest, FileEndingAfterTheHeaderLeavesTheRestReset) {
  const std::string reset = ObjectToJson(fixture_.System());
  const auto chunks = Chunks(Bytes(saveData_));
  // The save's opening bytes, followed only by header chunk 100.
  std::vector<uint8_t> bytes = {11, 'L', 'c', 'f', 'S', 'a', 'v', 'e', 'D', 'a', 't', 'a'};
  AppendChunk(bytes, 100, chunks.at(0).second);
  int afterLoad = 0;
  saveData_.afterLoad = [&] { ++afterLoad; };

  // PlaySome runs after reset was captured, so the load must reset every chunk the file lacks.
  PlaySome();
  saveData_.LoadFromBytes(bytes);
  EXPECT_EQ(ObjectToJson(fixture_.System()), reset);
  EXPECT_EQ(saveData_.Header().SavedAt, kFixedSaveTime);
  // afterLoad runs once, even for a file that holds only the header.
  EXPECT_EQ(afterLoad, 1);
}

TEST_F(SaveDataTest, UnknownChunksAreSkipped) {
  PlaySome();
  std::vector<uint8_t> bytes = Bytes(saveData_);
  const std::string saved = fixture_.Json();
  // Chunk 115 lies just past the last id and 7 lies below all of them; both are skipped, the empty
  // one as well.
  AppendChunk(bytes, 115, {1, 2, 3});
  AppendChunk(bytes, 7, {});
  saveData_.ResetAll();
  saveData_.LoadFromBytes(bytes);
  EXPECT_EQ(fixture_.Json(), saved);
}

TEST_F(SaveDataTest, DamagedSaveFailsAndLeavesANewGame) {
  const std::string reset = fixture_.Json();
  PlaySome();
  std::vector<uint8_t> bytes = Bytes(saveData_);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut short", {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)}},
      {"wrong magic", {3, 'A', 'B', 'C', 100, 0}},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The game is changed before each case, so matching reset shows that the failed load left a
    // new game, not the one in progress.
    PlaySome();
    WriteAll(saveData_.SlotPath(5), c.bytes);
    EXPECT_FALSE(saveData_.LoadSlot(5));
    // Unlike a missing slot, a damaged one sets LastError.
    EXPECT_FALSE(saveData_.LastError().empty());
    EXPECT_EQ(fixture_.Json(), reset);
  }
}

TEST_F(SaveDataTest, MissingSlotIsNotLoaded) {
  PlaySome();
  const std::string playing = fixture_.Json();
  // A slot with no file fails quietly: no error, and the running game is untouched.
  EXPECT_FALSE(saveData_.LoadSlot(9));
  EXPECT_TRUE(saveData_.LastError().empty());
  EXPECT_EQ(fixture_.Json(), playing);
}

TEST_F(SaveDataTest, ReadingAHeaderNeverChangesTheGame) {
  PlaySome();
  saveData_.describeParty = [](TLcfgSaveHeader& header) { header.LeaderName = "Alex"; };
  ASSERT_TRUE(saveData_.SaveSlot(1));
  // The system state before the header: a header read must still not take it.
  const auto chunks = Chunks(ReadAll(saveData_.SlotPath(1)));
  std::vector<uint8_t> reordered = {11, 'L', 'c', 'f', 'S', 'a', 'v', 'e', 'D', 'a', 't', 'a'};
  // Chunk 101 is written before header chunk 100, so ReadHeader has to pass over it without
  // applying it.
  AppendChunk(reordered, 101, chunks.at(1).second);
  AppendChunk(reordered, 100, chunks.at(0).second);
  WriteAll(saveData_.SlotPath(2), reordered);
  // Only part of the magic, so the file cannot be read.
  WriteAll(saveData_.SlotPath(3), {11, 'L', 'c', 'f'});

  saveData_.ResetAll();
  const std::string reset = fixture_.Json();
  EXPECT_TRUE(saveData_.ReadHeader(2));
  EXPECT_EQ(saveData_.Header().LeaderName, "Alex");
  EXPECT_FALSE(saveData_.ReadHeader(3));
  // A failed read clears the header: the earlier LeaderName is gone.
  EXPECT_EQ(saveData_.Header().LeaderName, "");
  EXPECT_FALSE(saveData_.ReadHeader(4));
  // Slot 4 has no file, and SavedAt reads 0.
  EXPECT_EQ(saveData_.Header().SavedAt, 0.0);
  saveData_.Header().Clear();
  // Once the header is cleared, all state must equal the reset dump taken before the reads.
  EXPECT_EQ(fixture_.Json(), reset);
}

TEST_F(SaveDataTest, FailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(saveData_.SaveSlot(1));
  const std::vector<uint8_t> old = ReadAll(saveData_.SlotPath(1));
  PlaySome();

  // The slot's name is taken by a folder: the rename fails and nothing is left behind.
  fs::create_directories(saveData_.SlotPath(2) + "/keep");
  // SaveSlot fails and sets LastError, the folder and its content stay, and no .tmp file remains
  // in the save folder.
  EXPECT_FALSE(saveData_.SaveSlot(2));
  EXPECT_FALSE(saveData_.LastError().empty());
  EXPECT_TRUE(fs::is_directory(saveData_.SlotPath(2) + "/keep"));
  for (const auto& entry : fs::directory_iterator(fs::path(saveData_.SlotPath(2)).parent_path())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
  // Slot 1, saved earlier, keeps its bytes.
  EXPECT_EQ(ReadAll(saveData_.SlotPath(1)), old);
}

// Names a game folder may plant beside the slots: links to the user's files and a
// folder at the temporary name of earlier versions. Saving writes none of their targets
// and leaves a regular slot file.
TEST_F(SaveDataTest, PlantedLinksAndNamesAreNeverWrittenThrough) {
  const fs::path victim = fs::path(testing::TempDir()) / "users-own-file";
  const std::vector<uint8_t> precious = {'m', 'i', 'n', 'e'};
  struct TCase {
    const char* what;
    std::string planted;
    bool folder;
  };
  const TCase cases[] = {
      {"link at the slot", saveData_.SlotPath(1), false},
      {"link at the old temporary name", saveData_.SlotPath(2) + ".tmp", false},
      {"link at a temporary-looking name", saveData_.SlotPath(3) + ".AAAAAA.tmp", false},
      {"folder at the old temporary name", saveData_.SlotPath(4) + ".tmp", true},
  };
  int32_t slot = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The linked-to file is rewritten for each case, so a change made in any case shows.
    WriteAll(victim.string(), precious);
    if (c.folder) fs::create_directories(c.planted);
    else fs::create_symlink(victim, c.planted);
    ASSERT_TRUE(saveData_.SaveSlot(slot)) << saveData_.LastError();
    EXPECT_EQ(ReadAll(victim.string()), precious);
    // symlink_status does not follow a link, so this holds only if the slot is now a regular file
    // rather than the planted link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(saveData_.SlotPath(slot))));
    EXPECT_TRUE(saveData_.LoadSlot(slot));
    ++slot;
  }
}

TEST_F(SaveDataTest, StaleTemporariesAreCleanedAndFreshOnesKept) {
  // A temporary is the slot's name, a six-character part and .tmp.
  const std::string stale = saveData_.SlotPath(1) + ".Q1w2E3.tmp";
  const std::string fresh = saveData_.SlotPath(1) + ".R4t5Y6.tmp";
  const std::string otherSlot = saveData_.SlotPath(2) + ".U7i8O9.tmp";
  for (const std::string& path : {stale, fresh, otherSlot}) WriteAll(path, {1, 2, 3});
  // Two hours old counts as stale; the fresh file keeps the current time.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  fs::last_write_time(stale, old);
  fs::last_write_time(otherSlot, old);
  // Saving slot 1 removes only slot 1's stale temporary; its fresh one and slot 2's old one stay.
  ASSERT_TRUE(saveData_.SaveSlot(1));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));  // perhaps another player's save in progress
  EXPECT_TRUE(fs::exists(otherSlot));

  // Opening the save screen clears every slot's, past a minute; files that are no
  // temporary of a slot stay, whatever their age.
  const std::string notASlot = saveData_.SaveFolderPath() + "Save16.lsd.A1b2C3.tmp";
  const std::string notTemporary = saveData_.SlotPath(3) + ".A1b2C3.bak";
  const std::string killedSave = saveData_.SlotPath(15) + ".Z9y8X7.tmp";
  for (const std::string& path : {notASlot, notTemporary, killedSave}) {
    WriteAll(path, {1, 2, 3});
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(90));
  }
  // The old temporaries of slots 2 and 15 both go; Save16 lies past slot 15 and .bak is not a
  // temporary, so both of those stay whatever their age.
  saveData_.RemoveStaleTemporaries();
  EXPECT_FALSE(fs::exists(otherSlot));
  EXPECT_FALSE(fs::exists(killedSave));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(notASlot));
  EXPECT_TRUE(fs::exists(notTemporary));
}

// Two players saving one slot at once: each writes a file of its own, and whichever
// rename comes last leaves a whole save.
TEST_F(SaveDataTest, SavesOfOneSlotAtOnceLeaveOneWholeSave) {
  // A second fixture on the same save folder acts as the other player.
  SaveFixture other{false, TSaveFolder{saveData_.SaveFolderPath(), false, {}, {}}};
  PlaySome();
  std::atomic<bool> failed = false;
  auto saveMany = [&failed](TLcfgSaveData* data) {
    for (int i = 0; i < 30; ++i) {
      if (!data->SaveSlot(5)) failed = true;
    }
  };
  // Each thread saves slot 5 thirty times; none may fail, and the slot must load afterwards.
  std::thread a(saveMany, &saveData_), b(saveMany, other.saveData.get());
  a.join();
  b.join();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(saveData_.LoadSlot(5)) << saveData_.LastError();
}

TEST_F(SaveDataTest, APipeNamedLikeASaveIsNoSave) {
  const std::string pipe = saveData_.SlotPath(6);
  // mkfifo makes a named pipe at the slot's path; opening a pipe for reading waits for a writer,
  // so the test would hang if either call opened it as a file.
  ASSERT_EQ(std::system(("mkfifo '" + pipe + "'").c_str()), 0);
  EXPECT_FALSE(saveData_.ReadHeader(6));
  EXPECT_FALSE(saveData_.LoadSlot(6));
}

// A game that cannot be written where it is saves in the data folder, under the name of
// where it came from (an archive); without a data folder saving is refused, not moved to
// a temporary folder where saves could vanish.
TEST(SaveFolder, UnwritableGamesSaveInTheDataFolder) {
  const std::string data = UniqueTestFolder("data");
  const std::string game = UniqueTestFolder("game") + "MyGame/";
  fs::create_directories(game);
  TSaveFolder folder;
  folder.gameFolder = game;
  folder.useDataFolder = true;
  // Only XDG_DATA_HOME is set, and it points at the test's data folder.
  folder.environment = [data](const std::string& name) -> std::optional<std::string> {
    if (name == "XDG_DATA_HOME") return data;
    return std::nullopt;
  };
  {
    SaveFixture fixture(false, folder);
    const std::string name = SaveFolderName(game);
    EXPECT_TRUE(name.starts_with("MyGame-")) << name;
    // The slot lies under a saves folder in the data folder, in a folder named after the game
    // folder plus a suffix.
    EXPECT_EQ(fixture.saveData->SlotPath(1), data + "Yarrow/saves/" + name + "/Save01.lsd");
    ASSERT_TRUE(fixture.saveData->SaveSlot(1)) << fixture.saveData->LastError();
    EXPECT_TRUE(fixture.saveData->LoadSlot(1)) << fixture.saveData->LastError();
    // Nothing was written into the game folder.
    EXPECT_TRUE(fs::is_empty(game));
  }
  // With place set, the name comes from the archive's name, Quest, not from the game folder.
  folder.place = "/downloads/Quest.zip";
  EXPECT_TRUE(SaveFolderOf(folder).starts_with(data + "Yarrow/saves/Quest-")) << SaveFolderOf(folder);

  // With no environment variables at all there is no data folder, so saving fails with
  // kNoSaveFolderText and loads and header reads fail as well.
  folder.environment = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  SaveFixture homeless(false, folder);
  EXPECT_FALSE(homeless.saveData->SaveSlot(1));
  EXPECT_EQ(homeless.saveData->LastError(), kNoSaveFolderText);
  EXPECT_FALSE(homeless.saveData->LoadSlot(1));
  EXPECT_FALSE(homeless.saveData->ReadHeader(1));
  fs::remove_all(data);
}

TEST(SaveFolder, EveryGameHasItsOwnNameInTheDataFolder) {
  const std::string base = (fs::path(testing::TempDir()) / "games").string();
  fs::create_directories(base + "/a/Quest");
  fs::create_directories(base + "/b/Quest");
  // Two games whose folders share a name in different places get different names.
  EXPECT_NE(SaveFolderName(base + "/a/Quest"), SaveFolderName(base + "/b/Quest"));
  // A trailing slash, or a .. that comes back to the same folder, gives the same name.
  EXPECT_EQ(SaveFolderName(base + "/a/Quest/"), SaveFolderName(base + "/a/Quest"));
  EXPECT_EQ(SaveFolderName(base + "/a/Quest/../Quest"), SaveFolderName(base + "/a/Quest"));
  // Even degenerate paths give a name usable as a single folder: not empty, with no slash, and not
  // starting with two dots.
  for (const std::string& game : {base + "/a/..", std::string("/"), std::string("")}) {
    const std::string name = SaveFolderName(game);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_NE(name.substr(0, 2), "..") << name;
  }
}

TEST_F(SaveDataTest, NewGameNeedsAStartPosition) {
  std::vector<int32_t> moved;
  saveData_.moveParty = [&](int32_t map, int32_t x, int32_t y) { moved = {map, x, y}; };
  PlaySome();
  try {
    // The fixture's map tree has no start position yet, so NewGame throws EGameError and the party
    // is not moved.
    saveData_.NewGame();
    FAIL() << "no error";
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), "You must set a starting party position.");
  }
  EXPECT_TRUE(moved.empty());

  fixture_.mapTree.StartPosition.PartyMapId = 4;
  fixture_.mapTree.StartPosition.PartyX = 10;
  fixture_.mapTree.StartPosition.PartyY = 12;
  // With a start position, NewGame moves the party there and resets the variables: variable 3
  // reads 0 again.
  saveData_.NewGame();
  EXPECT_EQ(moved, (std::vector<int32_t>{4, 10, 12}));
  EXPECT_EQ(saveData_.System().GetVariable(3), 0);
}

TEST_F(SaveDataTest, PluggedObjectsAreResetSavedAndLoaded) {
  TLcfMusic party;  // any record stands in for a later runtime object
  std::vector<std::string> resets;
  // Plug ties an object to a chunk id with a reset callback, and PlugUnsaved adds a reset that is
  // never saved; ResetAll runs them in the order plugged.
  saveData_.Plug(kSavePartyChunk, &party, [&] {
    resets.push_back("party");
    party.Clear();
  });
  saveData_.PlugUnsaved([&] { resets.push_back("monsters"); });
  saveData_.ResetAll();
  EXPECT_EQ(resets, (std::vector<std::string>{"party", "monsters"}));

  party.Name = "Kept";
  // The name saved as Kept returns on load over Lost, and the dump shows the object under Party.
  const std::vector<uint8_t> bytes = Bytes(saveData_);
  party.Name = "Lost";
  saveData_.LoadFromBytes(bytes);
  EXPECT_EQ(party.Name, "Kept");
  EXPECT_NE(fixture_.Json().find("\"Party\": {"), std::string::npos);
  // party is a local of this test, so the plug is replaced with null before it goes out of scope.
  saveData_.Plug(kSavePartyChunk, nullptr, nullptr);
}

}  // namespace
