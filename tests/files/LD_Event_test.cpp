/*
 * Checks event scripts, event pages, page conditions, events, event lists and move routes. Script
 * bytes are parsed into lines and encoded back unchanged. The tests also cover parameter access
 * past the count, deep copies, hostile script bytes refused with the unreadable-file message, and
 * how a page stores its script in a size chunk and a bytes chunk. Absent chunks must give
 * defaults, lookups must raise their own messages, and move route commands are read from raw
 * bytes.
 */
#include "files/LD_Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ChunkBytes.h"
#include "files/SampleMaps.h"

namespace {

// Three lines: message "Hi"; code 10220 at indent 1 with 5, -1, 300; the end line.
const TByteVector kScriptBytes = Join(TByteVector{0xCE, 0x7E, 0x00, 0x02}, "Hi", TByteVector{0x00},  //
                                      TByteVector{0xCF, 0x6C, 0x01, 0x00, 0x03, 0x05},              //
                                      TByteVector{0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x82, 0x2C},        //
                                      TByteVector{0x00, 0x00, 0x00, 0x00});

// Parses a whole script from a memory stream over the given bytes.
TLcfEventScriptList Parse(const TByteVector& bytes) {
  TLcfEventScriptList list;
  TMemoryStream stream(bytes);
  list.ParseScript(stream);
  return list;
}

// Encodes the list back into a byte vector so that it can be compared with the input.
TByteVector Encode(const TLcfEventScriptList& list) {
  TMemoryStream stream;
  list.EncodeScript(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

// Copies the parameters into a vector so that the whole list can be compared at once.
std::vector<int32_t> ParamsOf(const TLcfEventScriptLine& line) { return {line.Params().begin(), line.Params().end()}; }

TEST(EventScriptTest, ParsesHandBuiltLinesAndEncodesThemBack) {
  const TLcfEventScriptList list = Parse(kScriptBytes);
  ASSERT_EQ(list.LineCount(), 3);
  EXPECT_EQ(list.LineAt(0).Code, 10110);
  EXPECT_EQ(list.LineAt(0).Text, "Hi");
  EXPECT_EQ(list.LineAt(0).ParamCount(), 0);
  EXPECT_EQ(list.LineAt(1).Code, 10220);
  EXPECT_EQ(list.LineAt(1).Indent, 1);
  EXPECT_EQ(ParamsOf(list.LineAt(1)), (std::vector<int32_t>{5, -1, 300}));
  // The end line equals a default-constructed line.
  EXPECT_EQ(list.LineAt(2), TLcfEventScriptLine{});
  // Encoding the parsed list must give kScriptBytes back exactly, end line included.
  EXPECT_EQ(Encode(list), kScriptBytes);
}

TEST(EventScriptTest, ParametersBeyondTheCountReadAsZeroAndIgnoreWrites) {
  TLcfEventScriptLine line;
  EXPECT_EQ(line.Param(0), 0);
  // A count of 2 makes indexes 0 and 1 valid. Writes to 2 and to -1 fall outside that range and
  // are dropped.
  line.SetParamCount(2);
  line.SetParam(1, 7);
  line.SetParam(2, 9);
  line.SetParam(-1, 9);
  EXPECT_EQ(ParamsOf(line), (std::vector<int32_t>{0, 7}));
  EXPECT_EQ(line.Param(2), 0);
  EXPECT_EQ(line.Param(-1), 0);
  // A negative count is held as zero.
  line.SetParamCount(-3);
  EXPECT_EQ(line.ParamCount(), 0);
}

TEST(EventScriptTest, LineOutsideTheListIsAnError) {
  const TLcfEventScriptList list = Parse(kScriptBytes);
  // LineAt accepts positions 0 to LineCount() - 1, so 3 and -1 both throw.
  EXPECT_THROW(list.LineAt(3), EGameError);
  EXPECT_THROW(list.LineAt(-1), EGameError);
}

TEST(EventScriptTest, CopySharesNothingWithItsSource) {
  TLcfEventScriptList source = Parse(kScriptBytes);
  TLcfEventScriptList copy;
  // CopyScript copies the text and parameters of every line, so later changes to the source must
  // not show in the copy.
  copy.CopyScript(source);
  EXPECT_EQ(copy, source);
  source.LineAt(1).SetParam(0, 99);
  source.LineAt(0).Text = "changed";
  EXPECT_EQ(copy.LineAt(1).Param(0), 5);
  EXPECT_EQ(copy.LineAt(0).Text, "Hi");
}

struct THostileScript {
  const char* Name;
  TByteVector Bytes;
};

class HostileScriptTest : public testing::TestWithParam<THostileScript> {};

// Each case must throw ELcfReadError carrying kUnreadableFileMessage; any other outcome, including
// a successful parse, fails.
TEST_P(HostileScriptTest, IsAnUnreadableFile) {
  try {
    Parse(GetParam().Bytes);
    FAIL() << "no error";
  } catch (const ELcfReadError& error) {
    EXPECT_STREQ(error.what(), kUnreadableFileMessage);
  }
}

// Each test instance takes its name from its case's Name field.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostileScriptTest,
    testing::Values(THostileScript{"MoreParametersThanBytes", {0x01, 0x00, 0x00, 0x05, 0x01}},
                    THostileScript{"TextLongerThanTheBlock", Join(TByteVector{0x01, 0x00, 0x09}, "ab")},
                    THostileScript{"NegativeIndent", {0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00}},
                    THostileScript{"NegativeParameterCount", {0x01, 0x00, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
                    THostileScript{"NegativeTextLength", {0x01, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}},
                    THostileScript{"EndsInsideALine", {0x01, 0x00}},
                    THostileScript{"ParameterRunsOffTheEnd", {0x01, 0x00, 0x00, 0x01, 0x85}},
                    THostileScript{"NumberBeyond32Bits", {0x01, 0x00, 0x00, 0x01, 0x90, 0x80, 0x80, 0x80, 0x80, 0x00}}),
    [](const testing::TestParamInfo<THostileScript>& info) { return std::string(info.param.Name); });

TEST(EventPageTest, PageWithoutScriptChunksHoldsOneEndLine) {
  TLcfEventPageItem page(1);
  // The stale line must go: loading a page with no script chunks resets the script to one end
  // line.
  page.Script.AddLine(10110, 0, "stale");
  LoadBytes(page, {0x00});
  ASSERT_EQ(page.Script.LineCount(), 1);
  EXPECT_EQ(page.Script.LineAt(0), TLcfEventScriptLine{});
  // 4 is the size of the end line alone, the four zero bytes that close kScriptBytes.
  EXPECT_EQ(page.ScriptSize, 4);
}

TEST(EventPageTest, ScriptIsWrittenAsSizeAndBytesChunksLast) {
  TLcfEventPageItem page(1);
  page.Script = Parse(kScriptBytes);
  // The page must end with chunk 51 holding the script's size, chunk 52 holding the script bytes
  // themselves, and a closing zero byte.
  const TByteVector tail = Join(TByteVector{51, 0x01, static_cast<uint8_t>(kScriptBytes.size()), 52,
                                            static_cast<uint8_t>(kScriptBytes.size())},
                                kScriptBytes, TByteVector{0x00});
  const TByteVector bytes = SaveBytes(page);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(TByteVector(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);
  TLcfEventPageItem copy(1);
  LoadBytes(copy, bytes);
  // Reading the saved page back must give an equal script.
  EXPECT_EQ(copy.Script, page.Script);
}

TEST(EventPageTest, ScriptSizeFollowsTheBytesHeld) {
  // The size chunk claims 40 bytes, the bytes chunk holds 4.
  TLcfEventPageItem page(1);
  LoadBytes(page, {51, 0x01, 40, 52, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
  // ScriptSize follows the 4 bytes the bytes chunk holds, not the 40 the size chunk claims.
  EXPECT_EQ(page.ScriptSize, 4);
  EXPECT_EQ(page.Script.LineCount(), 1);
}

TEST(EventPageTest, SampleRoundTripIsByteIdentical) {
  TLcfEventPageItem page(1);
  FillSamplePage(page, 3);
  const TByteVector bytes = SaveBytes(page);
  TLcfEventPageItem copy(1);
  LoadBytes(copy, bytes);
  // Writing the reloaded page must reproduce the same bytes, so every field of the sample survives
  // a load.
  EXPECT_EQ(SaveBytes(copy), bytes);
  EXPECT_EQ(copy.Script, page.Script);
  EXPECT_EQ(copy.MoveRoute.Commands, page.MoveRoute.Commands);
  EXPECT_EQ(copy.GraphicName, "Chara1");
  EXPECT_EQ(copy.Condition.VariableValue, -3);
}

TEST(EventConditionTest, HeroReadsOneWhenAbsentAndZeroSurvives) {
  TLcfEventCondition condition;
  LoadBytes(condition, {0x00});
  // Hero defaults to 1 when its chunk is absent, but 0 is still a value that is written and read
  // back.
  EXPECT_EQ(condition.Hero, 1);
  condition.Hero = 0;
  const TByteVector bytes = SaveBytes(condition);
  // The expected bytes are fixed, so any change in which chunks a condition writes for Hero = 0
  // shows up here.
  EXPECT_EQ(bytes, (TByteVector{0x01, 0x01, 0x00, 0x07, 0x01, 0x00, 0x00}));
  LoadBytes(condition, bytes);
  EXPECT_EQ(condition.Hero, 0);
}

TEST(EventItemTest, WithoutPagesChunkHasOneClearedPage) {
  TLcfEventItem event(4);
  LoadBytes(event, {0x00});
  // With no pages chunk, the event gets exactly one page, numbered 1.
  ASSERT_EQ(Indexes(event.Pages), std::vector<int32_t>{1});
  TLcfEventPageItem cleared(1);
  // Comparing saved bytes checks every field of that page against a freshly built page.
  EXPECT_EQ(SaveBytes(event.Pages.At(0)), SaveBytes(cleared));
}

TEST(EventItemTest, PagesChunkGivesExactlyItsPages) {
  TLcfEventItem event(4);
  LoadBytes(event, {0x05, 0x05, 0x02, 0x02, 0x00, 0x03, 0x00, 0x00});
  // Only the pages listed are present; no page 1 is added beside them.
  EXPECT_EQ(Indexes(event.Pages), (std::vector<int32_t>{2, 3}));
  LoadBytes(event, {0x05, 0x01, 0x00, 0x00});
  // This pages chunk gives no pages at all, unlike a missing pages chunk, which gives one.
  EXPECT_EQ(event.Pages.Count(), 0);
}

TEST(EventListTest, LookupsRaiseTheirMessages) {
  TLcfEvent events;
  AddSampleEvent(events, 1, 0, 0, 1);
  AddSampleEvent(events, 3, 0, 0, 2);
  EXPECT_EQ(events.ById(3).Index, 3);
  // At takes a position: events 1 and 3 sit at positions 0 and 1, so At(1) is event 3.
  EXPECT_EQ(events.At(1).Index, 3);
  EXPECT_EQ(events.ById(3).Pages.ById(2).Index, 2);
  // Runs one lookup and requires it to throw EGameError with exactly the given message.
  const auto expectMessage = [](auto&& lookup, const char* message) {
    try {
      lookup();
      ADD_FAILURE() << "no error";
    } catch (const EGameError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  };
  expectMessage([&] { events.ById(2); }, kMissingEventMessage);
  expectMessage([&] { events.ById(4); }, kMissingEventMessage);
  // Position 2 is one past the last of the two events.
  expectMessage([&] { events.At(2); }, kMissingEventMessage);
  expectMessage([&] { events.At(-1); }, kMissingEventMessage);
  expectMessage([&] { events.ById(1).Pages.ById(2); }, kMissingEventPageMessage);
  // Event 1 has no page numbered 2 and no second position, so both lookups raise the page message,
  // not the event message.
  expectMessage([&] { events.ById(1).Pages.At(1); }, kMissingEventPageMessage);
}

TEST(MoveRouteTest, GraphicAndSoundCommandsSurviveAWriteAndRead) {
  TLcfEventPageItem page(1);
  FillSamplePage(page, 0);
  TLcfMoveRoute copy;
  // A move route written on its own and read back keeps its commands, its Repeat and its size.
  LoadBytes(copy, SaveBytes(page.MoveRoute));
  EXPECT_EQ(copy.Commands, page.MoveRoute.Commands);
  EXPECT_EQ(copy.Repeat, 0);
  EXPECT_EQ(copy.RouteSize, page.MoveRoute.RouteSize);
}

TEST(MoveRouteTest, AssignRouteParsesHandBuiltBytes) {
  TLcfMoveRoute route;
  route.AssignRoute(Join(TByteVector{0x20, 0x05, 0x22, 0x02}, "Ab", TByteVector{0x03, 0x0B, 0x2A}));
  ASSERT_EQ(route.CommandCount(), 4);
  EXPECT_EQ(route.CommandAt(0), (TLcfMoveRouteItem{.Code = 32, .SwitchId = 5}));
  EXPECT_EQ(route.CommandAt(1), (TLcfMoveRouteItem{.Code = 34, .GraphicName = "Ab", .GraphicIndex = 3}));
  EXPECT_EQ(route.CommandAt(2).Code, 11);
  EXPECT_EQ(route.CommandAt(3).Code, 42);  // unknown codes have no parameters
  // RouteSize counts every byte assigned: the three parts joined hold 4, 2 and 3 bytes, giving 9.
  EXPECT_EQ(route.RouteSize, 9);
  // CommandAt accepts positions 0 to CommandCount() - 1, so 4 is past the end.
  EXPECT_THROW(route.CommandAt(4), EGameError);
}

TEST(MoveRouteTest, SameCommandsComparesCodesOnly) {
  TLcfMoveRoute a;
  TLcfMoveRoute b;
  a.Commands = {{.Code = 32, .SwitchId = 1}, {.Code = 2}};
  b.Commands = {{.Code = 32, .SwitchId = 8}, {.Code = 2}};
  // SameCommands compares only the count and the codes, so routes that differ only in SwitchId
  // still match.
  EXPECT_TRUE(a.SameCommands(b));
  b.Commands.push_back({.Code = 2});
  EXPECT_FALSE(a.SameCommands(b));
  b.Commands = {{.Code = 33, .SwitchId = 1}, {.Code = 2}};
  EXPECT_FALSE(a.SameCommands(b));
}

TEST(MoveRouteTest, CommandsCutShortAreUnreadable) {
  TLcfMoveRoute route;
  // Each route stops before a command's parameters are complete, and AssignRoute must throw
  // ELcfReadError instead of keeping a shorter list.
  EXPECT_THROW(route.AssignRoute(Join(TByteVector{0x22, 0x09}, "A")), ELcfReadError);
  EXPECT_THROW(route.AssignRoute(TByteVector{0x23, 0x00, 0x05}), ELcfReadError);
  EXPECT_THROW(route.AssignRoute(TByteVector{0x20}), ELcfReadError);
}

}  // namespace
