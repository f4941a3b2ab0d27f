/*
 * Parses a 32-bit integer from text. It skips blanks and tabs, reads a sign and a hex prefix, then
 * adds up the digits in 64 bits, failing as soon as the value passes the limit.
 */
#include "files/TextToInteger.h"

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // A digit at or above the base gives -1, so "a" fails in decimal.
  return v < base ? v : -1;
}

}  // namespace

std::optional<int32_t> TextToInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Text that is only blanks, a sign or a prefix has no digits and fails.
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  // Hexadecimal may spell the full 32-bit pattern, as the games' tools wrote it.
  const int64_t limit = base == 16 ? int64_t{0xFFFFFFFF} : int64_t{INT32_MAX} + (negative ? 1 : 0);
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) return std::nullopt;
    value = value * base + d;
    // For a negative decimal the limit is 2147483648, so "-2147483648" passes and becomes
    // INT32_MIN after negation.
    if (value > limit) return std::nullopt;
  }
  // "$FFFFFFFF" reaches 4294967295, above INT32_MAX, so 2^32 is taken off, giving -1; a leading
  // "-" would then make it 1.
  if (base == 16 && value > INT32_MAX) value -= int64_t{1} << 32;
  if (negative) value = -value;
  return static_cast<int32_t>(value);
}
