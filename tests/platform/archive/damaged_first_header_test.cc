// A first entry whose header is damaged: every command reports the
// damaged archive, none passes the rest off as the whole archive, and the
// commands that rewrite an archive leave it byte for byte as it was.
// Only a file that starts as a program is searched for an archive behind
// its stub.
#include <gtest/gtest.h>

#include <iostream>

#include "archive_fixture.h"
#include "platform/codepage/utf8.h"

namespace {

using namespace archivetest;

// The length of the first header as its writer laid it out: levels 0 and
// 1 count it in the first byte (plus the size and checksum bytes), level 2
// in the first two.
size_t first_header_length(const std::string& bytes) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  return b(20) == 2 ? static_cast<size_t>(b(0) | b(1) << 8) : static_cast<size_t>(b(0)) + 2;
}

bool any_file_below(const fsys::path& dir) {
  std::error_code ec;
  for (fsys::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) return true;
  return false;
}

class FlippedFirstHeader : public ArchiveTest, public ::testing::WithParamInterface<int> {};

TEST_P(FlippedFirstHeader, EverySingleBitFlipIsReportedAsDamageAndNothingIsRewritten) {
  int level = GetParam();
  fsys::path src = c() / "SRC";
  // A Japanese first name (stored as Shift-JIS by jlha's "y") and a second
  // entry that a scan could find.
  std::string first = "見積書.txt", second = "second.txt";
  write_file(src / platform::codepage::to_utf8(first), text_bytes(3000, 5));
  write_file(src / second, text_bytes(2000, 6));
  write_file(c() / "NEW" / "new.txt", "added");
  ASSERT_EQ(jlha(src, "c" + std::to_string(level) + "yq " + quote(c() / "J.LZH") + " " +
                          quote(platform::codepage::to_utf8(first)) + " " + second),
            0);
  const std::string whole = read_file(c() / "J.LZH");
  std::string out;
  ASSERT_EQ(run("t C:\\J.LZH", &out), 0) << out;
  const size_t length = first_header_length(whole);
  ASSERT_GT(length, 24u);
  ASSERT_LT(length, whole.size());

  int rows = 0, damage = 0;
  for (size_t at = 0; at < length; ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bytes = whole;
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
      write_file(c() / "F.LZH", bytes);
      fsys::remove_all(c() / "OUT");
      std::string where = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
      bool all = true;
      for (const char* line : {"t C:\\F.LZH", "l C:\\F.LZH", "p C:\\F.LZH", "x C:\\F.LZH C:\\OUT\\",
                               "e C:\\F.LZH C:\\OUT\\", "a C:\\F.LZH C:\\NEW\\ new.txt",
                               "u C:\\F.LZH C:\\NEW\\ new.txt", "d C:\\F.LZH second.txt"}) {
        int r = run(line, &out);
        EXPECT_EQ(r, kDamaged) << where << ": " << line << "\n" << out;
        all = all && r == kDamaged;
      }
      EXPECT_FALSE(any_file_below(c() / "OUT")) << where;
      EXPECT_TRUE(read_file(c() / "F.LZH") == bytes) << where << ": the damaged archive was rewritten";
      ++rows;
      damage += all;
    }
  }
  std::cout << "level " << level << ": " << length << " header bytes, " << damage << " of " << rows
            << " single-bit flips reported as damage by every command\n";
  EXPECT_EQ(damage, rows);
}

INSTANTIATE_TEST_SUITE_P(HeaderLevels, FlippedFirstHeader, ::testing::Values(0, 1, 2),
                         [](auto i) { return "Level" + std::to_string(i.param); });

TEST_F(ArchiveTest, AnExistingFileThatIsNoArchiveIsNeverReplaced) {
  write_file(c() / "NEW" / "new.txt", "added");
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& k : {Case{"text", text_bytes(20000, 3)}, Case{"zero bytes", std::string(20000, '\0')},
                        Case{"an empty archive with bytes behind it", std::string(1, '\0') + "trailing"}}) {
    write_file(c() / "NOT.LZH", k.bytes);
    std::string out;
    for (const char* line : {"a C:\\NOT.LZH C:\\NEW\\ new.txt", "u C:\\NOT.LZH C:\\NEW\\ new.txt",
                             "d C:\\NOT.LZH new.txt", "t C:\\NOT.LZH"}) {
      EXPECT_EQ(run(line, &out), kDamaged) << k.what << ": " << line << "\n" << out;
      EXPECT_NE(out.find("Error"), std::string::npos) << out;
    }
    EXPECT_TRUE(read_file(c() / "NOT.LZH") == k.bytes) << k.what;
  }
  // An empty archive takes new files.
  write_file(c() / "EMPTY.LZH", std::string(1, '\0'));
  std::string out;
  EXPECT_EQ(run("a C:\\EMPTY.LZH C:\\NEW\\ new.txt", &out), 0) << out;
  EXPECT_EQ(shell_output("lhasa p " + quote(c() / "EMPTY.LZH") + " new.txt").find("added") != std::string::npos, true);
}

// Bytes in front of an archive that do not start as a program are damage,
// not a stub to skip.
TEST_F(ArchiveTest, OnlyAProgramIsTakenForASelfExtractingStub) {
  write_file(c() / "SRC" / "a.txt", "behind");
  ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "PLAIN.LZH") + " a.txt"), 0);
  std::string archive = read_file(c() / "PLAIN.LZH");
  write_file(c() / "JUNK.LZH", text_bytes(500, 4) + archive);
  write_file(c() / "SFX.EXE", "MZ" + text_bytes(500, 4) + archive);
  write_file(c() / "SFX.ELF", "\x7F" "ELF" + text_bytes(500, 4) + archive);
  std::string out;
  EXPECT_EQ(run("t C:\\JUNK.LZH", &out), kDamaged) << out;
  EXPECT_EQ(run("t C:\\SFX.EXE", &out), 0) << out;
  EXPECT_NE(out.find("a.txt"), std::string::npos) << out;
  EXPECT_EQ(run("t C:\\SFX.ELF", &out), 0) << out;
}

}  // namespace
