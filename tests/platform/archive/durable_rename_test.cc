// The new archive of a, u and d reaches the disk before it takes the old
// one's name, and the folder holding the name after: a crash at any moment
// leaves the old archive or the whole new one, never a name pointing at
// data that was not written. Seen from outside with strace, which names
// the file or folder behind each descriptor (-y).
#include <gtest/gtest.h>

#include <sstream>

#include "archive_fixture.h"
#include "child_runs.h"

namespace {

using namespace archivetest;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

TEST_F(ArchiveTest, TheNewArchiveIsSyncedBeforeItsRenameAndTheFolderAfter) {
  write_file(c() / "SRC" / "a.txt", "old a");
  write_file(c() / "SRC" / "b.txt", "bee");
  write_file(c() / "NEW" / "c.txt", "sea");
  ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "F.LZH") + " a.txt b.txt"), 0);
  const std::string folder = fsys::canonical(c()).string();
  const fsys::path log = drives.root() / "strace.log";
  for (const char* line : {"a C:\\F.LZH C:\\NEW\\ c.txt", "u C:\\F.LZH C:\\SRC\\ a.txt", "d C:\\F.LZH b.txt"}) {
    // u finds nothing newer unless the file is.
    write_file(c() / "SRC" / "a.txt", "new a");
    fsys::last_write_time(c() / "SRC" / "a.txt", fsys::file_time_type::clock::now() + std::chrono::hours(1));
    ASSERT_EQ(shell("strace -f -y -qq -e trace=fsync,fdatasync,rename,renameat,renameat2,linkat -o " + quote(log) + " " +
                    quote(ARCHIVE_CHILD_PATH) + " " + quote(c()) + " '" + line + "'"),
              0)
        << line;
    auto lines = lines_of(read_file(log));
    size_t renamed = lines.size();
    for (size_t i = 0; i < lines.size() && renamed == lines.size(); ++i)
      if (lines[i].find("rename") != std::string::npos && lines[i].find("\".~part-") != std::string::npos &&
          lines[i].find("\"F.LZH\"") != std::string::npos)
        renamed = i;
    ASSERT_LT(renamed, lines.size()) << line << ": no rename of a part file to F.LZH\n" << read_file(log);
    bool file_synced = false, folder_synced = false;
    for (size_t i = 0; i < renamed; ++i)
      file_synced = file_synced || ((lines[i].find("fsync(") != std::string::npos || lines[i].find("fdatasync(") != std::string::npos) &&
                                    lines[i].find(folder + "/.~part-") != std::string::npos);
    for (size_t i = renamed + 1; i < lines.size(); ++i)
      folder_synced = folder_synced || (lines[i].find("fsync(") != std::string::npos &&
                                        lines[i].find("<" + folder + ">)") != std::string::npos);
    EXPECT_TRUE(file_synced) << line << ": the part file was not synced before its rename\n" << read_file(log);
    EXPECT_TRUE(folder_synced) << line << ": the folder was not synced after the rename\n" << read_file(log);
  }
  EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0);
  std::string listed = shell_output("lhasa l " + quote(c() / "F.LZH"));
  EXPECT_NE(listed.find(" c.txt\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find(" b.txt\n"), std::string::npos) << listed;
  EXPECT_EQ(shell_output("lhasa p " + quote(c() / "F.LZH") + " a.txt").find("new a") != std::string::npos, true);
}

}  // namespace
