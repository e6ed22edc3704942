/*
 * Runs archiver commands on a temporary C: drive and checks the result code, the output text and
 * the files left behind. Archives come from the archiver's own commands, from jlha, and from
 * entries put together directly with the entry writer. Reading our archives with lhasa as well as
 * with our own reader shows a mistake that writer and reader share. The tests without the fixture
 * call the command-line parser, the name check, the pattern match and the mode calls directly.
 * Shift-JIS names holding the byte 0x5C recur, because that byte is also the backslash.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "archive_fixture.h"
#include "platform/archive/archiver.h"
#include "platform/archive/command_line.h"
#include "platform/archive/entry_name.h"
#include "platform/archive/lha_writer.h"

namespace {

using namespace archivetest;
namespace pa = platform::archive;

struct Sample {
  std::string name;  // relative, "/" between folders
  std::string data;
};

// Covers the empty file, a single byte, a short repetition, data that does not shrink, long text,
// a long run of one byte and nested folders. The names under "sub/" are reached only because the
// round trip archives with -r.
std::vector<Sample> samples() {
  return {
      {"empty.txt", ""},
      {"one.txt", "a"},
      {"hello.txt", "hello, hello, hello, hello"},
      {"random.bin", random_bytes(300000, 1)},
      {"text.txt", text_bytes(1500000, 2)},
      {"zeros.bin", std::string(200000, '\0')},
      {"sub/deeper/nested.txt", text_bytes(70000, 3)},
      {"sub/\x83\x5C\x83\x74\x83\x67.txt", "ソフト"},  // ソフト: trail byte 0x5C in the name
  };
}

// The parameter is switch text pasted into the "a" command, so every sample goes through both the
// compressing and the storing path.
class ArchiveRoundTrip : public ArchiveTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ArchiveRoundTrip, ArchivesWeWriteReadBackByLhasaByteForByte) {
  for (const auto& s : samples()) write_file(c() / "SRC" / s.name, s.data);
  std::string out;
  // With the empty parameter the line holds two spaces in a row, which the word splitter has to
  // take as one gap.
  ASSERT_EQ(run(std::string("a -r ") + GetParam() + " C:\\OUT\\T.LZH C:\\SRC\\ *.*", &out), 0) << out;
  fsys::path arc = c() / "OUT" / "T.LZH";
  ASSERT_TRUE(fsys::exists(arc));
  EXPECT_EQ(shell("lhasa t " + quote(arc)), 0);
  fsys::path dest = c() / "LHASA";
  fsys::create_directories(dest);
  ASSERT_EQ(shell("cd " + quote(dest) + " && lhasa xq " + quote(arc)), 0);
  for (const auto& s : samples()) EXPECT_EQ(read_file(dest / s.name), s.data) << s.name;
  // And our own reader agrees.
  ASSERT_EQ(run("t C:\\OUT\\T.LZH", &out), 0) << out;
  ASSERT_EQ(run("x C:\\OUT\\T.LZH C:\\BACK\\", &out), 0) << out;
  for (const auto& s : samples()) EXPECT_EQ(read_file(c() / "BACK" / s.name), s.data) << s.name;
}

// The empty parameter is named Lh5 and "-z" is named Stored, since a test name cannot hold a dash
// or be empty.
INSTANTIATE_TEST_SUITE_P(Methods, ArchiveRoundTrip, ::testing::Values("", "-z"), [](auto i) { return std::string(*i.param ? "Stored" : "Lh5"); });

TEST_F(ArchiveTest, CompressedEntriesUseLh5AndStoredOnesLh0) {
  write_file(c() / "S" / "t.txt", text_bytes(50000, 5));
  write_file(c() / "S" / "r.bin", random_bytes(5000, 6));
  std::string out;
  ASSERT_EQ(run("a C:\\A.LZH C:\\S\\ t.txt r.bin", &out), 0) << out;
  ASSERT_EQ(run("l C:\\A.LZH", &out), 0);
  EXPECT_NE(out.find("-lh5-"), std::string::npos) << out;
  // Random data does not shrink: it is stored.
  EXPECT_NE(out.find("-lh0-"), std::string::npos) << out;
  // The same kind of text that was compressed above must now be stored, so the missing -lh5- comes
  // from -z and not from the data.
  ASSERT_EQ(run("a -z C:\\B.LZH C:\\S\\ t.txt", &out), 0);
  ASSERT_EQ(run("l C:\\B.LZH", &out), 0);
  EXPECT_EQ(out.find("-lh5-"), std::string::npos) << out;
}

TEST_F(ArchiveTest, AddingToAnArchiveReplacesEntriesOfTheSameName) {
  write_file(c() / "S" / "a.txt", "first");
  write_file(c() / "S" / "b.txt", "bee");
  ASSERT_EQ(run("a C:\\A.LZH C:\\S\\ a.txt b.txt"), 0);
  // On a file system that tells case apart this is a second file beside a.txt, so the old one is
  // removed explicitly. The archive must still treat A.TXT and a.txt as one name: after the second
  // "a", extraction gives A.TXT with "second" and no a.txt.
  write_file(c() / "S" / "A.TXT", "second");
  fsys::remove(c() / "S" / "a.txt");
  ASSERT_EQ(run("a C:\\A.LZH C:\\S\\ A.TXT"), 0);
  ASSERT_EQ(run("e C:\\A.LZH C:\\E\\"), 0);
  EXPECT_EQ(read_file(c() / "E" / "A.TXT"), "second");
  EXPECT_EQ(read_file(c() / "E" / "b.txt"), "bee");
  EXPECT_FALSE(fsys::exists(c() / "E" / "a.txt"));
}

TEST_F(ArchiveTest, ArchivesOfAnIndependentWriterAreExtracted) {
  std::vector<Sample> files = {{"a.txt", text_bytes(40000, 9)}, {"b.bin", random_bytes(9000, 10)}, {"d/c.txt", "nested"}};
  fsys::path src = c() / "J";
  for (const auto& f : files) write_file(src / f.name, f.data);
  struct Case {
    const char* jlha_options;
    const char* name;
  };
  for (Case k : {Case{"ao5q", "J5.LZH"}, Case{"azq", "J0.LZH"}, Case{"ao51q", "J51.LZH"}, Case{"ao52q", "J52.LZH"}}) {
    fsys::path arc = c() / k.name;
    ASSERT_EQ(shell("cd " + quote(src) + " && jlha " + k.jlha_options + " " + quote(arc) + " a.txt b.bin d/c.txt"), 0)
        << k.jlha_options;
    std::string dest = std::string("C:\\X") + k.name + "\\";
    std::string out;
    ASSERT_EQ(run(std::string("x C:\\") + k.name + " " + dest, &out), 0) << out;
    fsys::path native = c() / (std::string("X") + k.name);
    for (const auto& f : files) EXPECT_EQ(read_file(native / f.name), f.data) << k.name << " " << f.name;
    ASSERT_EQ(run(std::string("t C:\\") + k.name, &out), 0) << out;
  }
}

// Builds entries through the writer itself, which takes folders and name as given, so names can be
// stored that no file on the drive could supply. The end mark must come after the last entry.
std::string hostile_archive(const std::vector<std::pair<std::vector<std::string>, std::string>>& entries) {
  std::string bytes;
  for (const auto& [folders, name] : entries) {
    pa::NewEntry e;
    e.folders = folders;
    e.name = name;
    e.data = "pwned";
    pa::write_entry(bytes, e);
  }
  pa::write_end(bytes);
  return bytes;
}

TEST_F(ArchiveTest, HostileNamesAreRefusedAndNothingLandsOutside) {
  // The acceptable entry comes last, so finding it extracted shows that a refused name does not
  // stop the rest, while the result still reports the refusal.
  write_file(c() / "H.LZH", hostile_archive({{{".."}, "up.txt"},
                                             {{"a", ".."}, "up2.txt"},
                                             {{"", "etc"}, "abs.txt"},
                                             {{}, "back\\slash.txt"},
                                             {{}, "C:drive.txt"},
                                             {{}, "fine.txt"}}));
  std::string out;
  EXPECT_EQ(run("x C:\\H.LZH C:\\T\\IN\\", &out), kUnsafeName) << out;
  EXPECT_TRUE(fsys::exists(c() / "T" / "IN" / "fine.txt"));
  EXPECT_NE(out.find("refused"), std::string::npos) << out;
  // Whatever was written lies inside IN ("\\" separates folders there too).
  for (auto& e : fsys::recursive_directory_iterator(c() / "T")) {
    if (e.is_regular_file()) {
      // rfind with position 0 matches only at the start, so this tests for a leading "..". A file
      // at T/up.txt would give "../up.txt" and fail; IN/fine.txt gives "fine.txt" and passes.
      EXPECT_NE(fsys::relative(e.path(), c() / "T" / "IN").string().rfind("..", 0), 0u) << e.path();
    }
  }
  EXPECT_EQ(read_file(c() / "T" / "IN" / "back" / "slash.txt"), "pwned");
  EXPECT_FALSE(fsys::exists(c() / "T" / "IN" / "etc"));
  EXPECT_FALSE(fsys::exists(c().parent_path() / "etc"));
}

TEST_F(ArchiveTest, ExtractionNeverWritesThroughLinks) {
  fsys::path outside = c() / "OUTSIDE";
  fsys::create_directories(outside);
  write_file(outside / "victim.txt", "safe");
  fsys::path target = c() / "T";
  fsys::create_directories(target);
  // Two kinds of link are met: a folder on the way to the entry, which must not be followed, and a
  // file at the entry's own place, which is replaced while its target keeps "safe".
  fsys::create_directory_symlink(outside, target / "dir");
  fsys::create_symlink(outside / "victim.txt", target / "victim.txt");
  write_file(c() / "L.LZH", hostile_archive({{{"dir"}, "planted.txt"}, {{}, "victim.txt"}}));
  std::string out;
  EXPECT_NE(run("x C:\\L.LZH C:\\T\\", &out), 0) << out;
  EXPECT_FALSE(fsys::exists(outside / "planted.txt"));
  EXPECT_EQ(read_file(outside / "victim.txt"), "safe");
  // The link itself was replaced by the entry's file.
  EXPECT_FALSE(fsys::is_symlink(target / "victim.txt"));
  EXPECT_EQ(read_file(target / "victim.txt"), "pwned");
}

TEST_F(ArchiveTest, NamesOfTheLongestLengthAreExtracted) {
  // 255 bytes is the usual limit for one name on Linux file systems, so a temporary name made by
  // lengthening the final one could not be created.
  const std::string name(255, 'n');
  write_file(c() / "S" / name, "long");
  std::string out;
  ASSERT_EQ(run("a C:\\LONG.LZH C:\\S\\ *.*", &out), 0) << out;
  ASSERT_EQ(run("x C:\\LONG.LZH C:\\O\\", &out), 0) << out;
  EXPECT_EQ(read_file(c() / "O" / name), "long");
}

TEST_F(ArchiveTest, DamagedDataIsReportedNotPassedOff) {
  write_file(c() / "S" / "t.txt", text_bytes(30000, 4));
  ASSERT_EQ(run("a C:\\D.LZH C:\\S\\ t.txt"), 0);
  std::string bytes = read_file(c() / "D.LZH");
  // The headers are short beside the compressed text, so the middle byte lies in the data. XOR
  // with a nonzero value is certain to change it.
  bytes[bytes.size() / 2] ^= 0x55;
  write_file(c() / "D.LZH", bytes);
  std::string out;
  EXPECT_EQ(run("t C:\\D.LZH", &out), kBadData) << out;
  EXPECT_EQ(run("x C:\\D.LZH C:\\O\\", &out), kBadData) << out;
  // The damaged file is not left behind, not even under a temporary name.
  EXPECT_TRUE(fsys::is_empty(c() / "O"));
}

TEST_F(ArchiveTest, ExtractSelectsByPatternAndEDropsFolders) {
  write_file(c() / "S" / "k" / "one.txt", "1");
  write_file(c() / "S" / "two.dat", "2");
  ASSERT_EQ(run("a -r C:\\P.LZH C:\\S\\ *.*"), 0);
  std::string out;
  // The pattern matches without regard to case and without naming the folder k; "e" then writes
  // k\one.txt directly into O.
  ASSERT_EQ(run("e C:\\P.LZH C:\\O\\ *.TXT", &out), 0) << out;
  EXPECT_EQ(read_file(c() / "O" / "one.txt"), "1");
  EXPECT_FALSE(fsys::exists(c() / "O" / "two.dat"));
  EXPECT_EQ(run("x C:\\P.LZH C:\\O2\\ nothing.*", &out), kNoFiles);
  ASSERT_EQ(run("l C:\\P.LZH", &out), 0);
  EXPECT_NE(out.find("k\\one.txt"), std::string::npos) << out;
  EXPECT_NE(out.find("2 files"), std::string::npos) << out;
}

TEST_F(ArchiveTest, ErrorsOfTheCommandLine) {
  struct Case {
    const char* line;
    int result;
  };
  // A missing folder has its own result, different from an existing folder with no files to add.
  // Each failure must also put "Error" into the output.
  for (Case k : {Case{"", kBadCommand}, Case{"q C:\\A.LZH", kBadCommand},
                 Case{"x -k C:\\A.LZH", kBadCommand}, Case{"x", kBadCommand},
                 Case{"a -o7 C:\\A.LZH C:\\ *.*", kBadCommand}, Case{"x C:\\NONE.LZH", kCannotOpen},
                 Case{"a C:\\A.LZH C:\\NOFOLDER\\ *.*", kBadFolder}, Case{"a C:\\A.LZH C:\\", kNoFiles}}) {
    std::string out;
    EXPECT_EQ(run(k.line, &out), k.result) << k.line;
    EXPECT_NE(out.find("Error"), std::string::npos) << k.line;
  }
}

TEST(ArchiveCommandLine, WordsQuotesAndFolders) {
  // The third word is a folder whose name ends in 0x5C followed by a real separator; the fourth
  // ends in that byte alone.
  auto w = pa::split_words("a  \"C:\\My Files\\x.lzh\" C:\\\x83\x5C\\ \x83\x5C");
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[1], "C:\\My Files\\x.lzh");
  std::string error;
  // One switch word carries two switches with their digits: r gets 2 and x gets 1. The switch x is
  // kept apart from the command x.
  auto cmd = pa::parse_command("x -r2x1 \"C:\\My Files\\x.lzh\" D:\\OUT\\ *.txt", error);
  ASSERT_TRUE(cmd) << error;
  EXPECT_EQ(cmd->command, 'x');
  EXPECT_EQ(cmd->value('r', 0), 2);
  EXPECT_EQ(cmd->value('x', 0), 1);
  EXPECT_EQ(cmd->folder, "D:\\OUT\\");
  ASSERT_EQ(cmd->patterns.size(), 1u);
  // "ソ" ends in the byte 0x5C but is no folder separator.
  cmd = pa::parse_command("x A.LZH \x83\x5C", error);
  ASSERT_TRUE(cmd);
  EXPECT_TRUE(cmd->folder.empty());
  EXPECT_EQ(cmd->patterns.size(), 1u);
}

// The check expects "/" between folders and refuses absolute paths, "..", drive letters,
// backslashes, the empty name and control characters.
TEST(ArchiveEntryNames, UnsafeFormsAreRefused) {
  for (const char* bad : {"/etc/passwd", "../x", "a/../../x", "C:x", "a\\b", "", "a/\x01"})
    EXPECT_FALSE(pa::safe_components(bad)) << bad;
  auto ok = pa::safe_components("a/./b/\x83\x5C.txt");
  ASSERT_TRUE(ok);
  // The "." part is dropped and the rest joined with backslashes, while the 0x5C inside the
  // Shift-JIS character stays part of the name.
  EXPECT_EQ(pa::shown_name(*ok), "a\\b\\\x83\x5C.txt");
  EXPECT_TRUE(pa::glob("*.TXT", "a.txt"));
  // As in MS-DOS, a pattern ending in ".*" also matches a name without a dot.
  EXPECT_TRUE(pa::glob("x?z.*", "xyz"));
  EXPECT_FALSE(pa::glob("*.txt", "a.dat"));
}

TEST_F(ArchiveTest, TheOutputIsCutToTheBuffer) {
  char small[16];
  // The filler leaves no zero byte in the buffer, so a length of 15 means the command wrote the
  // terminator itself in the last of the 16 bytes.
  std::memset(small, 'x', sizeof small);
  EXPECT_NE(pa::run(0, "x C:\\NONE.LZH", small, sizeof small), 0);
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

TEST(ArchiveModes, FailuresCanBeInjectedOnce) {
  // The failure is armed for the cursor call only: the background call in between neither fails
  // nor uses it up, and the second cursor call succeeds again.
  pa::fail_next(pa::ModeCall::Cursor);
  EXPECT_TRUE(pa::set_background_mode(0));
  EXPECT_FALSE(pa::set_cursor_mode(0));
  EXPECT_TRUE(pa::set_cursor_mode(0));
}

}  // namespace
