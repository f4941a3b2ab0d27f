// The comparer behind the replays' state checks: it must name the field that changed,
// catch fields that appear or vanish, and never call two different dumps equal.
#include <gtest/gtest.h>

#include "support/StateDiff.h"

namespace {

TEST(FlattenJson, NamesEveryScalarByItsPath) {
  const auto fields = FlattenJson(R"({"System": {"FrameCounter": 328, "Switches": [1, 0]},
      "Map": {"Events": [{"X": 3, "Name": "a \"b\""}], "Frames": [], "Empty": {}}, "On": true})");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"System.FrameCounter", "328"}, {"System.Switches[0]", "1"},    {"System.Switches[1]", "0"},
      {"Map.Events[0].X", "3"},       {"Map.Events[0].Name", R"("a \"b\"")"},
      {"Map.Frames", "[]"},           {"Map.Empty", "{}"},           {"On", "true"}};
  EXPECT_EQ(fields, expected);
}

TEST(FlattenJson, RefusesTextThatIsNotJson) {
  for (const char* text : {"", "{", R"({"a": })", R"({"a": 1,})", R"({"a" 1})", R"({"a": "open})", "[1] 2",
                           R"({"a": [1, 2})", R"("\)"}) {
    EXPECT_THROW(FlattenJson(text), std::runtime_error) << text;
  }
  EXPECT_THROW(FlattenJson(std::string(100000, '[') + std::string(100000, ']')), std::runtime_error);
}

TEST(CompareStateDumps, NamesTheFieldsThatDiffer) {
  struct Case {
    const char* expected;
    const char* actual;
    const char* report;
  } cases[] = {
      {R"({"System": {"FrameCounter": 328}})", R"({"System": {"FrameCounter": 328}})", ""},
      {R"({"System": {"FrameCounter": 328}})", R"({"System": {"FrameCounter": 330}})",
       "System.FrameCounter: 328 -> 330\n"},
      {R"({"V": [1, 2]})", R"({"V": [1, 2, 3]})", "V[2]: (none) -> 3\n"},
      {R"({"V": [1, 2], "W": 0})", R"({"W": 0})", "V[0]: 1 -> (none)\nV[1]: 2 -> (none)\n"},
      {R"({"V": [1]})", R"({"V": []})", "V[0]: 1 -> (none)\nV: (none) -> []\n"},
      {R"({"Name": "Alex"})", R"({"Name": "Alexa"})", "Name: \"Alex\" -> \"Alexa\"\n"},
      {R"({"A": 1, "B": 2})", "{\n  \"A\": 1,\n  \"B\": 2\n}", "the dumps hold the same fields but differ in layout\n"},
      {R"({"A": 1})", R"({"A": )", "actual dump is not JSON at offset 6: unexpected end\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareStateDumps(c.expected, c.actual), c.report) << c.actual;
}

TEST(CompareStateDumps, ShowsOnlyTheFirstDifferences) {
  const std::string report = CompareStateDumps(R"({"V": [1, 2, 3, 4, 5]})", R"({"V": [0, 0, 0, 0, 0]})", 2);
  EXPECT_EQ(report, "V[0]: 1 -> 0\nV[1]: 2 -> 0\n... and 3 more\n");
}

}  // namespace
