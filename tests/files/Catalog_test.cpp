/*
 * Tests a chunked record format and the sorted, indexed lists built on it. A record describes each
 * field by a numeric id, and saving writes changed fields as id, length and body, using
 * variable-length numbers, then a zero terminator. A list writes its count, then each element's
 * index and body. Loading resets the defaults first, skips chunks it does not know and refuses bad
 * bodies with ELcfReadError or EStreamReadError. Most load tests run twice: once from memory and
 * once a byte at a time, so every chunk straddles the stream's window.
 */
#include "files/Catalog.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "files/ChunkBytes.h"
#include "files/LcfMusic.h"
#include "files/SampleRecords.h"

namespace {

using R = TSampleRecord;

// The chunks a default TSampleRecord always writes: the fixed rect, the empty block,
// the label, the music and the empty list.
const TByteVector kAlwaysWritten = Join(TByteVector{R::kRect, 16}, TByteVector(16, 0),       //
                                        TByteVector{R::kValues, 0},                           //
                                        TByteVector{R::kLabel, 5}, "(OFF)",                    //
                                        TByteVector{R::kMusic, 8, 0x01, 0x05}, "(OFF)", TByteVector{0x00},  //
                                        TByteVector{R::kElements, 1, 0x00});

// Every record body ends in a zero byte, so a record with no chunks at all is just that byte.
TByteVector Record(const TByteVector& chunks) { return Join(chunks, TByteVector{0x00}); }

// A list whose elements carry their position in the file as Value.
TCatalogOf<TSampleItem> ListOf(const std::vector<int32_t>& indexes) {
  TCatalogOf<TSampleItem> list;
  // ListOf({1, 2, 5}) gives Values 10, 11 and 12 at indexes 1, 2 and 5, so a test can tell which
  // input position an element came from after sorting or renumbering.
  for (size_t i = 0; i < indexes.size(); ++i) list.GetOrCreate(indexes[i]).Value = static_cast<int32_t>(i + 10);
  return list;
}

// Each field is set away from its default: a negative Number, a Small wider than one byte, Flag 0
// against its default 1, an emptied Label and a child record. A round trip of this record
// therefore exercises every kind of chunk.
TSampleRecord FullRecord() {
  TSampleRecord r;
  r.Name = "\x83\x5e\x83\x43";  // code page 932 text
  r.Number = -1;
  r.Small = 300;
  r.Flag = 0;
  r.Ratio = -2.25;
  r.Rect[0] = 2;
  r.Rect[3] = -6;
  r.ValueCount = 3;
  r.Values.Resize(6);
  r.Values.Set<int16_t>(2, -5);
  // An empty Label differs from its "(OFF)" default, so it is still written, as a zero-length
  // chunk.
  r.Label.clear();
  r.Music.Name = "Battle1";
  r.Music.FadeIn = 1500;
  r.Music.Balance = 0;
  r.Elements.GetOrCreate(2).Name = "two";
  r.Elements.GetOrCreate(1).Value = 1 << 28;
  r.Child = std::make_unique<TSampleRecord>();
  r.Child->Number = 12;
  return r;
}

// Setting Number to 300 adds the chunk kNumber, length 2, body 0x82 0x2C (2·128 + 44, seven bits
// per byte, high bit meaning more follows) ahead of the chunks a default record writes anyway.
TEST(CatalogRecordTest, DefaultsAreLeftOutAndAlwaysWrittenKindsAreNot) {
  TSampleItem item(1);
  EXPECT_EQ(SaveBytes(item), TByteVector{0x00});
  TSampleRecord record;
  EXPECT_EQ(SaveBytes(record), Record(kAlwaysWritten));
  record.Number = 300;
  EXPECT_EQ(SaveBytes(record), Record(Join(TByteVector{R::kNumber, 0x02, 0x82, 0x2C}, kAlwaysWritten)));
}

// The straddling load must rebuild the same bytes as the in-memory load, not just the same field
// values.
TEST(CatalogRecordTest, RoundTripIsByteIdentical) {
  TSampleRecord original = FullRecord();
  const TByteVector bytes = SaveBytes(original);
  TSampleRecord copy;
  LoadBytes(copy, bytes);
  EXPECT_EQ(SaveBytes(copy), bytes);
  TSampleRecord straddling;
  LoadBytesByteAtATime(straddling, bytes);
  EXPECT_EQ(SaveBytes(straddling), bytes);
  EXPECT_EQ(copy.Name, original.Name);
  EXPECT_EQ(copy.Number, -1);
  EXPECT_EQ(copy.Small, 300);
  EXPECT_EQ(copy.Flag, 0);
  EXPECT_EQ(copy.Ratio, -2.25);
  EXPECT_EQ(copy.Rect[3], -6);
  EXPECT_EQ(copy.Values, original.Values);
  EXPECT_EQ(copy.Label, "");  // an empty string that is not skipped stays empty
  EXPECT_EQ(copy.Music, original.Music);
  EXPECT_EQ(Indexes(copy.Elements), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(copy.Elements.Find(2)->Name, "two");
  ASSERT_TRUE(copy.Child);
  EXPECT_EQ(copy.Child->Number, 12);
}

// An empty body still resets every field, so Label returns to "(OFF)" and Number to its default 7,
// instead of keeping what FullRecord set.
TEST(CatalogRecordTest, ReadingRestoresDefaultsFirst) {
  TSampleRecord record = FullRecord();
  LoadBytes(record, Record({}));
  EXPECT_EQ(SaveBytes(record), SaveBytes(*std::make_unique<TSampleRecord>()));
  EXPECT_EQ(record.Label, "(OFF)");
  EXPECT_EQ(record.Number, 7);
}

// One chunk case: the bytes of a record body and what reading them must give.
struct TRecordCase {
  const char* what;
  TByteVector bytes;
  std::function<void(const TSampleRecord&)> check;
};

TEST(CatalogRecordTest, ChunkCases) {
  const TRecordCase cases[] = {
      {"empty label chunk reads as empty, not as the cleared value",
       Record(TByteVector{R::kLabel, 0}),
       [](const R& r) { EXPECT_EQ(r.Label, ""); }},
      {"unknown chunks of any length are skipped",
       Record(Join(TByteVector{0x83, 0x74, 3, 1, 2, 3}, TByteVector{R::kNumber, 1, 9}, TByteVector{99, 0},
                   TByteVector{R::kSmall, 1, 4})),
       [](const R& r) {
         // The unknown id 0x83 0x74 (3·128 + 116 = 500) carries a three-byte body and id 99
         // carries none; both are stepped over, and the known chunks around them still load.
         EXPECT_EQ(r.Number, 9);
         EXPECT_EQ(r.Small, 4);
       }},
      {"a real of length 4 keeps its default",
       Record(TByteVector{R::kRatio, 4, 0, 0, 0x80, 0x3F}),
       [](const R& r) { EXPECT_EQ(r.Ratio, 0.5); }},
      {"a byte of length 2 and a fixed field of another size keep theirs",
       Record(TByteVector{R::kFlag, 2, 0, 0, R::kRect, 4, 1, 0, 0, 0}),
       [](const R& r) {
         // A length-2 body is not a byte and a 4-byte body is not the 16-byte rect, so both are
         // ignored and Flag stays at its default 1.
         EXPECT_EQ(r.Flag, 1);
         EXPECT_EQ(r.Rect[0], 0);
       }},
      {"a later chunk with the same id overwrites",
       Record(TByteVector{R::kNumber, 1, 1, R::kName, 1, 'a', R::kNumber, 1, 2}),
       [](const R& r) {
         // Name, read between the two kNumber chunks, is unaffected by the second one.
         EXPECT_EQ(r.Number, 2);
         EXPECT_EQ(r.Name, "a");
       }},
      {"chunks in any order",
       Record(TByteVector{R::kSmall, 1, 3, R::kNumber, 1, 5}),
       [](const R& r) {
         EXPECT_EQ(r.Number, 5);
         EXPECT_EQ(r.Small, 3);
       }},
      {"a narrow integer keeps the low bits and leaves its neighbours alone",
       Record(TByteVector{R::kSmall, 3, 0x84, 0xA2, 0x70, R::kFlag, 1, 9}),  // 70000
       [](const R& r) {
         // The body 0x84 0xA2 0x70 is 4·16384 + 34·128 + 112 = 70000; int16 Small keeps 70000 −
         // 65536 = 4464. The Flag and Ratio checks show the narrow write touched no neighbouring
         // field.
         EXPECT_EQ(r.Small, static_cast<int16_t>(70000 & 0xFFFF));
         EXPECT_EQ(r.Flag, 9);
         EXPECT_EQ(r.Ratio, 0.5);
       }},
      {"an integer body longer than its number is skipped to its end",
       Record(TByteVector{R::kNumber, 3, 0x05, 0xEE, 0xEE, R::kSmall, 1, 6}),
       [](const R& r) {
         // The number 5 uses one of the three body bytes; the reader jumps to the chunk's end,
         // past 0xEE 0xEE, so kSmall is read as a chunk of its own.
         EXPECT_EQ(r.Number, 5);
         EXPECT_EQ(r.Small, 6);
       }},
      {"a nested body shorter than its chunk does not disturb the parent",
       Record(Join(TByteVector{R::kMusic, 6, 0x03, 0x01, 0x21, 0x00, 0xEE, 0xEE}, TByteVector{R::kNumber, 1, 8})),
       [](const R& r) {
         // The music body 03 01 21 00 sets Volume to 0x21 = 33 and ends, and the parent resumes
         // after all six bytes, skipping the two trailing 0xEE.
         EXPECT_EQ(r.Music.Volume, 33);
         EXPECT_EQ(r.Number, 8);
       }},
      {"a nested record given twice holds only the later chunk",
       Record(TByteVector{R::kMusic, 7, 0x03, 0x01, 0x21, 0x04, 0x01, 0x22, 0x00, R::kMusic, 4, 0x02, 0x01, 0x09, 0x00}),
       [](const R& r) {
         // The second kMusic chunk resets the music before reading, so Volume and Tempo, which the
         // first chunk set to 33 and 34, return to 100 and only FadeIn 9 survives.
         EXPECT_EQ(r.Music.FadeIn, 9);
         EXPECT_EQ(r.Music.Volume, 100);
         EXPECT_EQ(r.Music.Tempo, 100);
       }},
      {"a nested record given after a higher id holds its own chunk",
       Record(TByteVector{R::kElements, 1, 0x00, R::kMusic, 4, 0x03, 0x01, 0x21, 0x00}),
       [](const R& r) {
         // Name was not in the chunk, so it keeps its default "(OFF)".
         EXPECT_EQ(r.Music.Volume, 33);
         EXPECT_EQ(r.Music.Name, "(OFF)");
       }},
      {"a block takes its size from its chunk, whatever the count says",
       Record(TByteVector{R::kValueCount, 1, 10, R::kValues, 4, 1, 0, 2, 0}),
       [](const R& r) {
         // A four-byte block holds two int16 values, even though ValueCount says 10; reading index
         // 9, past what is held, returns 0.
         EXPECT_EQ(r.ValueCount, 10);
         EXPECT_EQ(r.HeldValues(), 2);
         EXPECT_EQ(r.Values.Get<int16_t>(1), 2);
         EXPECT_EQ(r.Values.Get<int16_t>(9), 0);
       }},
  };
  // Chunks read from memory and chunks that straddle the stream's window read alike.
  for (const auto load : {LoadBytes, LoadBytesByteAtATime}) {
    // Each case is loaded into a fresh record, so no state carries over between cases or loaders.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      TSampleRecord record;
      ASSERT_NO_THROW(load(record, c.bytes));
      c.check(record);
    }
  }
}

TEST(CatalogRecordTest, BlockWriterNeverReadsPastTheBuffer) {
  TSampleRecord record;
  record.ValueCount = 10;  // larger than the 4 bytes held
  record.Values.Resize(4);
  record.Values.Set<int16_t>(1, 7);
  const TByteVector bytes = SaveBytes(record);
  TSampleRecord copy;
  LoadBytes(copy, bytes);
  // The block is written at its held 4 bytes, not at ValueCount·2 = 20, and it reads back at that
  // size.
  EXPECT_EQ(copy.Values.ByteSize(), 4);
  EXPECT_EQ(SaveBytes(copy), bytes);

  record.ValueCount = 1;  // smaller: only the counted part is written
  LoadBytes(copy, SaveBytes(record));
  // One counted int16 gives 2 bytes, so the reloaded block shrinks from 4.
  EXPECT_EQ(copy.Values.ByteSize(), 2);
}

// Hostile bodies: each must stop the load with the given error, never crash.
struct THostileCase {
  const char* what;
  TByteVector bytes;
  bool malformed;  // ELcfReadError; otherwise a short read
};

// A length past the end, a number running over its chunk or a missing terminator are short reads.
// A negative length or an id wider than 32 bits is malformed.
TEST(CatalogRecordTest, HostileChunksAreReadErrors) {
  const THostileCase cases[] = {
      {"negative length", Record(TByteVector{R::kName, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), true},
      {"length past the end", TByteVector{R::kName, 0x20, 'a', 'b', 0x00}, false},
      {"huge block length", TByteVector{R::kValues, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, false},
      {"nested chunk past its parent",
       Record(Join(TByteVector{R::kMusic, 4, 0x01, 0x05}, "(OFF)", TByteVector{0x00})),
       false},
      {"number continuing past its chunk", Record(TByteVector{R::kNumber, 1, 0x82, 0x2C}), false},
      {"nested body running past its chunk", Record(TByteVector{R::kMusic, 2, 0x03, 0x01, 0x21, 0x00}), false},
      {"id overflowing 32 bits", TByteVector{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, true},
      {"no terminator", TByteVector{R::kNumber, 1, 9}, false},
  };
  for (const auto load : {LoadBytes, LoadBytesByteAtATime}) {
    for (const auto& c : cases) {
      TSampleRecord record;
      if (c.malformed) {
        EXPECT_THROW(load(record, c.bytes), ELcfReadError) << c.what;
      } else {
        EXPECT_THROW(load(record, c.bytes), EStreamReadError) << c.what;
      }
    }
  }
}

// A record nesting its child `depth` levels down.
TByteVector NestedChildren(int depth) {
  // Starts from a childless body, just the terminator. Each level wraps the previous body in a
  // kChild chunk and closes it with a new terminator.
  TByteVector body{0x00};
  for (int level = 0; level < depth; ++level) {
    TMemoryStream out;
    WriteChunk(out, R::kChild, body);
    WriteNumber(out, 0);
    const auto bytes = out.Bytes();
    body.assign(bytes.begin(), bytes.end());
  }
  return body;
}

// Exactly kMaxNesting levels load and one more is refused. 10000 levels fail with the same read
// error, so the limit holds far past the boundary.
TEST(CatalogRecordTest, NestingDepthIsBounded) {
  TSampleRecord shallow;
  EXPECT_NO_THROW(LoadBytes(shallow, NestedChildren(TStream::kMaxNesting)));
  TSampleRecord deep;
  EXPECT_THROW(LoadBytes(deep, NestedChildren(TStream::kMaxNesting + 1)), ELcfReadError);
  EXPECT_THROW(LoadBytes(deep, NestedChildren(10000)), ELcfReadError);
}

// Equal saved bytes stand in for comparing every field, the child record included.
TEST(CatalogRecordTest, AssignCopiesThroughTheEncoding) {
  TSampleRecord source = FullRecord();
  TSampleRecord target;
  target.Assign(source);
  EXPECT_EQ(SaveBytes(target), SaveBytes(source));
}

// Assigning to itself must not lose data: a copy that cleared the target first would empty the
// source too.
TEST(CatalogRecordTest, AssigningARecordOrListToItselfKeepsIt) {
  TSampleRecord record = FullRecord();
  const TByteVector bytes = SaveBytes(record);
  record.Assign(record);
  EXPECT_EQ(SaveBytes(record), bytes);
  TCatalogOf<TSampleItem> list = ListOf({1, 4});
  list.Assign(list);
  EXPECT_EQ(Indexes(list), (std::vector<int32_t>{1, 4}));
}

// Describes chunk 999 only, and keeps the writer's default reach.
class TFarFieldRecord : public TCatalogBaseItem {
 public:
  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    if (id == 999) var.SetInteger(&Value, 0);
  }
  int32_t Value = 0;
};

// Value 1 saves as id 999 = 0x87 0x67 (7·128 + 103), length 1, body 1, then the terminator.
// Without a LastFieldId override the writer reaches that id.
TEST(CatalogRecordTest, WriterAsksAboutEveryIdUpTo999) {
  TFarFieldRecord record;
  record.Value = 1;
  EXPECT_EQ(SaveBytes(record), (TByteVector{0x87, 0x67, 0x01, 0x01, 0x00}));
}

// SetData checks the field kind against what it is given: a block needs TBlockData, a fixed field
// needs plain memory, and a null streamable is refused.
TEST(CatalogRecordTest, DescribingAFieldWithTheWrongDataIsRefused) {
  TCatalogVarData var;
  int32_t fixed = 0;
  TBlockData block;
  EXPECT_THROW(var.SetData(vdBlock, &fixed, 4), std::logic_error);
  EXPECT_THROW(var.SetData(vdFixed, &block, 4), std::logic_error);
  EXPECT_THROW(var.SetData(vdFixed, static_cast<TStreamable*>(nullptr)), std::logic_error);
}

// An empty list writes only its count of zero.
TEST(CatalogListTest, EmptyListIsOneZeroByte) {
  TCatalogOf<TSampleItem> list;
  EXPECT_EQ(SaveBytes(list), TByteVector{0x00});
}

// For {2, 1, 2, 1}, index 1 last appears at file position 3 (Value 13) and index 2 at position 2
// (Value 12); the later copy replaces the earlier one.
TEST(CatalogListTest, ReadingSortsByIndexAndKeepsTheLaterDuplicate) {
  struct TCase {
    std::vector<int32_t> fileOrder;
    std::vector<int32_t> indexes;
    std::vector<int32_t> values;  // the file position (+10) each element came from
  };
  const TCase cases[] = {
      {{3, 1, 2}, {1, 2, 3}, {11, 12, 10}},
      {{1, 2, 2}, {1, 2}, {10, 12}},
      {{2, 1, 2, 1}, {1, 2}, {13, 12}},
      {{0, 5, 9}, {0, 5, 9}, {10, 11, 12}},
  };
  for (const auto& c : cases) {
    // Spell the list body out, in file order.
    TMemoryStream body;
    WriteNumber(body, static_cast<int32_t>(c.fileOrder.size()));
    for (size_t i = 0; i < c.fileOrder.size(); ++i) {
      WriteNumber(body, c.fileOrder[i]);
      // Each element body is chunk 2 with the one-byte body i + 10, then a terminator; the checks
      // read it back as Value.
      body.Write(TByteVector{0x02, 0x01, static_cast<uint8_t>(i + 10), 0x00}.data(), 4);
    }
    const auto bytes = body.Bytes();
    TCatalogOf<TSampleItem> list;
    LoadBytes(list, TByteVector(bytes.begin(), bytes.end()));
    EXPECT_EQ(Indexes(list), c.indexes);
    std::vector<int32_t> values;
    for (int32_t i = 0; i < list.Count(); ++i) values.push_back(list.ItemAt(i)->Value);
    EXPECT_EQ(values, c.values);
  }
}

// The bytes are count 2, index 1, an empty body, then nothing. The list ends empty, losing the {1,
// 2} it held before the load.
TEST(CatalogListTest, FailedReadLeavesTheListEmpty) {
  TCatalogOf<TSampleItem> list = ListOf({1, 2});
  // Two entries promised, one given.
  EXPECT_THROW(LoadBytes(list, TByteVector{0x02, 0x01, 0x00}), EStreamReadError);
  EXPECT_EQ(list.Count(), 0);
  // A count far beyond the bytes reserves nothing large and fails at the end.
  EXPECT_THROW(LoadBytes(list, TByteVector{0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00}), EStreamReadError);
  // The count 0x87 FF FF FF 7F is 7·2^28 + 2^28 − 1 = 2147483647; the read fails at the missing
  // second element, and the list is empty again.
  EXPECT_EQ(list.Count(), 0);
}

// 50000 elements arrive in descending index order, each with an empty body, and must come out
// sorted from 1 upward.
TEST(CatalogListTest, LargeListInReverseOrderLoadsSorted) {
  constexpr int32_t kCount = 50000;
  TMemoryStream body;
  WriteNumber(body, kCount);
  for (int32_t index = kCount; index >= 1; --index) {
    WriteNumber(body, index);
    WriteNumber(body, 0);
  }
  // Writing left the position at the end, so the stream is rewound before reading.
  body.SetPosition(0);
  TCatalogOf<TSampleItem> list;
  list.LoadFromStream(body);
  ASSERT_EQ(list.Count(), kCount);
  for (int32_t i = 0; i < kCount; ++i) ASSERT_EQ(list.ItemAt(i)->Index, i + 1);
}

// Elements read from a file live in memory their list holds in blocks: they must survive
// the list being moved, go before that memory when another list is moved over it or it
// is read again, and live side by side with elements made one at a time.
TEST(CatalogListTest, ReadElementsLiveAsLongAsTheirList) {
  const auto bytesOf = [](TCatalogOf<TSampleItem> source) { return SaveBytes(source); };
  TCatalogOf<TSampleItem> list;
  LoadBytes(list, bytesOf(ListOf({1, 2, 3})));
  list.GetOrCreate(4).Value = 40;
  // Remove drops index 2 without renumbering, so 1, 3 and 4 remain; Delete renumbers instead.
  list.Remove(2);
  TCatalogOf<TSampleItem> moved(std::move(list));
  EXPECT_EQ(Indexes(moved), (std::vector<int32_t>{1, 3, 4}));
  TCatalogOf<TSampleItem> target;
  LoadBytes(target, bytesOf(ListOf({7, 8})));
  // The move assignment replaces a list that holds read elements, so those must go along with its
  // memory.
  target = std::move(moved);
  EXPECT_EQ(Indexes(target), (std::vector<int32_t>{1, 3, 4}));
  // Index 3 still carries Value 12 from its original file position 2, through a reload, a move and
  // a move assignment.
  EXPECT_EQ(target.Find(3)->Value, 12);
  EXPECT_EQ(target.Find(4)->Value, 40);
  // The moved-from list reads again, and so does the target, over its own elements.
  LoadBytes(list, SaveBytes(target));
  LoadBytes(target, bytesOf(ListOf({5})));
  EXPECT_EQ(Indexes(list), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(Indexes(target), (std::vector<int32_t>{5}));
}

// An element larger than a block of the list's memory gets a block of its own.
class THugeItem : public TCatalogItem {
 public:
  // Clear runs in the constructor so that Bytes starts from the state Clear defines.
  explicit THugeItem(int32_t index) : TCatalogItem(index) { Clear(); }
  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    if (id == 1) var.SetData(vdFixed, Bytes.data(), static_cast<int64_t>(Bytes.size()));
  }
  // The writer asks only about id 1, unlike TFarFieldRecord, which keeps the reach up to 999.
  int32_t LastFieldId() const override { return 1; }
  void Clear() override {
    TCatalogItem::Clear();
    Bytes.fill(0);
  }
  std::array<uint8_t, 100000> Bytes{};
};

TEST(CatalogListTest, ElementsLargerThanABlockAreRead) {
  TCatalogOf<THugeItem> list;
  // The last byte carries the index, so the check proves the far end of each 100000-byte element
  // was read.
  for (int32_t index = 1; index <= 3; ++index) list.GetOrCreate(index).Bytes[99999] = static_cast<uint8_t>(index);
  TCatalogOf<THugeItem> copy;
  LoadBytes(copy, SaveBytes(list));
  ASSERT_EQ(copy.Count(), 3);
  for (int32_t index = 1; index <= 3; ++index) EXPECT_EQ(copy.Find(index)->Bytes[99999], index);
}

TEST(CatalogListTest, GetOrCreateInsertsInOrder) {
  TCatalogOf<TSampleItem> list = ListOf({1, 2, 7});
  TSampleItem& five = list.GetOrCreate(5);
  EXPECT_EQ(five.Index, 5);
  EXPECT_EQ(Indexes(list), (std::vector<int32_t>{1, 2, 5, 7}));
  // Asking again for an existing index returns the same element with its Value, 12, kept.
  EXPECT_EQ(&list.GetOrCreate(7), list.Find(7));
  EXPECT_EQ(list.GetOrCreate(7).Value, 12);
  list.GetOrCreate(9);
  // A negative index sorts ahead of every other, and 9 goes after the last.
  list.GetOrCreate(-3);
  EXPECT_EQ(Indexes(list), (std::vector<int32_t>{-3, 1, 2, 5, 7, 9}));
}

TEST(CatalogListTest, DeleteRenumbersTheElementsAfter) {
  TCatalogOf<TSampleItem> list = ListOf({1, 2, 3, 4});
  // Deleting index 2 shifts every later element down by one index.
  list.Delete(2);
  EXPECT_EQ(Indexes(list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list.Find(2)->Value, 12);  // the former 3
  EXPECT_EQ(list.Find(3)->Value, 13);
  list.Delete(8);  // not there: nothing happens
  EXPECT_EQ(list.Count(), 3);
}

// Find returns null for gaps, for indexes past the last and for 0; ItemAt returns null outside 0
// to Count − 1.
TEST(CatalogListTest, LookupsAppendAndResize) {
  TCatalogOf<TSampleItem> list = ListOf({1, 2, 5});
  EXPECT_EQ(list.Find(2)->Value, 11);   // the fast path
  EXPECT_EQ(list.Find(5)->Value, 12);   // past a gap
  EXPECT_EQ(list.Find(3), nullptr);
  EXPECT_EQ(list.Find(6), nullptr);     // beyond the last
  EXPECT_EQ(list.Find(0), nullptr);
  EXPECT_EQ(list.ItemAt(2)->Index, 5);
  EXPECT_EQ(list.ItemAt(3), nullptr);
  EXPECT_EQ(list.ItemAt(-1), nullptr);
  // Append takes the last index plus one: 5 + 1 = 6.
  EXPECT_EQ(list.Append().Index, 6);
  list.Resize(3);
  EXPECT_EQ(Indexes(list), (std::vector<int32_t>{1, 2, 3}));
  // Resize gives fresh default elements 1 to 3, so index 1's Value drops from 10 to 0.
  EXPECT_EQ(list.Find(1)->Value, 0);
  list.Clear();
  EXPECT_EQ(list.Append().Index, 1);
  list.GetOrCreate(2147483647);
  // After index 2147483647, Append has no next index left, so it throws.
  EXPECT_THROW(list.Append(), EGameError);
}

TEST(CatalogListTest, AssignMakesADeepCopy) {
  TCatalogOf<TSampleItem> source = ListOf({2, 4});
  source.Find(4)->Name = "four";
  TCatalogOf<TSampleItem> copy = ListOf({1});
  // The target's own element 1 is dropped, and the copies are separate objects from the source's.
  copy.Assign(source);
  EXPECT_EQ(Indexes(copy), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(copy.Find(4)->Name, "four");
  EXPECT_NE(copy.Find(4), source.Find(4));
  EXPECT_EQ(SaveBytes(copy), SaveBytes(source));
}

TEST(CatalogListTest, ListRoundTripIsByteIdentical) {
  TCatalogOf<TSampleItem> list = ListOf({1, 3, 300});
  list.Find(3)->Name = "three";
  const TByteVector bytes = SaveBytes(list);
  // The first bytes are count 3, index 1, then chunk 2 with length 1, index 1's Value chunk. Index
  // 300 later encodes as 0x82 0x2C.
  EXPECT_EQ(TByteVector(bytes.begin(), bytes.begin() + 4), (TByteVector{0x03, 0x01, 0x02, 0x01}));
  TCatalogOf<TSampleItem> copy;
  LoadBytes(copy, bytes);
  EXPECT_EQ(SaveBytes(copy), bytes);
}

TEST(LcfMusicTest, DefaultsAndEncoding) {
  TLcfMusic music;
  EXPECT_EQ(music.Name, "(OFF)");
  EXPECT_EQ(music.FadeIn, 0);
  EXPECT_EQ(music.Volume, 100);
  EXPECT_EQ(music.Tempo, 100);
  EXPECT_EQ(music.Balance, 50);
  // The default name "(OFF)" is written even though it is the default; the other defaults are left
  // out.
  EXPECT_EQ(SaveBytes(music), Join(TByteVector{0x01, 0x05}, "(OFF)", TByteVector{0x00}));
  music.Name.clear();
  music.FadeIn = 2000;
  music.Balance = 0;
  // An empty name writes 01 00, FadeIn 2000 writes id 2 with body 0x8F 0x50 (15·128 + 80), and
  // Balance 0 writes id 5 with body 0. Volume and Tempo stay at default and are left out.
  EXPECT_EQ(SaveBytes(music), (TByteVector{0x01, 0x00, 0x02, 0x02, 0x8F, 0x50, 0x05, 0x01, 0x00, 0x00}));
  TLcfMusic copy;
  LoadBytes(copy, SaveBytes(music));
  EXPECT_EQ(copy, music);
}

TEST(LcfMusicTest, SoundHasNoFadeIn) {
  TLcfSound sound;
  // The id-2 chunk (fade-in for music) is ignored on read and not written back; id 3 sets Volume
  // to 0x50 = 80.
  LoadBytes(sound, TByteVector{0x01, 0x02, 'o', 'k', 0x02, 0x01, 0x09, 0x03, 0x01, 0x50, 0x00});
  EXPECT_EQ(sound.Name, "ok");
  EXPECT_EQ(sound.Volume, 80);
  EXPECT_EQ(SaveBytes(sound), (TByteVector{0x01, 0x02, 'o', 'k', 0x03, 0x01, 0x50, 0x00}));
}

TEST(LcfMusicTest, AssignCopiesOnlyTheSameClass) {
  TLcfMusic music;
  music.Name = "Town";
  music.Tempo = 120;
  TLcfMusic copy;
  copy.Assign(music);
  EXPECT_EQ(copy, music);
  TLcfSound sound;
  // The music's fields are not taken, so the sound stays equal to a default one.
  sound.Assign(music);
  EXPECT_EQ(sound, TLcfSound());
}

}  // namespace
