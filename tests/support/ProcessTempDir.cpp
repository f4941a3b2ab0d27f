// CTest runs every test case as its own process, several at once. Tests name their
// scratch files after the test, not the process, so two processes running cases of the
// same fixture would write the same file under one shared temporary folder. Giving each
// process a folder of its own (gtest's TempDir() follows TEST_TMPDIR) removes the race
// for every test at once.
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

class ProcessTempDir {
 public:
  ProcessTempDir() {
    const char* outer = getenv("TEST_TMPDIR");
    std::filesystem::path base = (outer && *outer) ? outer : std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
      auto candidate = base / ("yarrow-test-" + std::to_string(random()) + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) folder_ = candidate;
    }
    if (!folder_.empty()) setenv("TEST_TMPDIR", folder_.c_str(), 1);
  }
  ~ProcessTempDir() {
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }

 private:
  std::filesystem::path folder_;
};

const ProcessTempDir processTempDir;

}  // namespace
