/*
 * Checks deleting one file by name and deleting files by wildcard below a folder. For a single
 * file, mode 1 asks first and mode 2 does not, and the boxes carry the library's caption, not the
 * caller's. For wildcards the mode sets the depth: 1 stays in the folder, 2 goes into its
 * sub-folders too. The wildcard tests list all files left on the drive, so a file deleted outside
 * the given folder would show.
 */
#include "common/util/file/file_erase.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace pw = platform::win;
using testsupport::ScriptedBoxes;

class FileEraseTest : public filetest::DriveTest {};

TEST_F(FileEraseTest, MissingFileCountsAsGone) {
  ScriptedBoxes boxes;
  // Mode 1 would ask about a file that exists; here there is nothing to delete, so the call
  // succeeds without a question.
  EXPECT_TRUE(FileErase(0, "T", "C:\\NONE.TXT", 1));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FileEraseTest, ModeOneAsksUnderTheLibraryCaptionWithoutABeep) {
  write("C:\\X.TXT", "x");
  {
    ScriptedBoxes boxes({pw::IDCANCEL});
    EXPECT_FALSE(FileErase(0, "caller", "C:\\X.TXT", 1));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "YORBCOMM.DLL");
    EXPECT_EQ(boxes.shown()[0].text, "ファイル[C:\\X.TXT]削除します。\n");
    EXPECT_EQ(boxes.shown()[0].style, pw::MB_OKCANCEL | pw::MB_ICONQUESTION);
    EXPECT_TRUE(pw::beeps().empty());
    EXPECT_TRUE(exists("C:\\X.TXT"));
  }
  // The path is now in lower case and must still find X.TXT.
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_TRUE(FileErase(0, "caller", "c:\\x.txt", 1));
  EXPECT_FALSE(exists("C:\\X.TXT"));
}

TEST_F(FileEraseTest, OtherModesDeleteWithoutAsking) {
  write("C:\\X.TXT", "x");
  ScriptedBoxes boxes;
  EXPECT_TRUE(FileErase(0, "T", "C:\\X.TXT", 2));
  EXPECT_FALSE(exists("C:\\X.TXT"));
}

TEST_F(FileEraseTest, FailureIsReportedAndFalse) {
  // A folder stands in for a file that cannot be deleted, and mode 2 leaves the failure report as
  // the one box.
  make_folder("C:\\FOLDER");
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_FALSE(FileErase(0, "T", "C:\\FOLDER", 2));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "ファイル[C:\\FOLDER]を、\n削除出来ません。");
  EXPECT_EQ(boxes.shown()[0].caption, "YORBCOMM.DLL");
  EXPECT_TRUE(exists("C:\\FOLDER"));
}

// Lays out names that match PM407001.* in places with different rules: in the folder itself, in
// lower case, without an extension, two levels down, in a dot folder, behind a link and in the
// drive's root.
class WildFileEraseTest : public filetest::DriveTest {
 protected:
  void SetUp() override {
    for (const char* f : {"C:\\D\\PM407001.00001", "C:\\D\\pm407001.00002", "C:\\D\\PM407002.00001", "C:\\D\\KEEP.TXT",
                          "C:\\D\\PM407001", "C:\\D\\SUB\\PM407001.00003", "C:\\D\\SUB\\DEEPER\\PM407001.00004",
                          "C:\\D\\.dot\\PM407001.00005", "C:\\OUT\\PM407001.00006", "C:\\PM407001.00007"}) {
      write(f, "spool");
    }
    // A folder whose name fits the pattern; it must survive, since files alone are deleted.
    make_folder("C:\\D\\PM407001.DIR");
    std::filesystem::create_directory_symlink(native("C:\\OUT"), native("C:\\D") / "LINK");
  }
  // Lists the regular files on drive C as sorted relative paths. The iterator does not enter
  // linked folders by default, so the file in OUT is listed once and not again under LINK.
  std::vector<std::string> remaining() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(m_drives.folder('C'))) {
      if (e.is_regular_file() && !e.is_symlink()) {
        out.push_back(std::filesystem::relative(e.path(), m_drives.folder('C')).string());
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

struct WildCase {
  const char* name;
  const char* pattern;
  uint8_t mode;
  std::vector<std::string> left;
};

// Failure output names the case.
void PrintTo(const WildCase& c, std::ostream* os) { *os << c.name; }

class WildFileEraseCases : public WildFileEraseTest, public ::testing::WithParamInterface<WildCase> {};

TEST_P(WildFileEraseCases, ErasesMatchingFilesWithinTheTree) {
  ScriptedBoxes boxes;
  // True is expected even when the pattern matches nothing, as in the last three cases.
  EXPECT_TRUE(WildFileErase(0, "T", "C:\\D", GetParam().pattern, GetParam().mode));
  EXPECT_EQ(remaining(), GetParam().left);
  EXPECT_TRUE(exists("C:\\D\\PM407001.DIR"));
  EXPECT_TRUE(boxes.shown().empty());
}

// Kept in the byte order that remaining() sorts by, capitals before small letters, because the
// vectors are compared element by element.
const std::vector<std::string> kAll = {
    "D/.dot/PM407001.00005",       "D/KEEP.TXT",           "D/PM407001",       "D/PM407001.00001",   "D/PM407002.00001",
    "D/SUB/DEEPER/PM407001.00004", "D/SUB/PM407001.00003", "D/pm407001.00002", "OUT/PM407001.00006", "PM407001.00007"};

// Works on its own copy of the list and keeps the order of what stays, so the result can be
// compared without sorting.
std::vector<std::string> without(std::vector<std::string> all, const std::vector<std::string>& gone) {
  for (const auto& g : gone) all.erase(std::remove(all.begin(), all.end(), g), all.end());
  return all;
}

// PM407001.* also takes the name without an extension. Mode 2 adds the two files below SUB but
// leaves those in .dot and behind LINK. Patterns that hold a parent step, a leading backslash or a
// drive delete nothing, even though PM407001.00007 sits just above the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildFileEraseCases,
    ::testing::Values(WildCase{"spool_files_of_one_program", "PM407001.*", 1,
                               without(kAll, {"D/PM407001", "D/PM407001.00001", "D/pm407001.00002"})},
                      WildCase{"recursive_stays_inside_and_skips_links", "PM407001.*", 2,
                               without(kAll, {"D/PM407001", "D/PM407001.00001", "D/pm407001.00002",
                                              "D/SUB/PM407001.00003", "D/SUB/DEEPER/PM407001.00004"})},
                      WildCase{"every_name", "*.*", 1,
                               without(kAll, {"D/KEEP.TXT", "D/PM407001", "D/PM407001.00001", "D/PM407002.00001",
                                              "D/pm407001.00002"})},
                      WildCase{"parent_pattern_reaches_nothing", "..\\PM407001.*", 2, kAll},
                      WildCase{"rooted_pattern_reaches_nothing", "\\*.*", 2, kAll},
                      WildCase{"drive_pattern_reaches_nothing", "C:*.*", 1, kAll}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
