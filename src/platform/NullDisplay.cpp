#include <cstdio>

#include "platform/Display.h"
#include "platform/InputState.h"

namespace platform {

void ReportToStderr(const std::string& caption, const std::string& text) {
  std::string oneLine = text;
  for (char& c : oneLine) {
    if (c == '\r' || c == '\n') c = ' ';  // the games' messages break lines with \r
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), oneLine.c_str());
  std::fflush(stderr);
}

namespace {

// No window: presentation goes nowhere, the "window" is always focused and 16-bit
// capable, and messages go to standard error.
class NullDisplay final : public Display {
 public:
  explicit NullDisplay(InputState& input) : input_(input) {}
  void ShowWindow(int, int) override {}
  bool ShowFullScreen(int, int) override { return true; }
  void Present(const uint16_t*, int, int, int, const Rect&) override {}
  int DesktopBitsPerPixel() override { return 32; }
  void PumpEvents() override {}
  void WaitEvent(uint32_t) override {}
  void SetTitle(const std::string&) override {}
  void ShowMessage(const std::string& caption, const std::string& text) override { ReportToStderr(caption, text); }

 private:
  [[maybe_unused]] InputState& input_;
};

}  // namespace

std::unique_ptr<Display> MakeNullDisplay(InputState& input) { return std::make_unique<NullDisplay>(input); }

}  // namespace platform
