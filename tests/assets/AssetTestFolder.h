#pragma once
// A throw-away folder for one test, with a game folder, a package folder and a config
// folder inside, and an environment that points the user settings into it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "assets/FileSystem.h"
#include "assets/RuntimePackage.h"

class AssetTestFolder : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_ / "game");
    std::filesystem::create_directories(root_ / "package");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string Root() const { return root_.string() + "/"; }
  std::string Game() const { return Root() + "game/"; }
  std::string Package() const { return Root() + "package/"; }
  std::string SettingFile() const { return Root() + "config/Morrowfen/Talewright.ini"; }

  // Creates the file (and its folders) under the test folder.
  void Touch(const std::string& relative, const std::string& content = "") const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // The user's config folder lies in the test folder; extra variables are added.
  TEnvironment Environment(std::map<std::string, std::string> extra = {}) const {
    extra.emplace("XDG_CONFIG_HOME", Root() + "config");
    return [extra](const std::string& name) -> std::optional<std::string> {
      auto it = extra.find(name);
      if (it == extra.end()) return std::nullopt;
      return it->second;
    };
  }

  TRuntimePackageSettings Settings(std::string option = "", std::map<std::string, std::string> extra = {}) const {
    return {std::move(option), Environment(std::move(extra))};
  }

  // Settings with the test's package folder given on the command line.
  TRuntimePackageSettings WithPackage() const { return Settings(Package()); }

 private:
  std::filesystem::path root_;
};
