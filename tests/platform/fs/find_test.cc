/*
 * Checks wildcard matching on bare strings first, then directory listing on real files made in a
 * temporary drive table, so a failure in the second test alone points at the listing or path
 * mapping.
 */
#include "platform/fs/find.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/temp_drives.h"

namespace fs = platform::fs;

namespace {

// A pattern's ".*" also accepts a name with no dot, so "*.*" takes README, while "*." takes only
// names without an extension. "?" stands for one whole character, even a multibyte one: "表?.txt"
// matches "表ソ.TXT".
TEST(FindTest, WildcardsAsThePlatformMatchesThem) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},       {"*.*", "a.b", true},          {"PM407001.*", "pm407001.00001", true},
      {"PM407001.*", "PM407001", true}, {"PM407001.*", "PM407002.00001", false}, {"F0?0.DBX", "f010.dbx", true},
      {"F0?0.DBX", "F0100.DBX", false}, {"*.", "NOEXT", true},       {"*.", "a.txt", false},
      {"表?.txt", "表ソ.TXT", true},   {"*ソ", "アソ", true},          {"a*b*c", "aXXbYc", true},
  };
  for (const auto& c : cases) EXPECT_EQ(fs::match_wildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FindTest, ListsMatchingEntriesWithAttributes) {
  fs::TempDrives drives;
  auto data = drives.folder('C') / "R77140" / "DATA";
  std::filesystem::create_directories(data / "SUB");
  std::ofstream(data / "PM407001.00001") << "12345";
  std::ofstream(data / "PM407001.00002") << "";
  std::ofstream(data / "PM407002.00001") << "x";
  // The lower-case path must still find the upper-case folders and files.
  auto list = fs::find_files("C:\\r77140\\data\\pm407001.*");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "PM407001.00001");
  EXPECT_EQ(list[0].size, 5u);
  EXPECT_EQ(list[0].attributes & fs::ATTR_DIRECTORY, 0u);
  auto all = fs::find_files("C:\\R77140\\DATA\\*.*");
  // Six entries: ".", "..", three files and SUB.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0].name, ".");
  EXPECT_EQ(all[1].name, "..");
  EXPECT_EQ(all.back().name, "SUB");
  EXPECT_NE(all.back().attributes & fs::ATTR_DIRECTORY, 0u);
  // A path that leads nowhere gives an empty list.
  EXPECT_TRUE(fs::find_files("C:\\NOWHERE\\*.*").empty());
  EXPECT_TRUE(fs::find_files("Q:\\*.*").empty());
}

}  // namespace
