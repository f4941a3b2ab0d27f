/*
 * Picks the game's code page from the --encoding option, else the ini value, else a guess from the
 * game's own strings. ChooseCodePage throws ECodePageError when either given value names no code
 * page, and reads strings only after both are absent. GuessCodePage checks for Japanese first,
 * then accepts the detector's answer only if that code page decodes every string, and otherwise
 * walks kFallbackOrder.
 */
#include "files/GameCodePage.h"

#include <algorithm>
#include <string_view>

#include "platform/CharsetGuess.h"
#include "platform/CodePage.h"
#include "platform/TextCodec.h"

namespace {

// The detector's names, and the code page a game made on such a system would use.
struct TCharsetCodePage {
  const char* charset;
  int codePage;
};
// CodePageOfCharset matches these names exactly and with case. A detector name that is not listed,
// or is spelled differently, gives no code page, and the guess then goes to the fallback order.
constexpr TCharsetCodePage kCharsets[] = {
    {"SHIFT_JIS", 932},     {"EUC-JP", 932},        {"ISO-2022-JP", 932},   {"GB18030", 936},
    {"GB2312", 936},        {"EUC-CN", 936},        {"HZ-GB-2312", 936},    {"BIG5", 950},
    {"EUC-TW", 950},        {"EUC-KR", 949},        {"UHC", 949},           {"ISO-2022-KR", 949},
    {"WINDOWS-1252", 1252}, {"ISO-8859-1", 1252},   {"ISO-8859-15", 1252},  {"WINDOWS-1250", 1250},
    {"ISO-8859-2", 1250},   {"IBM852", 1250},       {"MAC-CENTRALEUROPE", 1250}, {"ISO-8859-16", 1250},
    {"WINDOWS-1251", 1251}, {"ISO-8859-5", 1251},   {"KOI8-R", 1251},       {"IBM866", 1251},
    {"IBM855", 1251},       {"MAC-CYRILLIC", 1251}, {"WINDOWS-1253", 1253}, {"ISO-8859-7", 1253},
    {"WINDOWS-1254", 1254}, {"ISO-8859-9", 1254},   {"WINDOWS-1257", 1257}, {"ISO-8859-13", 1257},
    {"ISO-8859-4", 1257},   {"WINDOWS-1255", 1255}, {"ISO-8859-8", 1255},   {"IBM862", 1255},
    {"WINDOWS-1256", 1256}, {"ISO-8859-6", 1256},   {"TIS-620", 874},       {"ISO-8859-11", 874},
    {"WINDOWS-874", 874},
};

// When the detector's answer does not hold, the first of these that decodes every
// string; 932 first, as it wins every tie.
constexpr int kFallbackOrder[] = {932, 936, 949, 950, 1252, 1250, 1251, 1253, 1254, 1257};

std::optional<int> CodePageOfCharset(std::string_view charset) {
  for (const TCharsetCodePage& entry : kCharsets) {
    if (charset == entry.charset) return entry.codePage;
  }
  return std::nullopt;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

size_t BytesBeyondAscii(const std::vector<std::string>& texts) {
  size_t count = 0;
  for (const std::string& text : texts) {
    count += static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  }
  return count;
}

// Strings of plain ASCII pass without a decode, so only text with bytes of 0x80 or more can rule a
// code page out.
bool DecodesAll(int codePage, const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(),
                     [codePage](const std::string& text) { return IsAscii(text) || platform::DecodeTextExact(codePage, text); });
}

// Japanese text is full of kana, which another code page's text read as 932 hardly
// ever gives: when half the two-byte characters are kana, the game is Japanese whatever
// the detector says.
bool LooksJapanese(const std::vector<std::string>& texts) {
  size_t pairs = 0, kana = 0;
  for (const std::string& text : texts) {
    // The loop stops one byte short, so each lead byte has a trail byte, and a lead byte in the
    // last position is not counted. The ++i below skips the trail, so it is never taken as the
    // next lead.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      const auto lead = static_cast<uint8_t>(text[i]);
      if (!platform::IsLeadByteIn(932, lead)) continue;
      const auto trail = static_cast<uint8_t>(text[i + 1]);
      ++pairs;
      if ((lead == 0x82 && trail >= 0x9F && trail <= 0xF1) || (lead == 0x83 && trail >= 0x40 && trail <= 0x96)) ++kana;
      ++i;
    }
  }
  // Example: 10 pairs with 5 kana gives 2*5 >= 10, so the text is Japanese; 4 kana would not be.
  // Text with no pairs at all is never Japanese.
  return pairs > 0 && 2 * kana >= pairs;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    // Only strings with bytes beyond ASCII reach the detector, one per line, so it sees just the
    // text that can tell code pages apart.
    if (IsAscii(text)) continue;
    joined += text;
    joined += '\n';
  }
  return joined;
}

std::string Named(int codePage) { return std::to_string(codePage) + " (" + platform::CodePageName(codePage) + ")"; }

int ParsedOrThrow(const std::string& value, const std::string& where) {
  if (std::optional<int> codePage = platform::ParseCodePage(value)) return *codePage;
  throw ECodePageError(where + " \"" + value + "\" names no code page; accepted: " + platform::AcceptedCodePages() + ".");
}

}  // namespace

TCodePageChoice GuessCodePage(const std::vector<std::string>& texts) {
  const size_t beyondAscii = BytesBeyondAscii(texts);
  // Example: strings holding 5 bytes beyond ASCII in all are below kFewestBytesToGuess of 8, so
  // 932 is chosen without running the detector.
  if (beyondAscii < kFewestBytesToGuess) {
    return {932, "too little text beyond ASCII to tell (" + std::to_string(beyondAscii) + " bytes)"};
  }
  // Japanese is settled before the detector runs, so a detector answer for another charset cannot
  // override kana-rich text that decodes as 932.
  if (DecodesAll(932, texts) && LooksJapanese(texts)) return {932, "the game's text is Japanese"};
  const std::string charset = platform::GuessCharset(Joined(texts));
  const std::optional<int> guessed = CodePageOfCharset(charset);
  if (guessed && DecodesAll(*guessed, texts)) {
    return {*guessed, "detected " + charset + " in the game's text"};
  }
  // The reason names which case failed: an empty detector answer, a listed charset whose code page
  // fails on some string, or a name not in kCharsets.
  const std::string why = charset.empty() ? "no detection" : guessed ? "detected " + charset + " does not decode every string"
                                                                    : "detected " + charset + " is no game code page";
  for (const int codePage : kFallbackOrder) {
    if (DecodesAll(codePage, texts)) return {codePage, why + "; the first that decodes every string"};
  }
  return {932, why + "; no code page decodes every string"};
}

TCodePageChoice ChooseCodePage(const std::optional<std::string>& option, const std::string& iniEncoding,
                               const std::function<std::vector<std::string>()>& texts,
                               const std::function<std::vector<std::string>()>& moreTexts) {
  // The option wins even when the ini also has a value, and a bad option throws rather than
  // falling back to the ini.
  if (option) {
    const int codePage = ParsedOrThrow(*option, "--encoding");
    return {codePage, "--encoding " + *option};
  }
  if (!iniEncoding.empty()) {
    const int codePage = ParsedOrThrow(iniEncoding, "Encoding");
    return {codePage, "Encoding=" + iniEncoding + " in Yarrow.ini"};
  }
  std::vector<std::string> strings = texts ? texts() : std::vector<std::string>();
  // Example: database and map tree strings with 3 bytes beyond ASCII make moreTexts run, and the
  // guess uses both batches together. With 8 or more, the maps' event texts are never read.
  if (BytesBeyondAscii(strings) < kFewestBytesToGuess && moreTexts) {
    std::vector<std::string> more = moreTexts();
    strings.insert(strings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return GuessCodePage(strings);
}

std::string TCodePageChoice::Line() const { return "code page " + Named(codePage) + ": " + reason; }

std::string ShapingNote(int codePage) {
  // Empty when platform::NeedsShaping is false, so a caller can print the note only when it is
  // non-empty.
  if (!platform::NeedsShaping(codePage)) return {};
  // Among code pages that need shaping, only 874 is called Thai here; every other one is described
  // as right-to-left.
  const char* script = codePage == 874 ? "Thai" : "right-to-left";
  return "code page " + Named(codePage) + ": " + script +
         " text needs shaping that game windows do not do; its letters show as boxes";
}
