/*
 * The tests point the R77140_SETTINGS variable at a file of their own and read names back through
 * the settings functions. A reload() follows each change of the variable or the file, so that
 * lookups answer from the current content.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/saved_env.h"

namespace ps = platform::settings;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side off each other's file.
    m_path = std::filesystem::temp_directory_path() / ("settings-" + std::to_string(getpid()) + ".conf");
    m_env.set("R77140_SETTINGS", m_path.string());
    ps::reload();
  }
  void TearDown() override {
    ps::clear_overrides();
    std::filesystem::remove(m_path);
    // The variable must be back before the last reload(), or the settings would be read from the
    // test's path again.
    m_env.restore();
    ps::reload();
  }
  void write(const std::string& text) {
    std::ofstream(m_path, std::ios::binary) << text;
    ps::reload();
  }
  std::filesystem::path m_path;
  testsupport::SavedEnv m_env;
};

TEST_F(SettingsTest, ReadsNamesValuesAndComments) {
  // The \r of a Windows line end and blanks around name and value are dropped. 0123 keeps its zero
  // because values are text, and "Empty=" has a value, the empty one.
  write("# servers\nServiceAliasPrefix = vusk\r\n;x=1\nOwnerName=0123\nEmpty=\n  Spaced  =  a b  \n");
  EXPECT_EQ(ps::get("ServiceAliasPrefix"), "vusk");
  EXPECT_EQ(ps::get("OwnerName"), "0123");
  EXPECT_EQ(ps::get("Empty"), "");
  EXPECT_EQ(ps::get("Spaced"), "a b");
  EXPECT_FALSE(ps::get("x").has_value());
}

TEST_F(SettingsTest, MissingFileOrNameHasNoValue) {
  EXPECT_FALSE(ps::get("SuperuserPassword").has_value());
  // Here a missing name and an empty value look the same; get() tells them apart.
  EXPECT_EQ(ps::get_or_empty("SuperuserPassword"), "");
}

TEST_F(SettingsTest, OverrideWinsUntilCleared) {
  write("DbUser=r77140\n");
  ps::set_override("DbUser", "other");
  EXPECT_EQ(ps::get("DbUser"), "other");
  // The override only covers the file's value, which shows again without a reload.
  ps::clear_overrides();
  EXPECT_EQ(ps::get("DbUser"), "r77140");
}

}  // namespace
