#pragma once
// Deciding a game's code page once, when it is opened: the --encoding option, else the
// key "Encoding" in section "Yarrow" of the game's Yarrow.ini, else a guess from the
// game's own text. The guess comes from a character set detector, is checked by
// decoding every string, and falls to 932 (the kit's own code page) on a tie or when
// there is too little text beyond ASCII to tell.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct TCodePageChoice {
  int codePage = 932;
  std::string reason;  // where the choice came from
  // "code page 1251 (windows-1251): detected ..." for --verbose.
  std::string Line() const;
};

// An --encoding or Encoding value that names no code page; one line listing the
// accepted ones.
class ECodePageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes beyond ASCII below which the text is too little to tell its code page.
inline constexpr size_t kFewestBytesToGuess = 8;

// The guess from a game's strings.
TCodePageChoice GuessCodePage(const std::vector<std::string>& texts);

// The whole decision. `option` is the --encoding value, `iniEncoding` the ini key's
// (each empty when not given); `texts` reads the database and map tree strings and
// `moreTexts` the maps' event texts, each only when needed (either may be empty: no
// text). Raises ECodePageError for
// a value naming no code page.
TCodePageChoice ChooseCodePage(const std::optional<std::string>& option, const std::string& iniEncoding,
                               const std::function<std::vector<std::string>()>& texts,
                               const std::function<std::vector<std::string>()>& moreTexts);

// The line said about a code page whose script windows cannot show (right-to-left
// and Thai), or empty.
std::string ShapingNote(int codePage);
