/*
 * Exercises the format's lowest layer: variable-length 32-bit numbers, counted strings and magics,
 * chunk headers and bodies, and the memory and file streams beneath them. A number is written as
 * big-endian groups of seven bits, with the high bit of each byte meaning another group follows. A
 * chunk is an id number, a length number and that many body bytes. A body is read under a read
 * limit, so it cannot run into the next chunk, and the depth of such limits is capped. Bad input
 * ends either as a short read (EStreamReadError) or as a malformed value (ELcfReadError), and the
 * tests pin down which error each case gives.
 */
#include "files/LcfStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/ChunkBytes.h"

namespace {

struct TNumberCase {
  int32_t value;
  TByteVector bytes;
};

// 300 is 2·128 + 44, so its first byte is 0x80|2 = 0x82 and its last is 44 = 0x2C. Negative values
// use all 32 bits, so -1 needs five bytes with a top group of 0xF, and the lowest value needs 0x88
// followed by empty groups.
const TNumberCase kNumbers[] = {
    {0, {0x00}},
    {127, {0x7F}},
    {128, {0x81, 0x00}},
    {300, {0x82, 0x2C}},
    {16383, {0xFF, 0x7F}},
    {16384, {0x81, 0x80, 0x00}},
    {(1 << 21) - 1, {0xFF, 0xFF, 0x7F}},
    {1 << 21, {0x81, 0x80, 0x80, 0x00}},
    {(1 << 28) - 1, {0xFF, 0xFF, 0xFF, 0x7F}},
    {1 << 28, {0x81, 0x80, 0x80, 0x80, 0x00}},
    {2147483647, {0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
    {-1, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
    {-2147483647 - 1, {0x88, 0x80, 0x80, 0x80, 0x00}},
};

TEST(LcfNumberTest, WritesFewestBytesAndReadsThemBack) {
  for (const auto& c : kNumbers) {
    TMemoryStream out;
    WriteNumber(out, c.value);
    const auto written = out.Bytes();
    EXPECT_EQ(TByteVector(written.begin(), written.end()), c.bytes) << c.value;
    EXPECT_EQ(NumberSize(c.value), static_cast<int>(c.bytes.size())) << c.value;

    TMemoryStream in(c.bytes);
    EXPECT_EQ(ReadNumber(in), c.value);
    // The reader must stop right after the last group instead of reading ahead.
    EXPECT_EQ(in.Position(), static_cast<int64_t>(c.bytes.size()));
  }
}

TEST(LcfNumberTest, WithLengthPutsTheByteCountFirst) {
  TMemoryStream out;
  // With the flag set, the number's own byte count comes first: 2 before the two bytes of 300, and
  // 5 before the five bytes of -1.
  WriteNumber(out, 300, true);
  WriteNumber(out, -1, true);
  const auto bytes = out.Bytes();
  EXPECT_EQ(TByteVector(bytes.begin(), bytes.end()), (TByteVector{0x02, 0x82, 0x2C, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(LcfNumberTest, LeadingZeroGroupsReadAsTheSameValue) {
  // Longer than needed but within 32 bits: the value is what the groups add up to.
  TMemoryStream in(TByteVector{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x85, 0x00, 0x80, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_EQ(ReadNumber(in), 5 << 7);
  EXPECT_EQ(ReadNumber(in), -1);
}

TEST(LcfNumberTest, ValuesBeyond32BitsAreRefused) {
  const TByteVector cases[] = {
      {0x9F, 0xFF, 0xFF, 0xFF, 0x7F},        // bit 32 set in the top group
      {0x81, 0x80, 0x80, 0x80, 0x80, 0x00},  // 2^35
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
  };
  for (const auto& bytes : cases) {
    TMemoryStream in(bytes);
    EXPECT_THROW(ReadNumber(in), ELcfReadError);
  }
}

TEST(LcfNumberTest, NumberRunningOffTheEndIsAShortRead) {
  // An empty stream, a lone continuation byte and a number cut off after three bytes all end in a
  // short read with the stream's fixed message.
  for (const TByteVector& bytes : {TByteVector{}, TByteVector{0x80}, TByteVector{0x81, 0xFF, 0xFF}}) {
    TMemoryStream in(bytes);
    try {
      ReadNumber(in);
      ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
    } catch (const EStreamReadError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
  }
}

TEST(LcfStringTest, CountedStringsAndMagics) {
  TMemoryStream out;
  WriteCountedString(out, "LctMapTree");
  WriteCountedString(out, "");
  out.SetPosition(0);
  EXPECT_EQ(ReadCountedString(out), "LctMapTree");
  EXPECT_EQ(ReadCountedString(out), "");

  TMemoryStream magic(Join(TByteVector{10}, "LctMapTree"));
  EXPECT_NO_THROW(ReadMagic(magic, "LctMapTree"));
}

TEST(LcfStringTest, WrongMagicGivesTheUnreadableFileMessage) {
  const TByteVector cases[] = {
      Join(TByteVector{10}, "LctMapTree"),   // another file's magic
      Join(TByteVector{11}, "LctDataBasf"),  // same length, other text
      {0x8F, 0xFF, 0xFF, 0xFF, 0x7F},        // a foreign file: no buffer is sized from it
      {},
  };
  for (const auto& bytes : cases) {
    TMemoryStream in(bytes);
    try {
      ReadMagic(in, "LctDataBase");
      ADD_FAILURE() << "accepted a wrong magic";
    } catch (const EGameError& e) {
      if (!bytes.empty()) {
        // For any non-empty input the message is compared exactly; for an empty stream only the
        // exception type is checked.
        EXPECT_STREQ(e.what(), "Event script referenced a \"shigunichi\" that does not exist.");
      }
    }
  }
}

TEST(LcfStringTest, StringLongerThanTheStreamAllocatesNothing) {
  TMemoryStream huge(TByteVector{0x87, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
  // A length of 0x7FFFFFFF exceeds the one byte left, so reading fails as a short read. The five
  // bytes of -1 give a negative length, which is a format error instead.
  EXPECT_THROW(ReadCountedString(huge), EStreamReadError);
  TMemoryStream negative(TByteVector{0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
  EXPECT_THROW(ReadCountedString(negative), ELcfReadError);
}

TEST(LcfChunkTest, BodyIsReadOnlyWithinItsChunk) {
  // Chunk 5 of length 2, then chunk 6 of length 1.
  TMemoryStream in(TByteVector{0x05, 0x02, 0xAA, 0xBB, 0x06, 0x01, 0xCC});
  const TChunkHeader first = ReadChunkHeader(in);
  EXPECT_EQ(first.Id, 5);
  EXPECT_EQ(first.Length, 2);
  // Inside the callback the stream is limited to the two body bytes, so a third byte, or any read
  // past them, throws.
  ReadChunkBody(in, first.Length, [&] {
    EXPECT_EQ(in.Remaining(), 2);
    EXPECT_EQ(in.ReadByte(), 0xAA);
    EXPECT_EQ(in.ReadByte(), 0xBB);
    EXPECT_THROW(in.ReadByte(), EStreamReadError);
    uint8_t two[2];
    EXPECT_THROW(in.Read(two, 1), EStreamReadError);
  });
  // A body that reads less is skipped to its end.
  const TChunkHeader second = ReadChunkHeader(in);
  ReadChunkBody(in, second.Length, [] {});
  EXPECT_EQ(second.Id, 6);
  // The second header and its single body byte end at byte 7; the empty callback read nothing, yet
  // the stream still sits past the body.
  EXPECT_EQ(in.Position(), 7);
}

TEST(LcfChunkTest, TopLevelChunksRunToTheEndOfTheStream) {
  TMemoryStream in(TByteVector{0x0B, 0x02, 0x01, 0x02, 0x1A, 0x00, 0x0C, 0x01, 0x07});
  std::vector<int32_t> ids;
  std::vector<int> firstBytes;
  ReadChunksToEnd(in, [&](int32_t id) {
    ids.push_back(id);
    // Chunk 26 has length 0, so it is not read from. The other bodies are read only in part, and
    // the loop still moves on to the next header.
    if (id != 26) firstBytes.push_back(in.ReadByte());  // a body may be read in part
    return true;
  });
  EXPECT_EQ(ids, (std::vector<int32_t>{11, 26, 12}));
  EXPECT_EQ(firstBytes, (std::vector<int>{1, 7}));

  in.SetPosition(0);
  ids.clear();
  ReadChunksToEnd(in, [&](int32_t id) {
    ids.push_back(id);
    return false;  // stop after the first
  });
  EXPECT_EQ(ids, std::vector<int32_t>{11});
  // Returning false stops the loop at the end of the first chunk, 1 + 1 + 2 = 4 bytes in.
  EXPECT_EQ(in.Position(), 4);
}

TEST(LcfChunkTest, LengthsAreCheckedBeforeUse) {
  struct TCase {
    const char* what;
    TByteVector bytes;
    bool malformed;  // ELcfReadError rather than a short read
  };
  const TCase cases[] = {
      {"negative", {0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, true},
      {"past the end", {0x01, 0x05, 0x00, 0x00}, false},
      {"huge", {0x01, 0x87, 0xFF, 0xFF, 0xFF, 0x7F}, false},
  };
  for (const auto& c : cases) {
    TMemoryStream in(c.bytes);
    if (c.malformed) {
      EXPECT_THROW(ReadChunkHeader(in), ELcfReadError) << c.what;
    } else {
      EXPECT_THROW(ReadChunkHeader(in), EStreamReadError) << c.what;
    }
  }
  // Inside a parent chunk of 3 bytes, a child claiming 3 runs past its parent.
  TMemoryStream nested(TByteVector{0x01, 0x03, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00});
  const TChunkHeader parent = ReadChunkHeader(nested);
  ReadChunkBody(nested, parent.Length, [&] { EXPECT_THROW(ReadChunkHeader(nested), EStreamReadError); });
}

TEST(LcfChunkTest, NestingIsBounded) {
  TMemoryStream in(TByteVector(16, 0));
  std::vector<std::unique_ptr<TReadLimit>> levels;
  // Each TReadLimit counts as one level of nesting for as long as it lives. One past kMaxNesting
  // throws, and freeing the levels allows a new one.
  for (int i = 0; i < TStream::kMaxNesting; ++i) levels.push_back(std::make_unique<TReadLimit>(in, 16));
  EXPECT_THROW(TReadLimit(in, 16), ELcfReadError);
  levels.clear();
  EXPECT_NO_THROW(TReadLimit(in, 16));
}

TEST(LcfStreamTest, MemoryStreamMixesWritingSeekingAndReading) {
  TMemoryStream stream;
  for (int i = 0; i < 1000; ++i) stream.WriteByte(static_cast<uint8_t>(i));
  EXPECT_EQ(stream.Size(), 1000);
  stream.SetPosition(10);
  EXPECT_EQ(stream.Size(), 1000);  // seeking back keeps what was written
  EXPECT_EQ(stream.ReadByte(), 10);
  stream.WriteByte(0xEE);  // overwrites position 11
  stream.SetPosition(1000);
  stream.Write("xyz", 3);
  EXPECT_EQ(stream.Size(), 1003);
  stream.SetPosition(11);
  EXPECT_EQ(stream.ReadByte(), 0xEE);
  stream.SetPosition(1001);
  EXPECT_EQ(stream.ReadByte(), 'y');
  // Seeking exactly to Size is allowed, as the seek to 1000 above shows, but going past it or
  // below 0 throws.
  EXPECT_THROW(stream.SetPosition(1004), EStreamReadError);
  EXPECT_THROW(stream.SetPosition(-1), EStreamReadError);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_THROW(stream.ReadByte(), EStreamReadError);
}

TEST(LcfStreamTest, FileStreamsCrossTheirBufferBoundaries) {
  const auto path = std::filesystem::path(testing::TempDir()) / "lcf_stream_test.bin";
  {
    TFileStream out(path, TFileMode::Create);
    // Writes 100000 numbers of up to four bytes each, the largest being 3699963, followed by a
    // 200000-byte block. All of it must read back in order.
    for (int32_t i = 0; i < 100000; ++i) WriteNumber(out, i * 37);
    const TByteVector big(200000, 0x5A);
    out.Write(big.data(), static_cast<int64_t>(big.size()));
    out.Flush();
  }
  TFileStream in(path, TFileMode::Read);
  for (int32_t i = 0; i < 100000; ++i) ASSERT_EQ(ReadNumber(in), i * 37);
  TByteVector big(200000);
  in.Read(big.data(), static_cast<int64_t>(big.size()));
  EXPECT_EQ(big, TByteVector(200000, 0x5A));
  EXPECT_EQ(in.Position(), in.Size());
  EXPECT_THROW(in.ReadByte(), EStreamReadError);
  // Back to the start, across the buffer, and through a memory copy of the whole file.
  in.SetPosition(0);
  EXPECT_EQ(ReadNumber(in), 0);
  TMemoryStream copy;
  copy.LoadFromFile(path);
  EXPECT_EQ(copy.Size(), in.Size());
  std::filesystem::remove(path);
}

TEST(LcfStreamTest, MissingFileIsNamedInTheError) {
  const auto path = std::filesystem::path(testing::TempDir()) / "no_such_file.ldb";
  try {
    TFileStream in(path, TFileMode::Read);
    ADD_FAILURE() << "opened a missing file";
  } catch (const EGameError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path.string() + "\".");
  }
}

// A pipe, a folder or a device by a game file's name is refused at once: reading one
// would block or never end.
TEST(LcfStreamTest, OnlyRegularFilesAreOpenedForReading) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "not-regular";
  std::filesystem::create_directories(folder / "Map0001.lmu");
  const auto pipe = folder / "Map0002.lmu";
  // Quotes the path for the shell. The test relies on mkfifo and /dev/zero, so it needs a POSIX
  // system.
  ASSERT_EQ(std::system(("mkfifo '" + pipe.string() + "'").c_str()), 0);
  for (const auto& path : {folder / "Map0001.lmu", pipe, std::filesystem::path("/dev/zero")}) {
    EXPECT_THROW(TFileStream(path, TFileMode::Read), EGameError) << path;
    EXPECT_THROW(ReadFileBytes(path), EGameError) << path;
  }
}

TEST(LcfStreamTest, ChunkWriterPutsTheBodySizeFirst) {
  TMemoryStream out;
  const TByteVector body(200, 7);
  WriteChunk(out, 1000, body);
  const auto bytes = out.Bytes();
  // Id 1000 is 7·128 + 104, which gives 0x87 0x68, and length 200 is 1·128 + 72, which gives 0x81
  // 0x48. With the body, that makes 204 bytes.
  EXPECT_EQ(TByteVector(bytes.begin(), bytes.begin() + 4), (TByteVector{0x87, 0x68, 0x81, 0x48}));
  EXPECT_EQ(bytes.size(), 204u);
}

}  // namespace
