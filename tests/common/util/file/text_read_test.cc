/*
 * Checks the reader that returns one line per call from an open file and moves the caller's offset
 * past that line. The lines helper repeats the call until it returns false and collects the text
 * with the offset after it, so the cases pin down both what is returned and where the next call
 * starts. Mode 1 treats the bytes as double-byte text, mode 2 as plain bytes. The last test goes
 * through the exported TextRead with its fixed buffer size.
 */
#include "common/util/file/text_read.h"

#include <gtest/gtest.h>

#include "file_fixture.h"

namespace {

class TextReadTest : public filetest::DriveTest {
 protected:
  // Every line TextRead returns, with the offset after each.
  std::vector<std::pair<std::string, LONG>> lines(const std::string& bytes, uint8_t mode, size_t size = 64) {
    write("C:\\T.TXT", bytes);
    HFILE f = yorb::file::open_for_read("C:\\T.TXT");
    std::vector<std::pair<std::string, LONG>> out;
    LONG offset = 0;
    // One byte more than the reader is told about; it must still be 0x55 after each call.
    std::vector<char> buf(size + 1, '\x55');
    while (yorb::file::text_read(f, &offset, buf.data(), size, mode)) {
      EXPECT_EQ(buf[size], '\x55') << "written past the buffer";
      // The string is built up to the first NUL. That is why "nul_in_bytes" expects "a" while its
      // offset of 5 shows that the entire line was consumed.
      out.emplace_back(buf.data(), offset);
      // Ends the loop if the offset should ever stop moving.
      if (out.size() > 100) break;
    }
    yorb::file::close_file(f);
    return out;
  }
};

using Lines = std::vector<std::pair<std::string, LONG>>;

struct LineCase {
  const char* name;
  std::string bytes;
  uint8_t mode;
  Lines expected;
};

// Failure output names the case.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TextReadLines : public TextReadTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TextReadLines, ReturnsEachLine) { EXPECT_EQ(lines(GetParam().bytes, GetParam().mode), GetParam().expected); }

using namespace std::string_literals;

// Offsets include the CR LF: two kanji take 4 bytes, so "kanji" gives 6 and 12. The 0x1A mark is
// not passed over: after "A\r\nB" the offset is 4, just before it. In "trail_cr_text" 0x81 is a
// lead byte that takes the CR with it, so the line runs on to the second CR LF.
INSTANTIATE_TEST_SUITE_P(Cases, TextReadLines,
                         ::testing::Values(LineCase{"crlf_bytes", "A\r\nB\r\n", 2, {{"A", 3}, {"B", 6}}},
                                           LineCase{"crlf_text", "A\r\nB\r\n", 1, {{"A", 3}, {"B", 6}}},
                                           LineCase{"empty_lines", "\r\n\r\nX\r\n", 1, {{"", 2}, {"", 4}, {"X", 7}}},
                                           // A bare LF or CR ends no line.
                                           LineCase{"lf_only", "one\ntwo\n", 1, {{"one\ntwo\n", 8}}},
                                           LineCase{"cr_only", "one\rtwo", 2, {{"one\rtwo", 7}}},
                                           // The last line without CR LF is kept.
                                           LineCase{"no_end_at_the_end", "A\r\nlast", 2, {{"A", 3}, {"last", 7}}},
                                           LineCase{"no_end_text", "A\r\nlast", 1, {{"A", 3}, {"last", 7}}},
                                           LineCase{"end_of_text_mark", "A\r\n\x1A", 2, {{"A", 3}}},
                                           LineCase{"mark_after_last_line", "A\r\nB\x1A", 1, {{"A", 3}, {"B", 4}}},
                                           LineCase{"empty_file", "", 1, {}},
                                           // Bytes mode is not stopped by NUL bytes.
                                           LineCase{"nul_in_bytes", "a\0b\r\nc\r\n"s, 2, {{"a", 5}, {"c", 8}}},
                                           // In text mode a CR that is the second byte of a character ends no
                                           // line; in bytes mode it does.
                                           LineCase{"trail_cr_text", "\x81\r\nX\r\n", 1, {{"\x81\r\nX", 6}}},
                                           LineCase{"trail_cr_bytes", "\x81\r\nX\r\n", 2, {{"\x81", 3}, {"X", 6}}},
                                           LineCase{"kanji", "漢字\r\nソ表\r\n", 1, {{"漢字", 6}, {"ソ表", 12}}},
                                           LineCase{"other_mode", "A\r\n", 3, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextReadTest, LineEndAcrossTwoBlocks) {
  // One byte short of a block puts the CR at the end of the first block and the LF at the start of
  // the second.
  std::string first(yorb::file::kTextReadBlock - 1, 'a');
  for (uint8_t mode : {1, 2}) {
    // The buffer has to be longer than the line, or the text would be cut and the comparison with
    // first would fail.
    auto got = lines(first + "\r\nnext\r\n", mode, 8192);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, first);
    EXPECT_EQ(got[0].second, static_cast<LONG>(first.size() + 2));
    EXPECT_EQ(got[1].first, "next");
  }
}

TEST_F(TextReadTest, LongLinesAreCutToTheBuffer) {
  // The line is 14 bytes long. The offset is 16 in every case below, so the part that does not fit
  // is skipped, not returned by the next call.
  std::string long_line = std::string(10, 'x') + "漢字";
  // Ten bytes fit in 11 with the NUL; the next character would not.
  EXPECT_EQ(lines(long_line + "\r\nB\r\n", 1, 11), (Lines{{"xxxxxxxxxx", 16}, {"B", 19}}));
  // Eleven: the first kanji would need 12 bytes with the NUL.
  EXPECT_EQ(lines(long_line + "\r\nB\r\n", 1, 12), (Lines{{"xxxxxxxxxx", 16}, {"B", 19}}));
  EXPECT_EQ(lines(long_line + "\r\nB\r\n", 1, 13), (Lines{{"xxxxxxxxxx漢", 16}, {"B", 19}}));
  // Bytes mode cuts between the two halves of the kanji: 11 bytes and the NUL fill the 12.
  EXPECT_EQ(lines(long_line + "\r\nB\r\n", 2, 12), (Lines{{"xxxxxxxxxx\x8A", 16}, {"B", 19}}));
}

TEST_F(TextReadTest, ExportFillsAtMostOneBlockAndANul) {
  std::string line(7000, 'L');
  write("C:\\T.TXT", line + "\r\nB\r\n");
  HFILE f = yorb::file::open_for_read("C:\\T.TXT");
  std::vector<char> buf(TEXT_READ_BUFFER_SIZE + 16, '\x55');
  LONG offset = 0;
  EXPECT_TRUE(TextRead(f, &offset, buf.data(), 1));
  EXPECT_EQ(std::string(buf.data()), line.substr(0, 6144));
  EXPECT_EQ(buf[TEXT_READ_BUFFER_SIZE], '\x55');
  // 7000 bytes and the CR LF are consumed although 6144 were delivered.
  EXPECT_EQ(offset, 7002);
  // The mode may change between calls, as the position is carried by offset alone.
  EXPECT_TRUE(TextRead(f, &offset, buf.data(), 2));
  EXPECT_STREQ(buf.data(), "B");
  EXPECT_FALSE(TextRead(f, &offset, buf.data(), 2));
  // A call that finds no more lines leaves the offset at the end of the file.
  EXPECT_EQ(offset, 7005);
  yorb::file::close_file(f);
}

}  // namespace
