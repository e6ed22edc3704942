// Archives made by other writers: jlha at header levels 0, 1 and 2, and
// old headers laid out byte by byte. Japanese names whose characters end
// in the byte 0x5C, archives cut short, entries that lie about their
// length or CRC, and hostile names in the old header forms.
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "platform/archive/archiver.h"
#include "platform/codepage/utf8.h"

namespace {

using namespace archivetest;
namespace pa = platform::archive;

// Shift-JIS names (the sources compile to code page 932): 表 ソ 能 予 十 申 構
// all end in the byte 0x5C; the upper-case names must keep their case.
struct Named {
  std::string name;  // "/" between folders
  std::string data;
};
std::vector<Named> japanese_files() {
  return {{"表.txt", "hyou"},
          {"DATA/能力.csv", "1,2,3\r\n"},
          {"ソフト/予定表.TXT", text_bytes(5000, 11)},
          {"十申構.DAT", "upper-case extension"},
          {"README.TXT", "kept as stored"}};
}

std::string shown(std::string name) {
  for (auto& c : name)
    if (c == '/') c = '\\';
  return name;
}

// Every regular file below `dir`, relative, "/" between folders.
std::vector<std::string> files_below(const fsys::path& dir) {
  std::vector<std::string> v;
  for (auto& e : fsys::recursive_directory_iterator(dir))
    if (e.is_regular_file()) v.push_back(fsys::relative(e.path(), dir).string());
  std::sort(v.begin(), v.end());
  return v;
}

class JlhaLevels : public ArchiveTest, public ::testing::WithParamInterface<int> {};

TEST_P(JlhaLevels, JapaneseNamesOfAnotherWriterKeepEveryCharacterAndTheirCase) {
  fsys::path src = c() / "SRC";
  std::string names;
  for (const auto& f : japanese_files()) {
    write_file(src / platform::codepage::to_utf8(f.name), f.data);
    names += " " + quote(platform::codepage::to_utf8(f.name));
  }
  std::string opts = "c" + std::to_string(GetParam()) + "yq";
  ASSERT_EQ(jlha(src, opts + " " + quote(c() / "J.LZH") + names), 0);
  std::string out;
  ASSERT_EQ(run("x C:\\J.LZH C:\\OUT\\", &out), 0) << out;
  std::vector<std::string> expected;
  for (const auto& f : japanese_files()) {
    EXPECT_EQ(read_file(c() / "OUT" / f.name), f.data) << platform::codepage::to_utf8(f.name);
    expected.push_back(f.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_below(c() / "OUT"), expected);
  ASSERT_EQ(run("l C:\\J.LZH", &out), 0) << out;
  for (const auto& f : japanese_files()) EXPECT_NE(out.find(shown(f.name)), std::string::npos) << out;
  EXPECT_EQ(run("t C:\\J.LZH", &out), 0) << out;
  // e drops the folders but not the characters that end in 0x5C.
  ASSERT_EQ(run("e C:\\J.LZH C:\\FLAT\\ 予定表.TXT", &out), 0) << out;
  EXPECT_EQ(files_below(c() / "FLAT"), std::vector<std::string>{"予定表.TXT"});
}

INSTANTIATE_TEST_SUITE_P(HeaderLevels, JlhaLevels, ::testing::Values(0, 1, 2),
                         [](auto i) { return "Level" + std::to_string(i.param); });

TEST_F(ArchiveTest, AnArchiveBehindASelfExtractingStubIsRead) {
  write_file(c() / "SRC" / "a.txt", "behind the stub");
  ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "PLAIN.LZH") + " a.txt"), 0);
  write_file(c() / "SFX.EXE", "MZ" + text_bytes(20000, 8) + read_file(c() / "PLAIN.LZH"));
  ASSERT_EQ(shell("lhasa t " + quote(c() / "SFX.EXE")), 0);
  std::string out;
  ASSERT_EQ(run("x C:\\SFX.EXE C:\\OUT\\", &out), 0) << out;
  EXPECT_EQ(read_file(c() / "OUT" / "a.txt"), "behind the stub");
  // Bytes that hold no archive at all are no archive.
  write_file(c() / "NONE.EXE", "MZ" + text_bytes(20000, 8));
  EXPECT_EQ(run("t C:\\NONE.EXE", &out), kDamaged) << out;
}

// A stub's code and data may hold bytes that look like a level-2 header
// (its extractor names the methods it knows): each place is read as a
// header is, and the archive starts at the first whole one.
TEST_F(ArchiveTest, HeaderLookalikesInAStubAreSkipped) {
  write_file(c() / "SRC" / "a.txt", "behind the stub");
  write_file(c() / "SRC" / "b.txt", "in another archive");
  write_file(c() / "NEW" / "c.txt", "added");
  ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "PLAIN.LZH") + " a.txt"), 0);
  ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "OTHER.LZH") + " b.txt"), 0);
  const std::string plain = read_file(c() / "PLAIN.LZH"), other = read_file(c() / "OTHER.LZH");
  // A whole level-2 header whose CRC no longer holds, and a fixed part
  // whose size runs past the end of the file.
  std::string changed = other.substr(0, other.size() - 1);
  changed[changed.find("b.txt")] = 'x';
  std::string runaway = other.substr(0, 26);
  runaway[0] = '\xF0';
  runaway[1] = '\x7F';
  const std::string stub = "MZ" + text_bytes(3000, 8) + changed + text_bytes(2000, 9) + runaway + text_bytes(1000, 10);
  write_file(c() / "SFX.EXE", stub + plain);
  std::string out;
  ASSERT_EQ(run("t C:\\SFX.EXE", &out), 0) << out;
  EXPECT_NE(out.find("a.txt"), std::string::npos) << out;
  EXPECT_EQ(out.find("b.txt"), std::string::npos) << out;
  ASSERT_EQ(run("a C:\\SFX.EXE C:\\NEW\\ c.txt", &out), 0) << out;
  std::string bytes = read_file(c() / "SFX.EXE");
  EXPECT_TRUE(bytes.compare(0, stub.size(), stub) == 0) << "the stub was changed";
  EXPECT_EQ(bytes.substr(stub.size(), plain.size() - 1), plain.substr(0, plain.size() - 1));
  ASSERT_EQ(run("x C:\\SFX.EXE C:\\OUT\\", &out), 0) << out;
  EXPECT_EQ(files_below(c() / "OUT"), (std::vector<std::string>{"a.txt", "c.txt"}));
}

// The offsets where the entries of a stored archive start: each header
// has its method "-lh?-" two bytes in.
std::vector<size_t> entry_starts(const std::string& bytes) {
  std::vector<size_t> v;
  for (size_t at = bytes.find("-lh0-"); at != std::string::npos; at = bytes.find("-lh0-", at + 1)) v.push_back(at - 2);
  return v;
}

class CutArchive : public ArchiveTest, public ::testing::WithParamInterface<int> {};

TEST_P(CutArchive, AnArchiveCutShortIsAnErrorAndLeavesOnlyWholeFiles) {
  fsys::path src = c() / "SRC";
  for (const char* n : {"one.txt", "two.txt", "three.txt"}) write_file(src / n, std::string(1000, n[1]));
  ASSERT_EQ(jlha(src, "c" + std::to_string(GetParam()) + "zq " + quote(c() / "W.LZH") + " one.txt two.txt three.txt"), 0);
  std::string whole = read_file(c() / "W.LZH");
  auto starts = entry_starts(whole);
  ASSERT_EQ(starts.size(), 3u);
  struct Cut {
    const char* where;
    size_t at;
  };
  for (Cut cut : {Cut{"inside the second header", starts[1] + 12}, Cut{"inside the second data", starts[2] - 10},
                  Cut{"inside the third header", starts[2] + 3}}) {
    write_file(c() / "CUT.LZH", whole.substr(0, cut.at));
    std::string out;
    EXPECT_EQ(run("t C:\\CUT.LZH", &out), kDamaged) << cut.where << "\n" << out;
    EXPECT_NE(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(run("l C:\\CUT.LZH", &out), kDamaged) << cut.where;
    fsys::remove_all(c() / "OUT");
    EXPECT_EQ(run("x C:\\CUT.LZH C:\\OUT\\", &out), kDamaged) << cut.where << "\n" << out;
    // The entries before the cut are whole; nothing else is left, no
    // temporary file either.
    std::vector<std::string> expected = {"one.txt"};
    if (cut.at > starts[2]) expected = {"one.txt", "two.txt"};
    EXPECT_EQ(files_below(c() / "OUT"), expected) << cut.where;
  }
}

// A header whose bytes changed fails its checksum (levels 0 and 1) or its
// CRC (level 2): the archive is damaged, not shorter.
TEST_P(CutArchive, AChangedHeaderIsDamageAndLeavesOnlyTheEntriesBeforeIt) {
  fsys::path src = c() / "SRC";
  for (const char* n : {"one.txt", "two.txt", "three.txt"}) write_file(src / n, std::string(1000, n[1]));
  ASSERT_EQ(jlha(src, "c" + std::to_string(GetParam()) + "zq " + quote(c() / "W.LZH") + " one.txt two.txt three.txt"), 0);
  std::string bytes = read_file(c() / "W.LZH");
  size_t name = bytes.find("two.txt");
  ASSERT_NE(name, std::string::npos);
  bytes[name] = 'x';
  write_file(c() / "BAD.LZH", bytes);
  std::string out;
  EXPECT_EQ(run("t C:\\BAD.LZH", &out), kDamaged) << out;
  EXPECT_EQ(run("x C:\\BAD.LZH C:\\OUT\\", &out), kDamaged) << out;
  EXPECT_EQ(files_below(c() / "OUT"), std::vector<std::string>{"one.txt"});
}

INSTANTIATE_TEST_SUITE_P(HeaderLevels, CutArchive, ::testing::Values(0, 1, 2),
                         [](auto i) { return "Level" + std::to_string(i.param); });

TEST_F(ArchiveTest, EntriesThatLieAboutTheirLengthLeaveNoFile) {
  std::string data = "0123456789abcdefghij";
  write_file(c() / "LIE.LZH", old_entry({0, "good.txt", "fine"}) + old_entry({0, "short.txt", data, "-lh0-", 5}) +
                                  old_entry({1, "long.txt", data, "-lh0-", 100}) + old_entry({0, "last.txt", "end"}) +
                                  std::string(1, '\0'));
  std::string out;
  EXPECT_EQ(run("x C:\\LIE.LZH C:\\OUT\\", &out), kBadData) << out;
  EXPECT_EQ(files_below(c() / "OUT"), (std::vector<std::string>{"good.txt", "last.txt"})) << out;
  EXPECT_EQ(run("t C:\\LIE.LZH", &out), kBadData) << out;
}

TEST_F(ArchiveTest, HostileNamesInOldHeadersAreRefused) {
  std::string mode_link = std::string("\xFF\xA1", 2);  // unix mode 0xA1FF: a symbolic link
  std::string bytes = old_entry({0, "..\\up.txt", "x"}) + old_entry({1, "a\\..\\..\\up2.txt", "x"}) +
                      old_entry({0, "\\etc\\abs.txt", "x"}) + old_entry({1, "C:drive.txt", "x"}) +
                      old_entry({1, "lnk|/etc/passwd", "", "-lhd-", -1, {{0x50, mode_link}}}) +
                      old_entry({0, "fine.txt", "fine"}) + std::string(1, '\0');
  write_file(c() / "H.LZH", bytes);
  // An independent reader sees the link as one.
  EXPECT_NE(shell_output("lhasa l " + quote(c() / "H.LZH")).find("lnk -> /etc/passwd"), std::string::npos);
  std::string out;
  EXPECT_EQ(run("x C:\\H.LZH C:\\T\\IN\\", &out), kUnsafeName) << out;
  EXPECT_EQ(files_below(c() / "T"), std::vector<std::string>{"IN/fine.txt"}) << out;
  EXPECT_FALSE(fsys::exists(c() / "T" / "IN" / "lnk"));
  EXPECT_FALSE(fsys::exists(c() / "up.txt"));
  EXPECT_FALSE(fsys::exists(c() / "etc"));
}

}  // namespace
