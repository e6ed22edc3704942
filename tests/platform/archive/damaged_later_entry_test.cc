// Damage after the first entry of archives jlha wrote at levels 0 to 2:
// zero bytes, flipped bits in the size and check fields and the extended
// headers, and entries cut short. Every command reports the damaged
// archive; none takes an end mark followed by more bytes for the end, and
// the commands that rewrite an archive leave it byte for byte as it was.
// Padding behind the end mark (zeros or 0x1A, as transfers leave it) is
// no damage; entries that end without the mark were cut at an entry's end.
#include <gtest/gtest.h>

#include <iostream>

#include "archive_fixture.h"

namespace {

using namespace archivetest;

// Where an entry lies, found by the format's own rules: levels 0 and 1
// count their header in the first byte (plus the size and checksum bytes)
// and their extended headers in the packed size; level 2 counts its
// header in the first two bytes.
struct Span {
  size_t at = 0, header = 0, packed = 0;  // packed: all bytes after the header
};
std::vector<Span> entries_of(const std::string& bytes) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::vector<Span> v;
  for (size_t at = 0; at < bytes.size() && b(at) != 0;) {
    Span s;
    s.at = at;
    s.header = b(at + 20) == 2 ? static_cast<size_t>(b(at) | b(at + 1) << 8) : static_cast<size_t>(b(at)) + 2;
    s.packed = static_cast<size_t>(b(at + 7) | b(at + 8) << 8 | b(at + 9) << 16) | static_cast<size_t>(b(at + 10)) << 24;
    v.push_back(s);
    at += s.header + s.packed;
  }
  return v;
}

struct Damage {
  std::string what;
  std::string bytes;
};

// The damaged forms of the entry `e`: its first byte or whole header
// zeroed, each bit of its header size, packed size and original size
// flipped, each bit of its level-1 extended headers flipped, and the
// archive cut inside its header and inside its data.
std::vector<Damage> damages(const std::string& whole, const Span& e, int level, const std::string& label) {
  std::vector<Damage> v;
  auto add = [&](std::string what, std::string bytes) { v.push_back({label + ": " + what, std::move(bytes)}); };
  std::string b = whole;
  b[e.at] = 0;
  add("zero first byte", b);
  b = whole;
  std::fill(b.begin() + static_cast<long>(e.at), b.begin() + static_cast<long>(e.at + e.header), '\0');
  add("zeroed header", b);
  auto flips = [&](const char* field, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
      for (int bit = 0; bit < 8; ++bit) {
        std::string f = whole;
        f[e.at + i] = static_cast<char>(f[e.at + i] ^ (1 << bit));
        add(std::string(field) + " byte " + std::to_string(i - from) + " bit " + std::to_string(bit), f);
      }
  };
  flips("header size", 0, level == 2 ? 2 : 1);
  flips("packed size", 7, 4);
  flips("original size", 11, 4);
  if (level == 1) {
    // Its extended headers follow the fixed part and count as packed data.
    // The type byte of the one holding the CRC is flipped too: turned into
    // another type it must not turn the check off.
    size_t ext = 0, crc_type = std::string::npos;
    for (size_t next = static_cast<unsigned char>(whole[e.at + e.header - 2]) |
                       static_cast<unsigned char>(whole[e.at + e.header - 1]) << 8;
         next != 0;) {
      if (whole[e.at + e.header + ext] == 0) crc_type = e.header + ext;
      ext += next;
      size_t end = e.at + e.header + ext;
      next = static_cast<unsigned char>(whole[end - 2]) | static_cast<unsigned char>(whole[end - 1]) << 8;
    }
    EXPECT_NE(crc_type, std::string::npos) << "jlha wrote no CRC in a level-1 header";
    flips("extended header", e.header, ext);
  }
  if (e.at + e.header + e.packed + 1 == whole.size()) {
    // The end mark lost, or turned into padding.
    add("no end mark", whole.substr(0, whole.size() - 1));
    add("0x1A instead of the end mark", whole.substr(0, whole.size() - 1) + std::string(64, '\x1A'));
  }
  for (size_t cut : {e.at + 1, e.at + e.header / 2, e.at + e.header - 1, e.at + e.header + e.packed / 2,
                     e.at + e.header + e.packed - 1})
    add("cut at " + std::to_string(cut - e.at), whole.substr(0, cut));
  return v;
}

const char* const kCommands[] = {"t C:\\F.LZH",
                                 "l C:\\F.LZH",
                                 "p C:\\F.LZH",
                                 "x C:\\F.LZH C:\\OUT\\",
                                 "e C:\\F.LZH C:\\OUT\\",
                                 "a C:\\F.LZH C:\\NEW\\ new.txt",
                                 "u C:\\F.LZH C:\\NEW\\ new.txt",
                                 "d C:\\F.LZH first.txt"};

class LaterEntryDamage : public ArchiveTest, public ::testing::WithParamInterface<int> {
 protected:
  // Four entries written by jlha: the damage goes to the third and the last.
  std::string jlha_archive(int level) {
    fsys::path src = c() / "SRC";
    write_file(src / "first.txt", text_bytes(3000, 1));
    write_file(src / "second.txt", text_bytes(2500, 2));
    write_file(src / "third.txt", text_bytes(4000, 3));
    write_file(src / "DIR" / "last.txt", text_bytes(1500, 4));
    write_file(c() / "NEW" / "new.txt", "added");
    EXPECT_EQ(jlha(src, "c" + std::to_string(level) + "q " + quote(c() / "J.LZH") +
                            " first.txt second.txt third.txt DIR/last.txt"),
              0);
    return read_file(c() / "J.LZH");
  }
};

TEST_P(LaterEntryDamage, EveryCommandReportsItAndNothingIsRewritten) {
  const int level = GetParam();
  const std::string whole = jlha_archive(level);
  auto spans = entries_of(whole);
  ASSERT_EQ(spans.size(), 4u);
  ASSERT_EQ(static_cast<unsigned char>(whole[spans[2].at + 20]), level);
  std::string out;
  write_file(c() / "F.LZH", whole);
  ASSERT_EQ(run("t C:\\F.LZH", &out), 0) << out;

  std::vector<Damage> table = damages(whole, spans[2], level, "third");
  for (auto& d : damages(whole, spans[3], level, "last")) table.push_back(std::move(d));
  int runs = 0, reported = 0;
  for (const auto& d : table) {
    for (const char* line : kCommands) {
      write_file(c() / "F.LZH", d.bytes);
      fsys::remove_all(c() / "OUT");
      int r = run(line, &out);
      EXPECT_EQ(r, kDamaged) << d.what << ": " << line << "\n" << out;
      EXPECT_TRUE(read_file(c() / "F.LZH") == d.bytes) << d.what << ": " << line << " rewrote the damaged archive";
      ++runs;
      reported += r == kDamaged;
    }
  }
  std::cout << "level " << level << ": " << table.size() << " damaged archives x 8 commands, " << reported << " of "
            << runs << " runs reported the damage\n";
}

TEST_P(LaterEntryDamage, PaddingBehindTheEndIsNoDamage) {
  const int level = GetParam();
  const std::string whole = jlha_archive(level);
  ASSERT_EQ(whole.back(), '\0');
  for (const Damage& k : {Damage{"zeros after the end mark", whole + std::string(300, '\0')},
                          Damage{"0x1A after the end mark", whole + std::string(127, '\x1A')},
                          Damage{"zeros and 0x1A after the end mark", whole + "\x1A\x1A" + std::string(7, '\0') + "\x1A"}}) {
    write_file(c() / "F.LZH", k.bytes);
    std::string out;
    EXPECT_EQ(run("t C:\\F.LZH", &out), 0) << k.what << "\n" << out;
    EXPECT_NE(out.find("DIR\\last.txt"), std::string::npos) << k.what << "\n" << out;
    EXPECT_EQ(run("d C:\\F.LZH first.txt", &out), 0) << k.what << "\n" << out;
    std::string listed = shell_output("lhasa l " + quote(c() / "F.LZH"));
    EXPECT_EQ(listed.find("first.txt"), std::string::npos) << k.what << "\n" << listed;
    EXPECT_NE(listed.find("DIR/last.txt"), std::string::npos) << k.what << "\n" << listed;
    EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0) << k.what;
  }
  // Bytes other than padding behind the end mark are damage, however few.
  for (const std::string& tail : {std::string("\x01"), std::string(100, '\0') + "x", std::string("\x1A\x1A\x1B")}) {
    write_file(c() / "F.LZH", whole + tail);
    std::string out;
    EXPECT_EQ(run("l C:\\F.LZH", &out), kDamaged) << out;
    EXPECT_EQ(run("a C:\\F.LZH C:\\NEW\\ new.txt", &out), kDamaged) << out;
    EXPECT_TRUE(read_file(c() / "F.LZH") == whole + tail);
  }
}

INSTANTIATE_TEST_SUITE_P(HeaderLevels, LaterEntryDamage, ::testing::Values(0, 1, 2),
                         [](auto i) { return "Level" + std::to_string(i.param); });

// A rewrite keeps the program in front of a self-extracting archive: it
// was not read as entries, so it is not the command's to drop.
TEST_F(ArchiveTest, ARewriteKeepsASelfExtractingStub) {
  write_file(c() / "SRC" / "a.txt", "behind the stub");
  write_file(c() / "SRC" / "b.txt", "second");
  write_file(c() / "NEW" / "c.txt", "added");
  ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "PLAIN.LZH") + " a.txt b.txt"), 0);
  const std::string stub = "MZ" + text_bytes(20000, 8);
  write_file(c() / "SFX.EXE", stub + read_file(c() / "PLAIN.LZH"));
  std::string out;
  ASSERT_EQ(run("a C:\\SFX.EXE C:\\NEW\\ c.txt", &out), 0) << out;
  ASSERT_EQ(run("d C:\\SFX.EXE b.txt", &out), 0) << out;
  std::string bytes = read_file(c() / "SFX.EXE");
  EXPECT_TRUE(bytes.compare(0, stub.size(), stub) == 0) << "the stub was dropped";
  std::string listed = shell_output("lhasa l " + quote(c() / "SFX.EXE"));
  EXPECT_NE(listed.find("a.txt"), std::string::npos) << listed;
  EXPECT_NE(listed.find("c.txt"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("b.txt"), std::string::npos) << listed;
  EXPECT_EQ(shell("lhasa t " + quote(c() / "SFX.EXE")), 0);
}

}  // namespace
