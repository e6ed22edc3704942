/*
 * Checks the expansion of SZDD-compressed files, built byte by byte in the test, and the plain
 * copy of files that are not compressed. Successful cases replace an older destination and compare
 * the result with the expected bytes. Failing cases expect false, one box with an error number
 * under the caller's caption, and an untouched destination. Both kinds list the output folder
 * afterwards, so a leftover work file would show.
 */
#include "common/util/file/file_expand.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace std::string_literals;
using testsupport::ScriptedBoxes;

// The SZDD header for an expanded size; the method byte is 'A' unless told.
std::string header(uint32_t size, char method = 'A') {
  // The finished header has 14 bytes: eight of signature, the method, an underscore and the size
  // in four bytes.
  std::string h = "SZDD\x88\xF0\x27\x33"s;
  h += method;
  h += '_';
  // Lowest byte first: a size of 10 becomes 0A 00 00 00. The shift binds tighter than the mask, so
  // each step takes one byte of the size.
  for (int i = 0; i < 4; ++i) h += static_cast<char>(size >> (8 * i) & 0xFF);
  return h;
}

struct ExpandCase {
  const char* name;
  std::string source;
  std::string expanded;
};

// Failure output names the case.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class FileExpandCases : public filetest::DriveTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(FileExpandCases, ExpandsIntoTheDestination) {
  ScriptedBoxes boxes;
  write("C:\\IN\\SETUP.EX_", GetParam().source);
  write("C:\\OUT\\SETUP.EXE", "an older file");
  EXPECT_TRUE(FileExpand(0, "T", "C:\\IN\\SETUP.EX_", "C:\\OUT\\SETUP.EXE"));
  EXPECT_EQ(read("C:\\OUT\\SETUP.EXE"), GetParam().expanded);
  EXPECT_EQ(names_in("C:\\OUT"), std::vector<std::string>{"SETUP.EXE"});
}

// A flag byte governs the next eight items from its lowest bit up, 1 for a literal and 0 for a
// two-byte reference. In F0 F6 the first byte and the high half of the second give position 0xFF0,
// which is 4080, and the low half plus 3 gives length 9; with three literals that makes 12 bytes.
// The s suffix keeps zero bytes inside a literal, and "\x07" stands apart from "ABC" because A
// would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, FileExpandCases,
                         ::testing::Values(
                             // Five literals (flag bits 0-4): 20 bytes in, 5 out.
                             ExpandCase{"literals",
                                        header(5) + "\x1F"
                                                    "HELLO",
                                        "HELLO"},
                             // Three literals at window positions 4080-4082, then a reference to
                             // 4080 of length 9 that overlaps what it writes.
                             ExpandCase{"overlapping_reference",
                                        header(12) + "\x07"
                                                     "ABC"
                                                     "\xF0\xF6"s,
                                        "ABCABCABCABC"},
                             // The window starts as blanks: a reference to position 0 of length 4.
                             ExpandCase{"reference_into_blanks", header(5) + "\x02\x00\x01Z"s, "    Z"},
                             // Two flag bytes: eight literals, then two more.
                             ExpandCase{"second_flag_byte",
                                        header(10) + "\xFF"
                                                     "01234567"
                                                     "\x03"
                                                     "89",
                                        "0123456789"},
                             // The header's size ends the output.
                             ExpandCase{"stops_at_declared_size",
                                        header(3) + "\x1F"
                                                    "HELLO",
                                        "HEL"},
                             // Files that are not compressed are copied as they are, short ones too.
                             ExpandCase{"plain_under_16_bytes", "plain", "plain"},
                             ExpandCase{"plain_with_a_cut_header",
                                        "SZDD\x88\xF0\x27\x33"
                                        "A_\x05"s,
                                        "SZDD\x88\xF0\x27\x33"
                                        "A_\x05"s},
                             ExpandCase{"plain_large", filetest::pattern_bytes(200000),
                                        filetest::pattern_bytes(200000)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Marks a case without a source file. An empty string cannot do this, since an empty source is a
// case of its own with a different error number.
const std::string kNoFile = "<no file>";

struct FailureCase {
  const char* name;
  std::string source;  // kNoFile: no source file
  const char* destination;
  const char* text;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FileExpandFailures : public filetest::DriveTest, public ::testing::WithParamInterface<FailureCase> {};

// The destination file is written first, so the last two checks can tell that a failed call
// neither changed it nor left another file next to it.
TEST_P(FileExpandFailures, ReportTheLzErrorAndKeepTheDestination) {
  const auto& c = GetParam();
  if (c.source != kNoFile) write("C:\\IN\\X.DA_", c.source);
  write("C:\\OUT\\X.DAT", "kept");
  // One answer for the one box that each failure is expected to show.
  ScriptedBoxes boxes({1});
  EXPECT_FALSE(FileExpand(0, "cap", "C:\\IN\\X.DA_", c.destination));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, c.text);
  EXPECT_EQ(boxes.shown()[0].caption, "cap");
  EXPECT_EQ(read("C:\\OUT\\X.DAT"), "kept");
  EXPECT_EQ(names_in("C:\\OUT"), std::vector<std::string>{"X.DAT"});
}

// The number in the text tells the causes apart: 0 when no bytes come out, 1 for a missing source,
// 2 for a destination that cannot be created and 8 for an unknown method. The unknown_method case
// has the same data as the literals case above and differs in its method byte, B in place of A.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileExpandFailures,
    ::testing::Values(
        // Only the header: nothing comes out.
        FailureCase{"header_only", header(0), "C:\\OUT\\X.DAT",
                    "ファイル(C:\\IN\\X.DA_)の転送が、失敗しました。(Error=0)"},
        FailureCase{"empty_file", "", "C:\\OUT\\X.DAT", "ファイル(C:\\IN\\X.DA_)の転送が、失敗しました。(Error=0)"},
        FailureCase{"no_source", kNoFile, "C:\\OUT\\X.DAT", "ファイル(C:\\IN\\X.DA_)の転送が、失敗しました。(Error=1)"},
        FailureCase{"unknown_method",
                    header(5, 'B') + "\x1F"
                                     "HELLO",
                    "C:\\OUT\\X.DAT", "ファイル(C:\\IN\\X.DA_)の転送が、失敗しました。(Error=8)"},
        FailureCase{"no_destination_folder", "data", "C:\\NONE\\X.DAT",
                    "ファイル(C:\\IN\\X.DA_)の転送が、失敗しました。(Error=2)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
