// Zeros that run to the end of an archive: what a crash leaves of a file
// whose length reached the disk before its data. They are damage for every
// command, never an end mark with padding behind it, however many entries
// they swallow; the commands that rewrite an archive refuse it and leave it
// byte for byte. Padding as a writer pads (a short run behind the end mark,
// zeros or 0x1A, to a block's end) still reads, here and in lhasa.
#include <gtest/gtest.h>

#include <iostream>

#include "archive_fixture.h"

namespace {

using namespace archivetest;

// Where each entry starts and how long it is (header and packed data), by
// the format's own rules: levels 0 and 1 count their header in the first
// byte (plus the size and checksum bytes) and their extended headers in
// the packed size; level 2 counts its header in the first two bytes.
struct Span {
  size_t at = 0, length = 0;
};
std::vector<Span> spans_of(const std::string& bytes) {
  auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[i])); };
  std::vector<Span> v;
  for (size_t at = 0; at < bytes.size() && b(at) != 0;) {
    size_t header = b(at + 20) == 2 ? (b(at) | b(at + 1) << 8) : b(at) + 2;
    size_t packed = b(at + 7) | b(at + 8) << 8 | b(at + 9) << 16 | b(at + 10) << 24;
    v.push_back({at, header + packed});
    at += header + packed;
  }
  return v;
}

struct Row {
  std::string what;
  std::string bytes;
  bool headers_lost;  // the zeros start at a header: even the listing is short
};

const char* const kRewrites[] = {"a C:\\F.LZH C:\\NEW\\ new.txt", "u C:\\F.LZH C:\\NEW\\ new.txt",
                                 "d C:\\F.LZH f01.bin"};

class ZeroTail : public ArchiveTest, public ::testing::WithParamInterface<int> {
 protected:
  // Eleven entries by jlha, each longer than any padding, of data that
  // does not compress.
  std::string jlha_archive(int level) {
    fsys::path src = c() / "SRC";
    std::string names;
    for (int i = 1; i <= 11; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.bin", i);
      write_file(src / name, random_bytes(600 + 97 * static_cast<size_t>(i), static_cast<unsigned>(i)));
      names += std::string(" ") + name;
    }
    write_file(c() / "NEW" / "new.txt", "added");
    EXPECT_EQ(jlha(src, "c" + std::to_string(level) + "q " + quote(c() / "J.LZH") + names), 0);
    return read_file(c() / "J.LZH");
  }
  // lhasa's listing, one line per entry among its others.
  int lhasa_entries(const fsys::path& archive) {
    std::string listed = shell_output("lhasa l " + quote(archive));
    int n = 0;
    for (size_t pos = 0; (pos = listed.find(".bin", pos)) != std::string::npos; ++pos) ++n;
    return n;
  }
};

TEST_P(ZeroTail, ZerosThatSwallowEntriesAreDamageForEveryCommand) {
  const int level = GetParam();
  const std::string whole = jlha_archive(level);
  const auto spans = spans_of(whole);
  ASSERT_EQ(spans.size(), 11u);
  ASSERT_EQ(static_cast<unsigned char>(whole[spans[5].at + 20]), level);
  ASSERT_EQ(whole.size(), spans.back().at + spans.back().length + 1);
  for (const Span& s : spans) ASSERT_GE(s.length, 600u) << "an entry as short as padding";
  std::string out;
  write_file(c() / "F.LZH", whole);
  ASSERT_EQ(run("t C:\\F.LZH", &out), 0) << out;

  std::vector<Row> table;
  for (size_t k = 0; k < spans.size(); ++k) {
    std::string b = whole;
    std::fill(b.begin() + static_cast<long>(spans[k].at), b.end(), '\0');
    table.push_back({"zeros from the header of entry " + std::to_string(k + 1) + " to the end", b, true});
  }
  for (size_t n : {2, 100, 300, 511, 512, 513, 1000, 4096, 9000}) {
    ASSERT_LT(n, whole.size() - spans[1].at);
    std::string b = whole;
    std::fill(b.end() - static_cast<long>(n), b.end(), '\0');
    table.push_back({"the last " + std::to_string(n) + " bytes zeroed", b, false});
  }

  int runs = 0, refused = 0, lhasa_passed = 0;
  for (const Row& row : table) {
    write_file(c() / "F.LZH", row.bytes);
    lhasa_passed += shell("lhasa t " + quote(c() / "F.LZH")) == 0;
    int t = run("t C:\\F.LZH", &out);
    EXPECT_TRUE(t == kDamaged || t == kBadData) << row.what << ": t answered " << t << "\n" << out;
    if (row.headers_lost) {
      EXPECT_EQ(t, kDamaged) << row.what;
      EXPECT_EQ(run("l C:\\F.LZH", &out), kDamaged) << row.what << ": l\n" << out;
    }
    for (const char* line : {"p C:\\F.LZH", "x C:\\F.LZH C:\\OUT\\", "e C:\\F.LZH C:\\OUT\\"}) {
      fsys::remove_all(c() / "OUT");
      EXPECT_NE(run(line, &out), 0) << row.what << ": " << line << "\n" << out;
    }
    for (const char* line : kRewrites) {
      int r = run(line, &out);
      EXPECT_EQ(r, kDamaged) << row.what << ": " << line << "\n" << out;
      EXPECT_TRUE(read_file(c() / "F.LZH") == row.bytes) << row.what << ": " << line << " rewrote the damaged archive";
      ++runs;
      refused += r == kDamaged;
    }
  }
  std::cout << "level " << level << ": " << table.size() << " archives with zeroed tails; a, u and d refused "
            << refused << " of " << runs << " runs; lhasa t answered success on " << lhasa_passed << "\n";
}

TEST_P(ZeroTail, PaddingAsAWriterPadsStillReads) {
  const int level = GetParam();
  const std::string whole = jlha_archive(level);
  ASSERT_EQ(whole.back(), '\0');
  auto to_block = [&](size_t block, char pad) { return whole + std::string((block - whole.size() % block) % block, pad); };
  std::vector<Row> padded = {{"one zero after the end mark", whole + std::string(1, '\0'), false},
                             {"127 zeros", whole + std::string(127, '\0'), false},
                             {"300 zeros", whole + std::string(300, '\0'), false},
                             {"511 zeros", whole + std::string(511, '\0'), false},
                             {"0x1A to a 128-byte block's end", to_block(128, '\x1A'), false},
                             {"zeros to a 512-byte sector's end", to_block(512, '\0'), false},
                             {"0x1A and zeros", whole + "\x1A\x1A" + std::string(200, '\0') + "\x1A", false}};
  for (const Row& row : padded) {
    write_file(c() / "F.LZH", row.bytes);
    EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0) << row.what;
    EXPECT_EQ(lhasa_entries(c() / "F.LZH"), 11) << row.what;
    std::string out;
    EXPECT_EQ(run("t C:\\F.LZH", &out), 0) << row.what << "\n" << out;
    EXPECT_NE(out.find("f11.bin"), std::string::npos) << row.what << "\n" << out;
    EXPECT_EQ(run("a C:\\F.LZH C:\\NEW\\ new.txt", &out), 0) << row.what << "\n" << out;
    EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0) << row.what;
    EXPECT_EQ(lhasa_entries(c() / "F.LZH"), 11) << row.what;
    EXPECT_NE(shell_output("lhasa p " + quote(c() / "F.LZH") + " new.txt").find("added"), std::string::npos)
        << row.what;
  }
  // A sector of zeros and more is no padding: lhasa stops at the first
  // zero, this reader reports the lost end.
  write_file(c() / "F.LZH", whole + std::string(512, '\0'));
  std::string out;
  EXPECT_EQ(run("t C:\\F.LZH", &out), kDamaged) << out;
  EXPECT_EQ(run("a C:\\F.LZH C:\\NEW\\ new.txt", &out), kDamaged) << out;
  EXPECT_TRUE(read_file(c() / "F.LZH") == whole + std::string(512, '\0'));
}

// The rule is the same where an archive holds no entry: its end mark with
// padding behind it is an empty archive, zeros beyond that are no archive.
TEST_F(ArchiveTest, AnEmptyArchiveFollowsTheSameRule) {
  write_file(c() / "NEW" / "new.txt", "added");
  for (size_t pad : {0, 127, 511}) {
    const std::string bytes = std::string(1, '\0') + std::string(pad, '\0');
    write_file(c() / "E.LZH", bytes);
    EXPECT_EQ(shell("lhasa t " + quote(c() / "E.LZH")), 0) << pad;
    std::string out;
    EXPECT_EQ(run("l C:\\E.LZH", &out), 0) << pad << "\n" << out;
    EXPECT_NE(out.find(" 0 files"), std::string::npos) << pad << "\n" << out;
    EXPECT_EQ(run("a C:\\E.LZH C:\\NEW\\ new.txt", &out), 0) << pad << "\n" << out;
    EXPECT_NE(shell_output("lhasa p " + quote(c() / "E.LZH") + " new.txt").find("added"), std::string::npos) << pad;
  }
  const std::string zeros(4096, '\0');
  write_file(c() / "E.LZH", zeros);
  std::string out;
  EXPECT_EQ(run("t C:\\E.LZH", &out), kDamaged) << out;
  EXPECT_EQ(run("a C:\\E.LZH C:\\NEW\\ new.txt", &out), kDamaged) << out;
  EXPECT_TRUE(read_file(c() / "E.LZH") == zeros);
}

INSTANTIATE_TEST_SUITE_P(HeaderLevels, ZeroTail, ::testing::Values(0, 1, 2),
                         [](auto i) { return "Level" + std::to_string(i.param); });

}  // namespace
