// An update that cannot write its new archive (here the file-size limit
// stops it, as a full disk would) answers the write error, says nothing of
// entries added or deleted, and leaves the archive as it was and no part
// file beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "archive_fixture.h"
#include "child_runs.h"

namespace {

using namespace archivetest;

constexpr int kCannotWrite = 0x8003;

// The file-size limit for the life of the object; writes past it fail
// (EFBIG) rather than ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    m_old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = m_old;
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, m_old_handler);
  }

 private:
  struct rlimit m_old {};
  sighandler_t m_old_handler;
};

TEST_F(ArchiveTest, AnUpdateThatCannotWriteSaysNothingWasDone) {
  for (const char* n : {"one.bin", "two.bin", "three.bin"})
    write_file(c() / "SRC" / n, random_bytes(64 * 1024, static_cast<unsigned>(n[1])));
  write_file(c() / "NEW" / "new.txt", "added");
  ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "F.LZH") + " one.bin two.bin three.bin"), 0);
  const std::string before = read_file(c() / "F.LZH");
  for (const char* line : {"d C:\\F.LZH two.bin", "a C:\\F.LZH C:\\NEW\\ new.txt", "u C:\\F.LZH C:\\NEW\\ new.txt"}) {
    std::string out;
    int r;
    {
      FileSizeLimit limit(32 * 1024);
      r = run(line, &out);
    }
    EXPECT_EQ(r, kCannotWrite) << line << "\n" << out;
    EXPECT_EQ(out.find("Deleted:"), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("Added:"), std::string::npos) << line << "\n" << out;
    EXPECT_NE(out.find("Error"), std::string::npos) << line << "\n" << out;
    EXPECT_TRUE(read_file(c() / "F.LZH") == before) << line;
    EXPECT_TRUE(part_files(c()).empty()) << line;
  }
  // Without the limit the same commands say what they did.
  std::string out;
  ASSERT_EQ(run("d C:\\F.LZH two.bin", &out), 0) << out;
  EXPECT_NE(out.find("Deleted: two.bin"), std::string::npos) << out;
  ASSERT_EQ(run("a C:\\F.LZH C:\\NEW\\ new.txt", &out), 0) << out;
  EXPECT_NE(out.find("Added: new.txt"), std::string::npos) << out;
  EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0);
}

}  // namespace
