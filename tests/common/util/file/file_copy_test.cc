/*
 * Checks that a file copy is exact, replaces an older destination and leaves no extra files
 * behind. The normal cases run over a range of sizes, with and without an existing destination. A
 * copy that fails while writing returns false and keeps the old destination, whereas a missing
 * source or an unusable destination shows a fatal box and ends the process. Those fatal cases run
 * as death tests.
 */
#include "common/util/file/file_copy.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using filetest::pattern_bytes;
using testsupport::ScriptedBoxes;

class FileCopyTest : public filetest::DriveTest {};

struct SizeCase {
  size_t size;
  bool destination_exists;
};

// Failure output names the case.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " bytes" << (c.destination_exists ? ", over an old copy" : ", to a new name"); }

class FileCopySizes : public FileCopyTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileCopySizes, CopiesEveryByteAndReplacesTheDestination) {
  ScriptedBoxes boxes;
  std::string data = pattern_bytes(GetParam().size);
  write("C:\\SRC\\DATA.BIN", data);
  if (GetParam().destination_exists) write("C:\\DST\\COPY.BIN", "old contents that are longer than some sources");
  // Writing an old copy has already made the folder, but the cases with a new name have none yet,
  // and a missing destination folder is fatal.
  make_folder("C:\\DST");
  // The destination is given in lower case although the folder is DST, so the path must be matched
  // without regard to case.
  EXPECT_TRUE(FileCopy(0, "T", "C:\\SRC\\DATA.BIN", "c:\\dst\\copy.bin"));
  EXPECT_EQ(read("C:\\DST\\COPY.BIN"), data);
  // Nothing left behind but the copy; an existing destination is found
  // whatever the case of the name given, a new one takes that spelling.
  std::string name = GetParam().destination_exists ? "COPY.BIN" : "copy.bin";
  EXPECT_EQ(names_in("C:\\DST"), std::vector<std::string>{name});
  EXPECT_TRUE(boxes.shown().empty());
}

// The sizes include none, one byte, 655360 and one byte more, and 1966097, which is three times
// 655360 plus 17. That catches a copy that loses its tail or adds to it.
INSTANTIATE_TEST_SUITE_P(Sizes, FileCopySizes,
                         ::testing::Values(SizeCase{0, false}, SizeCase{1, true}, SizeCase{655360, false},
                                           SizeCase{655361, true}, SizeCase{3 * 655360 + 17, false}),
                         [](const auto& info) {
                           return "Bytes" + std::to_string(info.param.size) +
                                  (info.param.destination_exists ? "OverAnOldCopy" : "ToANewName");
                         });

TEST_F(FileCopyTest, FailedCopyLeavesTheFormerDestinationIntact) {
  ScriptedBoxes boxes;
  write("C:\\BIG.BIN", pattern_bytes(800000));
  write("C:\\KEEP.BIN", "the former destination");
  {
    // The limit of 200000 bytes lies well below the 800000 of the source, so writing fails
    // partway. The block lifts the limit before the checks that follow.
    filetest::FileSizeLimit limit(200000);
    EXPECT_FALSE(FileCopy(0, "T", "C:\\BIG.BIN", "C:\\KEEP.BIN"));
  }
  EXPECT_EQ(read("C:\\KEEP.BIN"), "the former destination");
  EXPECT_EQ(names_in("C:\\"), (std::vector<std::string>{"BIG.BIN", "KEEP.BIN"}));
}

using FileCopyDeathTest = FileCopyTest;

TEST_F(FileCopyDeathTest, FatalEnds) {
  struct Case {
    const char* source;
    const char* destination;
    const char* text;
  };
  write("C:\\SRC.BIN", "x");
  make_folder("C:\\FOLDER");
  const Case cases[] = {
      {"C:\\NONE.BIN", "C:\\D.BIN", "ファイル[C:\\NONE.BIN]が、\n有りません。"},
      {"C:\\SRC.BIN", "C:\\NOFOLDER\\D.BIN", "ファイル[C:\\NOFOLDER\\D.BIN]を、\nオープン出来ません。"},
      {"C:\\SRC.BIN", "C:\\FOLDER", "ファイル[C:\\FOLDER]を、\n削除出来ません。"},
  };
  for (const auto& c : cases) {
    // The statement runs in a child process, so the box handler installed there does not carry
    // over to the next case. The test passes when the child exits with code 1 and its stderr holds
    // the marker for the expected text.
    EXPECT_EXIT(
        {
          filetest::ExpectFatalText::install(c.text);
          FileCopy(0, "T", c.source, c.destination);
        },
        ::testing::ExitedWithCode(1), "box-matched")
        << c.destination;
  }
  EXPECT_EQ(read("C:\\SRC.BIN"), "x");
}

}  // namespace
