/*
 * Checks the comparison of two folder trees, which asks whether to go on at each difference and
 * returns true when the answer is No. A fixture writes the same files under C:\ONE and C:\TWO; a
 * test then changes, removes or adds something and scripts the answers. The texts and the number
 * of boxes shown tell which difference was found. Differences in length and in content have
 * separate questions.
 */
#include "common/util/file/file_compare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_fixture.h"
#include "platform/win/messages.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace pw = platform::win;
using filetest::pattern_bytes;
using testsupport::ScriptedBoxes;

class FileCompTest : public filetest::DriveTest {
 protected:
  // The same tree under C:\ONE and C:\TWO.
  void make_equal_trees() {
    for (const char* root : {"C:\\ONE", "C:\\TWO"}) {
      std::string r = root;
      write(r + "\\A.TXT", "alpha");
      write(r + "\\EMPTY.DAT", "");
      // One file has exactly 32767 bytes and the next has 65539, which is two such pieces and 5
      // bytes more. Together with the empty file they cover the ends of a comparison made piece by
      // piece.
      write(r + "\\CHUNK.BIN", pattern_bytes(32767));
      write(r + "\\TWO.BIN", pattern_bytes(32767 * 2 + 5));
      write(r + "\\SUB\\DEEP\\B.TXT", "beta");
    }
  }
};

TEST_F(FileCompTest, EqualTreesRunToTheEndWithoutAQuestion) {
  make_equal_trees();
  ScriptedBoxes boxes;
  EXPECT_FALSE(FileComp(0, "T", "C:\\ONE", "C:\\TWO"));
  EXPECT_TRUE(boxes.shown().empty());
}

// Every file takes part: there is no archive attribute here to skip by.
TEST_F(FileCompTest, EveryFileIsCompared) {
  make_equal_trees();
  // The length stays at 5 and one letter changes case, so the content question is expected, not
  // the one about length.
  write("C:\\TWO\\A.TXT", "alphA");
  ScriptedBoxes boxes({pw::IDNO});
  EXPECT_TRUE(FileComp(0, "T", "C:\\ONE", "C:\\TWO"));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "ファイル[C:\\ONE\\A.TXT] 内容違い\n続行しますか？");
  // The low four bits of a box style hold its button set; the mask drops the icon and other flags.
  EXPECT_EQ(boxes.shown()[0].style & 0xF, pw::MB_YESNO);
}

struct DifferenceCase {
  const char* name;
  const char* path2;  // the file changed in the second tree
  std::string bytes;
  const char* question;
};

// Failure output names the case.
void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

class FileCompDifferences : public FileCompTest, public ::testing::WithParamInterface<DifferenceCase> {};

// Runs the same difference twice. Yes lets the comparison reach its end and return false, with one
// box for the one changed file; No makes it return true. The inner block ends the first script
// before the second one starts.
TEST_P(FileCompDifferences, YesGoesOnAndNoStops) {
  const auto& c = GetParam();
  make_equal_trees();
  write(c.path2, c.bytes);
  {
    ScriptedBoxes boxes({pw::IDYES});
    EXPECT_FALSE(FileComp(0, "T", "C:\\ONE", "C:\\TWO"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.question);
  }
  ScriptedBoxes boxes({pw::IDNO});
  EXPECT_TRUE(FileComp(0, "T", "C:\\ONE", "C:\\TWO"));
  EXPECT_EQ(boxes.shown().size(), 1u);
}

std::string changed_in_second_chunk() {
  std::string b = pattern_bytes(32767 * 2 + 5);
  // Flips the lowest bit at offset 32770, the fourth byte of the second piece. The length is
  // unchanged, so a comparison that stopped after the first piece would miss it.
  b[32767 + 3] ^= 1;
  return b;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileCompDifferences,
                         ::testing::Values(DifferenceCase{"longer", "C:\\TWO\\A.TXT", "alpha+",
                                                          "ファイル[C:\\ONE\\A.TXT] 長さ違い\n続行しますか？"},
                                           DifferenceCase{"emptied", "C:\\TWO\\A.TXT", "",
                                                          "ファイル[C:\\ONE\\A.TXT] 長さ違い\n続行しますか？"},
                                           DifferenceCase{"one chunk more", "C:\\TWO\\CHUNK.BIN", pattern_bytes(32768),
                                                          "ファイル[C:\\ONE\\CHUNK.BIN] 長さ違い\n続行しますか？"},
                                           DifferenceCase{"second chunk", "C:\\TWO\\TWO.BIN", changed_in_second_chunk(),
                                                          "ファイル[C:\\ONE\\TWO.BIN] 内容違い\n続行しますか？"},
                                           DifferenceCase{
                                               "in a sub-folder", "C:\\TWO\\SUB\\DEEP\\B.TXT", "bets",
                                               "ファイル[C:\\ONE\\SUB\\DEEP\\B.TXT] 内容違い\n続行しますか？"}),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores, so other
                           // characters are replaced: "in a sub-folder" becomes in_a_sub_folder.
                           std::string n = info.param.name;
                           for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST_F(FileCompTest, MissingFileIsAskedAboutAndReadsAsEmpty) {
  make_equal_trees();
  std::filesystem::remove(native("C:\\TWO\\A.TXT"));
  // Two answers are needed for one missing file. After Yes to the open question the file counts as
  // empty, and 5 bytes against 0 then raises the length question.
  ScriptedBoxes boxes({pw::IDYES, pw::IDYES});
  EXPECT_FALSE(FileComp(0, "T", "C:\\ONE", "C:\\TWO"));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "ファイル[C:\\TWO\\A.TXT][0]を、\nオープン出来ません。\n続行しますか？");
  EXPECT_EQ(boxes.shown()[1].text, "ファイル[C:\\ONE\\A.TXT] 長さ違い\n続行しますか？");

  ScriptedBoxes stop({pw::IDNO});
  EXPECT_TRUE(FileComp(0, "T", "C:\\ONE", "C:\\TWO"));
}

TEST_F(FileCompTest, DotNamesAndLinkedFoldersAreLeftOut) {
  make_equal_trees();
  // These names exist in the first tree alone, so if one took part, its partner in the second tree
  // could not be opened and a box would come up.
  write("C:\\ONE\\.hidden", "only here");
  write("C:\\ONE\\.dotdir\\X.TXT", "only here");
  write("C:\\ELSEWHERE\\X.TXT", "x");
  std::filesystem::create_directory_symlink(native("C:\\ELSEWHERE"), native("C:\\ONE") / "LINK");
  ScriptedBoxes boxes;
  EXPECT_FALSE(FileComp(0, "T", "C:\\ONE", "C:\\TWO"));
}

}  // namespace
