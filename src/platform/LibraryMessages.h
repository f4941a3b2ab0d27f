#pragma once
// The sound and window libraries under the platform layer write their own complaints
// (a missing sound card alone costs a dozen lines) before we can say in one line what
// it means for the game. They are kept out of the terminal unless the player asks for
// them with --verbose.

namespace platform {

// Set once at start-up, before any device is opened.
void ShowLibraryMessages(bool shown);
bool LibraryMessagesShown();

// For libraries that write to standard error directly: while one of these lives, file
// descriptor 2 goes nowhere, unless library messages are shown. Our own messages must
// wait until it is gone.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;  // the real standard error while it is diverted
};

}  // namespace platform
