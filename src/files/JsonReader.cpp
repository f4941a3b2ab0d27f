/*
 * Parses JSON text into a TJsonValue tree and throws EGameError with a line and column at the
 * first error. TJsonParser reads the text once by recursive descent starting from Document. Value
 * dispatches on the first character, and Object, Array, String and Number each consume their part
 * and leave pos_ just past it, while the callers skip blanks. Each value records the line where it
 * starts, and the accessors later convert numbers from their kept text.
 */
#include "files/JsonReader.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace {

class TJsonParser {
 public:
  explicit TJsonParser(std::string_view text) : text_(text) {}

  TJsonValue Document() {
    // The size is checked before any scanning, and the message gives the limit in MiB by shifting
    // off 20 bits.
    if (text_.size() > kMaxJsonBytes) Fail("the text is larger than " + std::to_string(kMaxJsonBytes >> 20) + " MiB");
    SkipBlanks();
    TJsonValue value = Value(0);
    SkipBlanks();
    // Only blanks may follow the top-level value, so "1 2" fails here.
    if (pos_ < text_.size()) Fail("text after the end of the document");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    int32_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    throw EGameError("JSON error at line " + std::to_string(line) + ", column " +
                     std::to_string(pos_ - lineStart + 1) + ": " + what);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      if (Peek() == '\n') ++line_;
      ++pos_;
    }
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  TJsonValue Value(int depth) {
    // The top level is depth 0 and each array or object adds one, so kMaxJsonDepth bounds the
    // recursion for any input.
    if (depth >= kMaxJsonDepth) Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    TJsonValue value;
    // line_ advances only in SkipBlanks. That is enough, because a string cannot hold a raw
    // newline.
    value.Line = line_;
    switch (Peek()) {
      case '{': Object(value, depth); break;
      case '[': Array(value, depth); break;
      case '"':
        value.Kind = TJsonKind::String;
        value.Text = String();
        break;
      case 't': Word("true", value, TJsonKind::Bool, true); break;
      case 'f': Word("false", value, TJsonKind::Bool, false); break;
      case 'n': Word("null", value, TJsonKind::Null, false); break;
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
          value.Kind = TJsonKind::Number;
          value.Text = Number();
        } else {
          Fail(AtEnd() ? "unexpected end of text" : "unexpected character");
        }
    }
    return value;
  }

  void Word(std::string_view word, TJsonValue& value, TJsonKind kind, bool truth) {
    // substr stops at the end of the text, so a cut-off word such as "tru" compares unequal and
    // fails.
    if (text_.substr(pos_, word.size()) != word) Fail("unexpected character");
    pos_ += word.size();
    value.Kind = kind;
    value.Bool = truth;
  }

  void Object(TJsonValue& value, int depth) {
    value.Kind = TJsonKind::Object;
    Expect('{');
    SkipBlanks();
    if (Peek() == '}') {
      ++pos_;
      return;
    }
    for (;;) {
      SkipBlanks();
      if (Peek() != '"') Fail("expected a member name in quotes");
      std::string key = String();
      SkipBlanks();
      Expect(':');
      SkipBlanks();
      // Duplicate member names are all kept in order, and Find returns the first of them.
      value.Members.push_back({std::move(key), Value(depth + 1)});
      SkipBlanks();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect('}');
      return;
    }
  }

  void Array(TJsonValue& value, int depth) {
    value.Kind = TJsonKind::Array;
    Expect('[');
    SkipBlanks();
    if (Peek() == ']') {
      ++pos_;
      return;
    }
    for (;;) {
      SkipBlanks();
      value.Items.push_back(Value(depth + 1));
      SkipBlanks();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return;
    }
  }

  std::string Number() {
    const size_t start = pos_;
    if (Peek() == '-') ++pos_;
    // A leading 0 takes no further digits. In "012" the number is "0", and the '1' that follows
    // fails in the caller.
    if (Peek() == '0') {
      ++pos_;
    } else if (!Digits()) {
      Fail("a number needs digits");
    }
    if (Peek() == '.') {
      ++pos_;
      if (!Digits()) Fail("a number needs digits after its point");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!Digits()) Fail("a number needs digits in its exponent");
    }
    // The number is kept as its exact text; Integer and Real convert it only when asked.
    return std::string(text_.substr(start, pos_ - start));
  }

  bool Digits() {
    const size_t start = pos_;
    while (Peek() >= '0' && Peek() <= '9') ++pos_;
    return pos_ > start;
  }

  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("a string is not closed");
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) {
        // Steps back so the reported position points at the control character itself.
        --pos_;
        Fail("a control character inside a string");
      }
      if (c != '\\') {
        // Other bytes, including those beyond ASCII, are copied as they are and are not checked as
        // UTF-8.
        out += c;
        continue;
      }
      Escape(out);
    }
  }

  void Escape(std::string& out) {
    static constexpr std::pair<char, char> kSimple[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'}, {'b', '\b'},
                                                        {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
    const char c = Peek();
    ++pos_;
    for (const auto& [written, meant] : kSimple) {
      if (c == written) {
        out += meant;
        return;
      }
    }
    if (c != 'u') {
      --pos_;
      Fail("an unknown escape in a string");
    }
    uint32_t code = Hex4();
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") Fail("a lone surrogate in a string");
      pos_ += 2;
      const uint32_t low = Hex4();
      if (low < 0xDC00 || low > 0xDFFF) Fail("a lone surrogate in a string");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      Fail("a lone surrogate in a string");
    }
    AppendUtf8(out, code);
  }

  uint32_t Hex4() {
    uint32_t code = 0;
    const std::string_view digits = text_.substr(pos_, 4);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    // A view shorter than four, because the text ended early, fails. A non-hex character among the
    // four also fails, since the end check demands that all four were parsed.
    if (digits.size() != 4 || error != std::errc() || end != digits.data() + 4) Fail("\\u needs four hex digits");
    pos_ += 4;
    return code;
  }

  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Reached only for combined surrogate pairs, so code is at most 0x10FFFF and fits in four
      // bytes.
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int32_t line_ = 1;
};

}  // namespace

const TJsonValue* TJsonValue::Find(std::string_view key) const {
  for (const auto& [name, value] : Members) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<int64_t> TJsonValue::Integer() const {
  if (!IsNumber()) return std::nullopt;
  int64_t value = 0;
  // from_chars must consume the whole text, so "1.5", "1e3" and values outside int64 all give
  // nullopt.
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
  return value;
}

std::optional<double> TJsonValue::Real() const {
  if (!IsNumber()) return std::nullopt;
  // strtod rather than from_chars: the text is already known to be a JSON number.
  errno = 0;
  const double value = std::strtod(Text.c_str(), nullptr);
  // Overflow is refused, but an underflow, whose result is tiny, is kept.
  if (errno == ERANGE && (value > 1.0 || value < -1.0)) return std::nullopt;
  return value;
}

TJsonValue ParseJson(std::string_view text) { return TJsonParser(text).Document(); }

const char* JsonKindName(TJsonKind kind) {
  static constexpr const char* kNames[] = {"null", "true or false", "number", "string", "array", "object"};
  // The array is indexed by the kind's underlying value, so its names must stay in the enum's
  // order.
  return kNames[static_cast<size_t>(kind)];
}
