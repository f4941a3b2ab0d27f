#include "platform/LibraryMessages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// Points standard error at a file for the life of the fixture, so that what reaches it
// can be read back; the real one is put back afterwards.
class StandardErrorCapture {
 public:
  StandardErrorCapture() : path_(testing::TempDir() + "/stderr-capture.txt") {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~StandardErrorCapture() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  std::string Text() const {
    std::fflush(stderr);
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// What a library writes straight to the descriptor, past any stdio buffer.
void LibraryWrites(const std::string& text) {
  ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(LibraryMessages, QuietStandardErrorHidesOnlyWhatLibrariesWriteInsideIt) {
  struct Case {
    bool shown;
    std::string expected;
  };
  for (const Case& c : {Case{false, "ours before\nours after\n"},
                        Case{true, "ours before\nlibrary\nours after\n"}}) {
    SCOPED_TRACE(c.shown ? "shown" : "hidden");
    ShowLibraryMessages(c.shown);
    StandardErrorCapture capture;
    std::fputs("ours before\n", stderr);
    {
      QuietStandardError quiet;
      LibraryWrites("library\n");
    }
    std::fputs("ours after\n", stderr);
    EXPECT_EQ(capture.Text(), c.expected);
  }
  ShowLibraryMessages(false);
}

}  // namespace
}  // namespace platform
