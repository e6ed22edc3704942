// The CRC of a level-1 header lies in an extended header whose type byte
// (0x00) no other check covers. A flipped bit in that byte must not turn
// the check off: every command reports the archive damaged and nothing is
// extracted under the name or folder the CRC bytes then spell. Extended
// headers too short for what their type holds are damage as well; a
// level-1 header that carries no CRC at all still reads.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "archive_fixture.h"

namespace {

using namespace archivetest;

std::vector<std::string> files_below(const fsys::path& dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (fsys::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) v.push_back(fsys::relative(it->path(), dir).string());
  return v;
}

// Where the type byte of each entry's CRC extension lies, by the format's
// rules: the fixed part counts itself in its first byte (plus two), ends
// with the size of the first extension, and each extension ends with the
// size of the next; the packed size counts the extensions.
std::vector<size_t> crc_type_bytes(const std::string& bytes) {
  auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[i])); };
  std::vector<size_t> v;
  for (size_t at = 0; at < bytes.size() && b(at) != 0;) {
    size_t header = b(at) + 2;
    size_t packed = b(at + 7) | b(at + 8) << 8 | b(at + 9) << 16 | b(at + 10) << 24;
    size_t ext = at + header;
    for (size_t next = b(ext - 2) | b(ext - 1) << 8; next != 0; next = b(ext - 2) | b(ext - 1) << 8) {
      if (b(ext) == 0x00) v.push_back(ext);
      ext += next;
    }
    at += header + packed;
  }
  return v;
}

TEST_F(ArchiveTest, AFlippedCrcTypeByteOfALevel1HeaderIsDamage) {
  fsys::path src = c() / "SRC";
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) names.push_back("FILE" + std::to_string(i) + ".TXT");
  names.push_back("DOC/README.TXT");
  std::string args;
  for (const auto& n : names) {
    write_file(src / n, text_bytes(700 + 50 * args.size() % 900, static_cast<unsigned>(args.size())));
    args += " " + n;
  }
  write_file(c() / "NEW" / "new.txt", "added");
  ASSERT_EQ(jlha(src, "c1q " + quote(c() / "J.LZH") + args), 0);
  const std::string whole = read_file(c() / "J.LZH");
  auto types = crc_type_bytes(whole);
  ASSERT_EQ(types.size(), 11u) << "jlha wrote no CRC in some level-1 header";
  std::string out;
  write_file(c() / "F.LZH", whole);
  ASSERT_EQ(run("t C:\\F.LZH", &out), 0) << out;
  // lhasa names every file as lower case (the headers come from no
  // particular system); the names extracted here keep their case.
  std::set<std::string> known(names.begin(), names.end());

  int rows = 0, reported = 0, garbage = 0;
  for (size_t at : types) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bytes = whole;
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
      std::string where = "type byte at " + std::to_string(at) + " bit " + std::to_string(bit);
      write_file(c() / "F.LZH", bytes);
      fsys::remove_all(c() / "OUT");
      bool all = true;
      for (const char* line : {"t C:\\F.LZH", "l C:\\F.LZH", "x C:\\F.LZH C:\\OUT\\", "a C:\\F.LZH C:\\NEW\\ new.txt",
                               "d C:\\F.LZH FILE1.TXT"}) {
        int r = run(line, &out);
        EXPECT_EQ(r, kDamaged) << where << ": " << line << "\n" << out;
        all = all && r == kDamaged;
      }
      EXPECT_TRUE(read_file(c() / "F.LZH") == bytes) << where << ": the damaged archive was rewritten";
      for (const auto& f : files_below(c() / "OUT")) {
        EXPECT_TRUE(known.count(f)) << where << ": extracted under a name of no entry: " << f;
        garbage += known.count(f) == 0;
      }
      ++rows;
      reported += all;
    }
  }
  std::cout << rows << " flipped type bytes of level-1 CRC extensions: " << reported
            << " reported as damage by every command, " << garbage << " files under names of no entry\n";
  EXPECT_EQ(rows, 88);
}

TEST_F(ArchiveTest, Level1ExtensionsTooShortForTheirTypeAreDamage) {
  const std::string mode(std::string("\xA4\x81", 2));  // 0100644: a plain file
  const std::string time4("\x00\x5E\x0B\x5F", 4);
  struct Case {
    const char* what;
    std::vector<std::pair<unsigned char, std::string>> extensions;
  };
  for (const Case& k : {Case{"a time of three bytes", {{0x54, time4.substr(0, 3)}}},
                        Case{"a mode of one byte", {{0x50, mode.substr(0, 1)}}},
                        Case{"sizes of eight bytes", {{0x42, std::string(8, '\x01')}}},
                        Case{"a CRC of one byte", {{0x00, std::string(1, '\x01')}}}}) {
    std::string bytes = old_entry({0, "first.txt", "fine"}) + old_entry({1, "short.txt", "data", "-lh0-", -1, k.extensions}) +
                        std::string(1, '\0');
    write_file(c() / "S.LZH", bytes);
    write_file(c() / "NEW" / "new.txt", "added");
    std::string out;
    EXPECT_EQ(run("t C:\\S.LZH", &out), kDamaged) << k.what << "\n" << out;
    EXPECT_EQ(run("a C:\\S.LZH C:\\NEW\\ new.txt", &out), kDamaged) << k.what << "\n" << out;
    EXPECT_TRUE(read_file(c() / "S.LZH") == bytes) << k.what;
  }
  // The same fields at their lengths, and no CRC: a header as Unix
  // archivers write it, read here and by lhasa.
  std::string bytes = old_entry({1, "plain.txt", "data", "-lh0-", -1, {{0x50, mode}, {0x54, time4}}}) + std::string(1, '\0');
  write_file(c() / "P.LZH", bytes);
  EXPECT_EQ(shell("lhasa t " + quote(c() / "P.LZH")), 0);
  std::string out;
  EXPECT_EQ(run("t C:\\P.LZH", &out), 0) << out;
  EXPECT_EQ(run("p C:\\P.LZH plain.txt", &out), 0) << out;
  EXPECT_EQ(out, "data");
}

}  // namespace
