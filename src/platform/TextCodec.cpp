#include "platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "platform/CodePage.h"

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

// Some C libraries (the web build's) know a code page only by another name.
const std::map<int, std::string> kOtherIconvNames = {{932, "SHIFT_JIS"}, {936, "GBK"}, {874, "TIS-620"}};

std::string IconvName(int codePage) {
  if (codePage == kUtf8CodePage) return "UTF-8";
  thread_local std::map<int, std::string> names;
  auto known = names.find(codePage);
  if (known != names.end()) return known->second;
  std::string name = "CP" + std::to_string(codePage);
  const iconv_t probe = iconv_open("UTF-8", name.c_str());
  if (probe != kNoDescriptor) iconv_close(probe);
  else if (auto other = kOtherIconvNames.find(codePage); other != kOtherIconvNames.end()) name = other->second;
  return names[codePage] = name;
}

// One converter per thread, code page and direction, opened when first needed.
TConverter& ConverterFor(const std::string& to, const std::string& from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<TConverter>> converters;
  std::unique_ptr<TConverter>& converter = converters[{to, from}];
  if (!converter) converter = std::make_unique<TConverter>(to.c_str(), from.c_str());
  return *converter;
}

TConverter& FromCodePage(int codePage) { return ConverterFor("UTF-8", IconvName(codePage)); }
TConverter& ToCodePage(int codePage) { return ConverterFor(IconvName(codePage), "UTF-8"); }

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

std::string DecodeText(int codePage, std::string_view bytes) {
  std::string out;
  ConvertReplacing(FromCodePage(codePage), bytes, kReplacementCharacter, OneByte, out);
  return out;
}

std::optional<std::string> DecodeTextExact(int codePage, std::string_view bytes) {
  std::string out;
  if (ConvertReplacing(FromCodePage(codePage), bytes, kReplacementCharacter, OneByte, out)) return std::nullopt;
  return out;
}

std::string EncodeText(int codePage, std::string_view utf8) {
  std::string out;
  ConvertReplacing(ToCodePage(codePage), utf8, "?", Utf8SequenceLength, out);
  return out;
}

std::optional<char32_t> DecodeCharacter(int codePage, uint16_t code) {
  char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  const std::string_view text = code > 0xFF ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1);
  char32_t character = 0;
  std::string out;
  if (ConverterFor("UTF-32LE", IconvName(codePage)).Convert(text, out) != text.size() || out.size() != 4) {
    return std::nullopt;
  }
  std::memcpy(&character, out.data(), 4);
  return character;
}

std::string DecodeGameText(std::string_view bytes) { return DecodeText(GameCodePage(), bytes); }
std::string EncodeGameText(std::string_view utf8) { return EncodeText(GameCodePage(), utf8); }
std::optional<std::string> DecodeGameTextExact(std::string_view bytes) { return DecodeTextExact(GameCodePage(), bytes); }

std::string Cp932ToUtf8(std::string_view cp932) { return DecodeText(kDefaultCodePage, cp932); }
std::string Utf8ToCp932(std::string_view utf8) { return EncodeText(kDefaultCodePage, utf8); }
std::optional<std::string> Cp932ToUtf8Exact(std::string_view cp932) { return DecodeTextExact(kDefaultCodePage, cp932); }

}  // namespace platform
