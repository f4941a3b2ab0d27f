/*
 * Compares two JSON state dumps field by field. Each dump is flattened into path and value pairs,
 * with paths such as "Party.X" or "Frames[0]", then the pairs are matched by path. Values are kept
 * as written text, quotes and escapes included, so two values match only when their text matches.
 * An empty object or array is recorded as "{}" or "[]" so that it still appears as a field. Parse
 * errors, missing or added fields and changed values come back as readable lines, cut off after
 * maxLines.
 */
#include "support/StateDiff.h"

#include <cctype>
#include <map>
#include <stdexcept>

namespace {

using TFields = std::vector<std::pair<std::string, std::string>>;

// A recursive-descent reader of just enough JSON for the dumps: objects, arrays,
// strings with escapes, numbers and the three words. Nesting is bounded so that a
// broken file cannot exhaust the stack.
class TJsonFlattener {
 public:
  explicit TJsonFlattener(std::string_view text) : text_(text) {}

  // One value must make up the whole document; only whitespace may follow it.
  TFields Run() {
    Value("", 0);
    SkipSpace();
    if (at_ != text_.size()) Fail("text after the end of the document");
    return std::move(fields_);
  }

 private:
  static constexpr int kMaxDepth = 256;

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("not JSON at offset " + std::to_string(at_) + ": " + what);
  }

  void SkipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  // Skips whitespace and throws at the end of the text, so no caller reads past the end through
  // Peek.
  char Peek() {
    SkipSpace();
    if (at_ >= text_.size()) Fail("unexpected end");
    return text_[at_];
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++at_;
  }

  // Anything that does not start with '{', '[' or '"' is read as a word; for example "X": 25
  // inside "Party" records ("Party.X", "25").
  void Value(const std::string& path, int depth) {
    if (depth > kMaxDepth) Fail("nested too deeply");
    switch (Peek()) {
      case '{':
        return Object(path, depth);
      case '[':
        return Array(path, depth);
      case '"':
        return fields_.emplace_back(path, String()), void();
      default:
        return fields_.emplace_back(path, Word()), void();
    }
  }

  void Object(const std::string& path, int depth) {
    Expect('{');
    if (Peek() == '}') {
      ++at_;
      fields_.emplace_back(path, "{}");
      return;
    }
    do {
      const std::string quoted = String();
      // The quotes are stripped from the key, but any escapes inside it stay as written.
      const std::string key = quoted.substr(1, quoted.size() - 2);
      Expect(':');
      // Top-level keys are used alone; nested keys are joined to their parent's path with a dot.
      Value(path.empty() ? key : path + "." + key, depth + 1);
    } while (Separator('}'));
  }

  void Array(const std::string& path, int depth) {
    Expect('[');
    if (Peek() == ']') {
      ++at_;
      fields_.emplace_back(path, "[]");
      return;
    }
    size_t index = 0;
    do {
      // Elements are indexed from 0 in file order, for example "Frames[0]", "Frames[1]".
      Value(path + "[" + std::to_string(index++) + "]", depth + 1);
    } while (Separator(']'));
  }

  // True after a comma, false after the closing bracket.
  bool Separator(char close) {
    // Consumes the character after each member: a comma continues the loop, the closing bracket
    // ends it, and anything else throws.
    const char c = Peek();
    ++at_;
    if (c == ',') return true;
    if (c != close) Fail(close == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
    return false;
  }

  // The string as written, quotes and escapes included.
  std::string String() {
    SkipSpace();
    const size_t start = at_;
    Expect('"');
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    if (at_ >= text_.size()) Fail("unterminated string");
    ++at_;
    return std::string(text_.substr(start, at_ - start));
  }

  // A number, true, false or null.
  std::string Word() {
    SkipSpace();
    const size_t start = at_;
    // Accepts letters, digits, '-', '+' and '.', which covers numbers such as -1.5e+3 and the
    // three words; the word's contents are not checked any further.
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' ||
                                  text_[at_] == '+' || text_[at_] == '.'))
      ++at_;
    if (at_ == start) Fail("expected a value");
    return std::string(text_.substr(start, at_ - start));
  }

  std::string_view text_;
  size_t at_ = 0;
  TFields fields_;
};

std::string Line(const std::string& path, const std::string& expected, const std::string& actual) {
  // A line reads, for example, "Party.X: 25 -> 26".
  return (path.empty() ? "(document)" : path) + ": " + expected + " -> " + actual + "\n";
}

std::vector<std::string> Differences(const TFields& expected, const TFields& actual) {
  // When a path occurs more than once, the map keeps its first value.
  const std::map<std::string, std::string> actualByPath(actual.begin(), actual.end());
  const std::map<std::string, std::string> expectedByPath(expected.begin(), expected.end());
  std::vector<std::string> lines;
  // Changes and fields missing from the actual dump are listed in expected order; fields added in
  // the actual dump are listed after them.
  for (const auto& [path, value] : expected) {
    const auto found = actualByPath.find(path);
    if (found == actualByPath.end()) {
      lines.push_back(Line(path, value, "(none)"));
    } else if (found->second != value) {
      lines.push_back(Line(path, value, found->second));
    }
  }
  for (const auto& [path, value] : actual)
    if (!expectedByPath.count(path)) lines.push_back(Line(path, "(none)", value));
  return lines;
}

}  // namespace

TFields FlattenJson(std::string_view text) { return TJsonFlattener(text).Run(); }

std::string CompareStateDumps(std::string_view expected, std::string_view actual, size_t maxLines) {
  // Identical texts match without being parsed.
  if (expected == actual) return "";
  TFields expectedFields, actualFields;
  try {
    expectedFields = FlattenJson(expected);
  } catch (const std::runtime_error& e) {
    return std::string("expected dump is ") + e.what() + "\n";
  }
  try {
    actualFields = FlattenJson(actual);
  } catch (const std::runtime_error& e) {
    return std::string("actual dump is ") + e.what() + "\n";
  }
  const std::vector<std::string> lines = Differences(expectedFields, actualFields);
  // Reached when the texts differ but every path has the same value, for example when only
  // whitespace or key order differs.
  if (lines.empty()) return "the dumps hold the same fields but differ in layout\n";
  std::string report;
  // With 12 difference lines and maxLines 10, ten lines are shown, followed by "... and 2 more".
  for (size_t i = 0; i < lines.size() && i < maxLines; ++i) report += lines[i];
  if (lines.size() > maxLines) report += "... and " + std::to_string(lines.size() - maxLines) + " more\n";
  return report;
}
