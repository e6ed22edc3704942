#include "platform/fs/drives.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/paths.h"
#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"

namespace fs = platform::fs;

namespace {

TEST(DrivesTest, ParsesTheTable) {
  auto specs = fs::parse_drive_specs(" a:removable ; C:fixed;D:remote:/srv/share;");
  ASSERT_TRUE(specs);
  ASSERT_EQ(specs->size(), 3u);
  EXPECT_EQ((*specs)[0].letter, 'A');
  EXPECT_EQ((*specs)[0].type, fs::DRIVE_REMOVABLE);
  EXPECT_EQ((*specs)[2].type, fs::DRIVE_REMOTE);
  EXPECT_EQ((*specs)[2].folder, "/srv/share");
  EXPECT_FALSE(fs::parse_drive_specs("C:floppy"));
  EXPECT_FALSE(fs::parse_drive_specs("CC:fixed"));
}

TEST(DrivesTest, TypesAndFirstLetters) {
  fs::TempDrives drives("A:removable;B:removable;D:fixed;E:fixed;F:cdrom");
  EXPECT_EQ(fs::drive_type("A:\\"), fs::DRIVE_REMOVABLE);
  EXPECT_EQ(fs::drive_type("d:"), fs::DRIVE_FIXED);
  EXPECT_EQ(fs::drive_type("?:\\"), fs::DRIVE_FIXED);
  EXPECT_EQ(fs::drive_type("C:\\"), fs::DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(fs::drive_letter(fs::DRIVE_REMOVABLE), 'A');
  EXPECT_EQ(fs::drive_letter(fs::DRIVE_FIXED), 'D');
  EXPECT_EQ(fs::drive_letter(fs::DRIVE_CDROM), 'F');
  EXPECT_EQ(fs::drive_letter(fs::DRIVE_RAMDISK), 0);
  EXPECT_EQ(drives.map().logical_drives(), 0b111011u);
  EXPECT_EQ(drives.map().current_directory(), "D:\\");
}

TEST(DrivesTest, RemovableMediaCanBeSwapped) {
  fs::TempDrives drives;
  EXPECT_FALSE(drives.map().ready('A'));  // no medium yet
  EXPECT_TRUE(drives.map().ready('C'));   // fixed folders are created
  auto one = drives.make_volume("disk1");
  auto two = drives.make_volume("disk2");
  drives.insert('A', one);
  EXPECT_TRUE(drives.map().ready('A'));
  EXPECT_EQ(*fs::to_native("A:\\CONTROL"), one / "CONTROL");
  drives.insert('A', two);
  EXPECT_EQ(*fs::to_native("A:\\CONTROL"), two / "CONTROL");
  drives.eject('A');
  EXPECT_FALSE(drives.map().ready('A'));
  EXPECT_EQ(fs::drive_type("A:\\"), fs::DRIVE_REMOVABLE);
}

TEST(DrivesTest, SettingsChooseRootAndTable) {
  char tmpl[] = "/tmp/driveroot-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  platform::settings::set_override("DriveRoot", tmpl);
  platform::settings::set_override("Drives", "C:fixed;G:fixed:data");
  auto map = fs::DriveMap::from_settings();
  platform::settings::clear_overrides();
  EXPECT_EQ(*map->folder('C'), std::filesystem::path(tmpl) / "C");
  EXPECT_EQ(*map->folder('G'), std::filesystem::path(tmpl) / "data");
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(tmpl) / "data"));
  EXPECT_EQ(map->type('A'), fs::DRIVE_NO_ROOT_DIR);
  std::filesystem::remove_all(tmpl);
}

// A test process that looks at a drive without a table of its own (the
// process list's paths, a failed call's report) builds one from the
// settings: its drives lie in a folder of the process's own, never below
// the working folder, and go with the process.
TEST(DrivesTest, ATestProcessBuildsItsTableOutsideItsWorkingFolder) {
  auto before = fs::set_drives(nullptr);
  const std::filesystem::path root = fs::drives().root();
  const std::filesystem::path c = *fs::drives().folder('C');
  fs::set_drives(before);
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_TRUE(root.lexically_relative(here).string().starts_with("..")) << root;
  EXPECT_TRUE(std::filesystem::is_directory(c)) << c;
}

TEST(DrivesTest, TableIsRestoredAfterTheTest) {
  auto before = fs::set_drives(nullptr);
  fs::set_drives(before);
  {
    fs::TempDrives drives;
    EXPECT_EQ(&fs::drives(), &drives.map());
  }
  auto after = fs::set_drives(before);
  EXPECT_EQ(after, before);
}

}  // namespace

namespace {

// A process that ends itself while its drive table is in use (a program
// that exits under test) leaves no drive root behind; a forked child's
// end leaves its parent's table alone.
TEST(TempDrivesTest, AProcessEndingWithItsTableInUseRemovesIt) {
  int roots[2];
  ASSERT_EQ(::pipe(roots), 0);
  fs::TempDrives parents("C:fixed");
  pid_t child = ::fork();
  if (child == 0) {
    ::close(roots[0]);
    auto* own = new fs::TempDrives("C:fixed");  // never destroyed: the process ends first
    std::string path = own->root().string() + "\n";
    if (::write(roots[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) ::_exit(2);
    std::exit(1);
  }
  ::close(roots[1]);
  std::string path;
  char c;
  while (::read(roots[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(roots[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(std::filesystem::exists(path)) << path << " was left behind";
  EXPECT_TRUE(std::filesystem::is_directory(parents.folder('C'))) << "the child removed its parent's table";
}

}  // namespace
