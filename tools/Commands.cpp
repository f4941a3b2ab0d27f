/*
 * Shared pieces of the tool's commands: a usage message with exit code 2, removal of the
 * --encoding option from a command's arguments, and a code-page object that picks the game's code
 * page for a folder and keeps it in force while it lives.
 */
#include "tools/Commands.h"

#include <cstddef>
#include <cstdio>

#include "assets/AssetFinder.h"
#include "assets/GameFolderCodePage.h"
#include "tools/game_check.h"

// Always 2, the exit code for wrong arguments.
int ToolUsageError(const char* name, const char* usage) {
  std::fprintf(stderr, "usage: yarrow-tool %s %s\n", name, usage);
  return 2;
}

std::optional<std::string> TakeEncodingOption(ToolArgs& args) {
  std::optional<std::string> value;
  // i is not advanced after an erase, so the next argument slides into slot i; every occurrence is
  // removed and the last value wins, e.g. {"--encoding", "1252", "a", "--encoding", "932"} leaves
  // {"a"} and returns "932".
  for (size_t i = 0; i < args.size();) {
    if (args[i] != "--encoding") {
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) throw ECodePageError("--encoding needs a code page; accepted: " + platform::AcceptedCodePages() + ".");
    value = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  return value;
}

namespace {

int CodePageOfFolder(const std::string& folder, const std::optional<std::string>& option) {
  // A game folder decides by its own assets; any other folder falls back on the option alone.
  if (IsGameFolder(folder)) {
    TAssetFinder assets(folder);
    return ChooseGameCodePage(assets, option).codePage;
  }
  return ChooseCodePage(option, "", {}, {}).codePage;  // no text: 932 unless the option names another
}

}  // namespace

TToolCodePage::TToolCodePage(const std::string& folder, const std::optional<std::string>& option)
    : scope_(CodePageOfFolder(folder, option)) {}
