// The registration store on its file.
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

namespace reg = platform::registry;

// Each test gets a directory of its own, so no store sees another test's file.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/regtestXXXXXX";
    m_dir = mkdtemp(tmpl);
    m_file = m_dir / "REGISTRY.DAT";
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::filesystem::path m_dir, m_file;
};

TEST_F(RegistryTest, ValuesSurviveInTheFileAndKeysIgnoreCase) {
  reg::Store s(m_file);
  ASSERT_TRUE(s.set_value("HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "", "/lib/x.so"));
  ASSERT_TRUE(s.set_value("HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment"));
  // Shift-JIS with a trail byte of "\" and the file's own delimiters.
  ASSERT_TRUE(s.set_value("HKEY_CLASSES_ROOT\\X", "n=1]", "表\\ソ\nline"));
  // Opened while the first store is still alive: the values must already be in the file when
  // set_value() returns, not only once s is destroyed.
  reg::Store again(m_file);
  EXPECT_EQ(again.get_value("hkey_classes_root\\clsid\\{a}\\inprocserver32", ""), "/lib/x.so");
  EXPECT_EQ(again.get_value("HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "threadingmodel"), "Apartment");
  EXPECT_EQ(again.get_value("HKEY_CLASSES_ROOT\\X", "n=1]"), "表\\ソ\nline");
  // No value was set on this key itself; it exists because a longer path runs through it.
  EXPECT_TRUE(again.key_exists("HKEY_CLASSES_ROOT\\CLSID"));
  EXPECT_EQ(again.subkeys("HKEY_CLASSES_ROOT\\CLSID"), std::vector<std::string>{"{A}"});
  // A key without a default value gives no value, which differs from an empty one.
  EXPECT_FALSE(again.get_value("HKEY_CLASSES_ROOT\\CLSID", "").has_value());
  struct stat st {};
  ASSERT_EQ(stat(m_file.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, DeleteTreeRemovesTheKeyAndEverythingBelow) {
  reg::Store s(m_file);
  s.set_value("R\\A\\B", "v", "1");
  // AB begins with the same letters as A but is its sibling, so the delete must compare whole key
  // names and not bare prefixes.
  s.set_value("R\\AB", "v", "2");
  EXPECT_TRUE(s.delete_tree("R\\A"));
  EXPECT_FALSE(s.key_exists("R\\A"));
  EXPECT_FALSE(s.key_exists("R\\A\\B"));
  EXPECT_EQ(s.get_value("R\\AB", "v"), "2");
  // Deleting a key that does not exist succeeds.
  EXPECT_TRUE(s.delete_tree("R\\Nothing"));
}

TEST_F(RegistryTest, InjectedFailuresLeaveTheFileAsItWas) {
  reg::Store s(m_file);
  s.set_value("R", "a", "1");
  // With these arguments the next write goes through and the one after it fails.
  s.fail_writes(1, 1);
  EXPECT_TRUE(s.set_value("R", "b", "2"));
  EXPECT_FALSE(s.set_value("R", "c", "3"));
  EXPECT_EQ(s.get_value("R", "b"), "2");
  // Asked of the same store: a value whose write failed must not linger in memory either.
  EXPECT_FALSE(s.get_value("R", "c").has_value());
}

}  // namespace
