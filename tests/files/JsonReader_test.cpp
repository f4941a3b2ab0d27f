/*
 * Checks ParseJson and TJsonValue: every value kind, members kept in written order, string escapes
 * decoded to UTF-8, parse errors raised as EGameError with their line and column, a nesting limit,
 * and the 64-bit bounds of integers. Error cases match a part of the message, so each case pins
 * only its reason or its place.
 */
#include "files/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonReaderTest, ReadsEveryKindAndKeepsMemberOrder) {
  // The members must come back as written, so "b" comes before "a" rather than in sorted order.
  const TJsonValue value = ParseJson(R"( {"b": [1, -2.5e3, true, false, null], "a": {"x": "y"}, "c": 12345678901234} )");
  ASSERT_TRUE(value.IsObject());
  ASSERT_EQ(value.Members.size(), 3u);
  EXPECT_EQ(value.Members[0].Key, "b");
  EXPECT_EQ(value.Members[1].Key, "a");
  const TJsonValue& b = *value.Find("b");
  ASSERT_EQ(b.Items.size(), 5u);
  EXPECT_EQ(b.Items[0].Integer(), 1);
  EXPECT_EQ(b.Items[1].Integer(), std::nullopt);  // not a whole number as written
  // Real() still evaluates the exponent form: -2.5 times 1000 gives -2500.
  EXPECT_EQ(b.Items[1].Real(), -2500.0);
  EXPECT_EQ(b.Items[2].Kind, TJsonKind::Bool);
  EXPECT_TRUE(b.Items[2].Bool);
  EXPECT_EQ(b.Items[4].Kind, TJsonKind::Null);
  EXPECT_EQ(value.Find("a")->Find("x")->Text, "y");
  // 12345678901234 does not fit in 32 bits, so Integer() must return a 64-bit value.
  EXPECT_EQ(value.Find("c")->Integer(), 12345678901234);
  EXPECT_EQ(value.Find("missing"), nullptr);
}

TEST(JsonReaderTest, StringEscapesBecomeUtf8) {
  const struct {
    const char* json;
    std::string text;
  } cases[] = {
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0041\u00e9\u30b9")", "A\xC3\xA9\xE3\x82\xB9"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {"\"\xE3\x82\xB9\"", "\xE3\x82\xB9"},        // UTF-8 as it stands
  };
  for (const auto& c : cases) EXPECT_EQ(ParseJson(c.json).Text, c.text) << c.json;
}

TEST(JsonReaderTest, BrokenTextIsRefusedWithItsPlace) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {"", "line 1, column 1: unexpected end of text"},
      {"{\"a\": 1,}", "expected a member name in quotes"},
      {"{\"a\" 1}", "expected ':'"},
      {"[1, 2", "expected ']'"},
      {"[1]\n x", "line 2, column 2: text after the end of the document"},
      {"\"abc", "a string is not closed"},
      {"\"a\tb\"", "a control character inside a string"},
      {"\"\\x\"", "an unknown escape"},
      {"\"\\u12\"", "four hex digits"},
      {"\"\\ud800\"", "a lone surrogate"},
      {"\"\\udc00\"", "a lone surrogate"},
      {"01", "text after the end"},
      {"-", "a number needs digits"},
      {"1.", "digits after its point"},
      {"1e+", "digits in its exponent"},
      {"tru", "unexpected character"},
  };
  // Each input must throw; reaching ADD_FAILURE means ParseJson accepted text it should refuse.
  for (const auto& c : cases) {
    try {
      ParseJson(c.json);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const EGameError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << c.json << " -> " << message;
      // The message must be a single line, even when the input spans lines, as "[1]\n x" does.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(JsonReaderTest, NestingIsLimitedSoDeepTextCannotExhaustTheStack) {
  // Builds depth opening brackets followed by as many closing ones; for example, depth 2 gives
  // "[[]]".
  const auto nested = [](int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); };
  // Exactly kMaxJsonDepth levels must parse. One more level must throw EGameError, and so must a
  // million levels, instead of recursing that deep.
  EXPECT_NO_THROW(ParseJson(nested(kMaxJsonDepth)));
  EXPECT_THROW(ParseJson(nested(kMaxJsonDepth + 1)), EGameError);
  EXPECT_THROW(ParseJson(nested(1000000)), EGameError);
}

TEST(JsonReaderTest, NumbersOutsideSixtyFourBitsAreNoIntegers) {
  // INT64_MAX is the largest literal Integer() accepts. One more gives nullopt, and 1e999
  // overflows a double, so Real() gives nullopt as well.
  EXPECT_EQ(ParseJson("9223372036854775807").Integer(), INT64_MAX);
  EXPECT_EQ(ParseJson("9223372036854775808").Integer(), std::nullopt);
  EXPECT_EQ(ParseJson("1e999").Real(), std::nullopt);
}

}  // namespace
