#include "platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// iconv keeps conversion state in its descriptor, so each thread gets its own.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~TConverter() {
    if (cd_ != kNoDescriptor) iconv_close(cd_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // Appends the conversion of the longest convertible start of input to out and
  // returns how many input bytes it used.
  size_t Convert(std::string_view input, std::string& out) {
    if (cd_ == kNoDescriptor) return CopyAscii(input, out);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());  // iconv's signature; it only reads
    size_t inLeft = input.size();
    while (inLeft > 0) {
      char buffer[512];
      char* next = buffer;
      size_t outLeft = sizeof buffer;
      size_t result = iconv(cd_, &in, &inLeft, &next, &outLeft);
      out.append(buffer, static_cast<size_t>(next - buffer));
      if (result == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    return input.size() - inLeft;
  }

 private:
  // Without the converter module ASCII still reads right, and the rest is replaced.
  static size_t CopyAscii(std::string_view input, std::string& out) {
    size_t n = 0;
    while (n < input.size() && static_cast<unsigned char>(input[n]) < 0x80) ++n;
    out.append(input.substr(0, n));
    return n;
  }

  iconv_t cd_;
};

TConverter& FromCp932() {
  thread_local TConverter converter("UTF-8", "CP932");
  return converter;
}

TConverter& ToCp932() {
  thread_local TConverter converter("CP932", "UTF-8");
  return converter;
}

// How many bytes of text one '?' stands for: a whole character, or the lead byte and
// the continuation bytes that follow it when the sequence is cut short, or a stray byte.
size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  size_t used = 1;
  while (used < length && used < text.size() && (static_cast<unsigned char>(text[used]) & 0xC0) == 0x80) ++used;
  return used;
}

// Converts text, and at each sequence the converter refuses appends the replacement
// and skips skipLength(rest) bytes. Returns whether anything was replaced.
template <class SkipLength>
bool ConvertReplacing(TConverter& converter, std::string_view text, std::string_view replacement,
                      SkipLength skipLength, std::string& out) {
  bool replaced = false;
  while (!text.empty()) {
    text.remove_prefix(converter.Convert(text, out));
    if (text.empty()) break;
    out.append(replacement);
    text.remove_prefix(skipLength(text));
    replaced = true;
  }
  return replaced;
}

// Skipping only the byte that failed lets an ASCII byte after a bad lead byte survive.
size_t OneByte(std::string_view) { return 1; }

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  ConvertReplacing(FromCp932(), cp932, kReplacementCharacter, OneByte, out);
  return out;
}

std::optional<std::string> Cp932ToUtf8Exact(std::string_view cp932) {
  std::string out;
  if (ConvertReplacing(FromCp932(), cp932, kReplacementCharacter, OneByte, out)) return std::nullopt;
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  ConvertReplacing(ToCp932(), utf8, "?", Utf8SequenceLength, out);
  return out;
}

}  // namespace platform
