/*
 * Runs the drive, file, folder and help text dialogs with scripted keys and clicks over a small
 * folder tree on temporary drives. A test queues its steps in a ScriptedInput, then makes the
 * call, which returns when a step ends the dialog, and finally checks the answer, the caller's
 * buffer and the notes shown. The tree can be read only while the dialog is up, so its rows are
 * copied by a step inside the script. Row numbers given to the script count the visible rows from
 * 0, in the same order as that copy.
 */
#include "common/dialogs/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/temp_drives.h"
#include "platform/win/controls/controls.h"
#include "platform/win/controls/tree_view.h"
#include "platform/win/keys.h"
#include "platform/win/message_box.h"
#include "platform/win/reset.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"

namespace pw = platform::win;
namespace fs = std::filesystem;
using pw::InputScript;
using pw::ScriptedInput;

namespace {

// Creates missing parent folders first, since opening the stream would fail without them. The
// stream is a temporary and closes at the end of the statement, so the file is complete on return;
// empty bytes give a file of length 0.
void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Every test gets its own fixture object, and with it new drives and a newly written tree, so
// nothing a test does to the files reaches the next one.
class FileDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path c = m_drives.folder('C');
    // The names cover the filter rules: two extensions in one folder, an upper case extension, an
    // empty file, and a file and a folder that start with a dot. Adding an entry shifts the row
    // numbers and listings the tests below rely on.
    write_file(c / "data" / "sub" / "a.txt", "a");
    write_file(c / "data" / "sub" / "b.log", "b");
    write_file(c / "data" / "X.TXT", "x");
    write_file(c / "data" / "empty.txt", "");
    write_file(c / "data" / ".hidden.txt", "h");
    fs::create_directories(c / "other");
    fs::create_directories(c / "data" / ".git");
    m_owner = pw::create_window({.class_name = "Frame", .style = pw::WS_VISIBLE, .cx = 800, .cy = 600});
    pw::reset_beeps();
  }
  void TearDown() override { pw::reset_window_system(); }

  // The visible rows of the tree, as "text" lines.
  static std::vector<std::string> rows() {
    HWND tree = pw::find_control(1011);
    std::vector<std::string> out;
    // Walks the siblings in a loop and goes one level down by calling itself, which is why it is a
    // named std::function and not a plain lambda.
    std::function<void(pw::HTREEITEM, int)> walk = [&](pw::HTREEITEM item, int depth) {
      for (; item; item = static_cast<pw::HTREEITEM>(pw::send_message(tree, pw::TVM_GETNEXTITEM, pw::TVGN_NEXT, item))) {
        char buf[300] = {};
        pw::TVITEM tv;
        // The state is asked for along with the text because the expanded bit decides whether the
        // children are listed.
        tv.mask = pw::TVIF_TEXT | pw::TVIF_STATE;
        tv.hItem = item;
        tv.pszText = buf;
        tv.cchTextMax = sizeof buf;
        pw::send_message(tree, pw::TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        // Two blanks per level, so the expected lists show the nesting: "sub" in C:\data is at
        // depth 2 and appears behind four blanks.
        out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + buf);
        // Children of a closed folder are skipped, dummy child included. That keeps an index into
        // the result equal to the visible row number.
        if (tv.state & pw::TVIS_EXPANDED)
          walk(static_cast<pw::HTREEITEM>(pw::send_message(tree, pw::TVM_GETNEXTITEM, pw::TVGN_CHILD, item)), depth + 1);
      }
    };
    walk(static_cast<pw::HTREEITEM>(pw::send_message(tree, pw::TVM_GETNEXTITEM, pw::TVGN_ROOT, 0)), 0);
    return out;
  }

  platform::fs::TempDrives m_drives{"A:removable;C:fixed;D:fixed"};
  HWND m_owner = 0;
};

TEST_F(FileDialogsTest, FileSearchAndFolderSearchFilterTheListing) {
  std::string data = "C:\\data";
  // The entry already in the list shows that the search appends and does not clear what the caller
  // had.
  NameList files = {"kept"};
  FileSearch(data.c_str(), &files, "*.txt");
  EXPECT_EQ(files, (NameList{"kept", "X.TXT"}));  // no empty file, no dot name, case ignored
  NameList all;
  // The wider pattern finds no more than before: the empty file and the dot name are dropped
  // whatever the pattern, and the folders are not files.
  FileSearch(data.c_str(), &all, "*.*");
  EXPECT_EQ(all, (NameList{"X.TXT"}));
  NameList folders;
  FolderSearch(data.c_str(), &folders, "*.*");
  EXPECT_EQ(folders, (NameList{"sub"}));
  NameList none;
  // A missing folder and a drive that does not exist add nothing to the list, and the calls simply
  // return.
  FileSearch("C:\\missing", &none, "*.*");
  FolderSearch("Q:\\", &none, "*");
  EXPECT_TRUE(none.empty());
}

TEST_F(FileDialogsTest, DriveSelTakesTheLetterOfTheSelectedEntry) {
  BYTE letter = 0;
  {
    // Return alone is enough here: C is taken without any choice by the script, and the letter
    // comes back in lower case.
    ScriptedInput input(InputScript().key(pw::VK_RETURN));
    EXPECT_EQ(DriveSel(m_owner, 0, 0, &letter, 1), 1);
  }
  EXPECT_EQ(letter, 'c');
  {
    // Counted from 0, entry 2 of A, C and D is D.
    ScriptedInput input(InputScript().choose_item(1006, 2).click(1007));
    EXPECT_EQ(DriveSel(m_owner, 0, 0, &letter, 0), 1);
  }
  EXPECT_EQ(letter, 'd');
}

TEST_F(FileDialogsTest, DriveSelRefusesOkWithoutADriveAndEndsByTheMask) {
  // A value no drive in the test has, so the check further down shows that a cancelled dialog
  // leaves it alone.
  BYTE letter = 'x';
  {
    // The mask 9 is 8 + 1 and lacks the bit 64 that belongs to button 1008. OK without a drive and
    // the click on 1008 together give one beep and leave the dialog open, until Esc ends it with
    // 2.
    ScriptedInput input(InputScript().click(1007).click(1008).key(pw::VK_ESCAPE));
    EXPECT_EQ(DriveSel(m_owner, 0, 0, &letter, 9), 2);
  }
  EXPECT_EQ(letter, 'x');
  EXPECT_EQ(pw::beeps().size(), 1u);
  // Each of these buttons ends the dialog when its bit is in the mask, and that bit is also the
  // answer: mask 16 with button 1009 gives 16.
  for (auto [mask, button] : {std::pair{64, 1008}, {16, 1009}, {8, 1010}}) {
    ScriptedInput input(InputScript().click(button));
    EXPECT_EQ(DriveSel(m_owner, 0, static_cast<WORD>(mask), &letter, 0), mask);
  }
}

TEST_F(FileDialogsTest, FileSelectOpensTheFolderTextAndTakesAFile) {
  char path[kPathBytes] = "untouched";
  std::vector<std::string> seen;
  ScriptedInput input(InputScript()
                          .then("look", [&] { seen = rows(); })
                          .choose_item(1011, 5)
                          .key(pw::VK_RETURN));
  // The drive and folder text match in any case, yet the path comes back spelled as on the disk.
  // With sub opened, row 5 is a.txt. Unlike FileSearch, the tree also lists the empty file and the
  // dot names; b.log is missing because of the pattern.
  EXPECT_EQ(FileSelect(m_owner, 0, 0, "c:", "*.txt", "DATA\\sub", path), 1);
  // Folders first (each with its dummy child until opened), then the files
  // the pattern matches, in name order.
  EXPECT_EQ(seen, (std::vector<std::string>{"A:", "C:", "  data", "    .git", "    sub", "      a.txt",
                                            "    .hidden.txt", "    X.TXT", "    empty.txt", "  other", "D:"}));
  EXPECT_STREQ(path, "C:\\data\\sub\\a.txt");
}

TEST_F(FileDialogsTest, FileSelectRefusalsAndTheLastSelectionAfterCancel) {
  char path[kPathBytes] = "untouched";
  // OK is refused twice, first with nothing selected and then on row 1, the drive C:, which is not
  // a file. Each refusal shows a note that must be answered before the next click. Button 1012
  // then ends the dialog with its bit, 64.
  ScriptedInput input(InputScript()
                          .click(1015)
                          .answer(pw::IDOK)
                          .choose_item(1011, 1)
                          .click(1015)
                          .answer(pw::IDOK)
                          .click(1012));
  EXPECT_EQ(FileSelect(m_owner, 0, 64, "", "*.*", nullptr, path), 64);
  auto boxes = input.boxes_shown();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "選択されていません。");
  EXPECT_EQ(boxes[0].caption, "Yorb32.dll");
  EXPECT_EQ(boxes[1].text, "選択できないファイルです。");
  // The buffer holds the last selection although the dialog was cancelled, so callers have to go
  // by the answer and not by a changed path.
  EXPECT_STREQ(path, "C:");
}

TEST_F(FileDialogsTest, MissingComponentIsSoughtAmongTheDrives) {
  std::vector<std::string> seen;
  char path[kPathBytes] = "";
  ScriptedInput input(InputScript().then("look", [&] { seen = rows(); }).key(pw::VK_ESCAPE));
  // data is opened, nope is not found in it and adds no row. D: is empty, so its row looks the
  // same whether open or closed. The files directly in data do not match *.log and stay out of the
  // list.
  EXPECT_EQ(FileSelect(m_owner, 0, 0, "C:", "*.log", "data\\nope\\D:", path), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"A:", "C:", "  data", "    .git", "    sub", "  other", "D:"}));
}

TEST_F(FileDialogsTest, WildcardCharactersInTheFolderTextAreLiteral) {
  std::vector<std::string> seen;
  char path[kPathBytes] = "";
  ScriptedInput input(InputScript().then("look", [&] { seen = rows(); }).key(pw::VK_ESCAPE));
  // No folder is called "d?ta" or "*": the drive alone is opened.
  EXPECT_EQ(FileSelect(m_owner, 0, 0, "C:", "*.log", "d?ta\\sub", path), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"A:", "C:", "  data", "  other", "D:"}));
  // As a pattern, "dat*" would match data just as "d?ta" would. The row for data stays closed in
  // both runs, so neither text was expanded.
  ScriptedInput again(InputScript().then("look", [&] { seen = rows(); }).key(pw::VK_ESCAPE));
  EXPECT_EQ(FileSelect(m_owner, 0, 0, "C:", "*.log", "dat*", path), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"A:", "C:", "  data", "  other", "D:"}));
}

TEST_F(FileDialogsTest, FolderSelectTakesFoldersOnly) {
  char path[kPathBytes] = "";
  std::string title;
  // With data\sub opened, row 5 is the file a.txt and is refused with a note, while row 4 is the
  // folder sub and is accepted. The title is read first, while the window still exists.
  ScriptedInput input(InputScript()
                          .then("title", [&] { title = pw::get_window_text(pw::get_parent(pw::find_control(1011))); })
                          .choose_item(1011, 5)
                          .click(1020)
                          .answer(pw::IDOK)
                          .choose_item(1011, 4)
                          .click(1020));
  EXPECT_EQ(FolderSelect(m_owner, "（保存先）", 0, "C:", "*.*", "data\\sub", path), 1);
  EXPECT_EQ(title, "フォルダ選択（保存先）");
  auto boxes = input.boxes_shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "フォルダを選択して下さい。");
  EXPECT_STREQ(path, "C:\\data\\sub");
}

TEST_F(FileDialogsTest, CollapsingGivesTheDummyBackAndLongTextsAreRefused) {
  char path[kPathBytes] = "";
  std::vector<std::string> seen;
  ScriptedInput input(InputScript()
                          .choose_item(1011, 1, true)  // collapse C:
                          .then("look", [&] { seen = rows(); })
                          .key(pw::VK_ESCAPE));
  EXPECT_EQ(FolderSelect(m_owner, "", 0, "C:", "*.*", nullptr, path), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"A:", "C:", "D:"}));
  // As long as the whole path buffer, which leaves no room for the terminating null. The call
  // answers 0, distinct from the 2 that Esc gives.
  std::string long_folder(kPathBytes, 'a');
  EXPECT_EQ(FileSelect(m_owner, 0, 0, "C:", "*.*", long_folder.c_str(), path), 0);
}

TEST_F(FileDialogsTest, PathLongerThanTheLimitCannotBeTaken) {
  fs::path deep = m_drives.folder('C');
  std::string folder;
  // Each name has 10 bytes, so 23 names and 22 separators make 252. "C:\" in front and "\file.txt"
  // behind bring the file's path to 264.
  for (int i = 0; i < 23; ++i) {  // 252 bytes of folder text; the file's path is longer than the limit
    std::string name = "folder" + std::to_string(1000 + i);
    deep /= name;
    folder += (folder.empty() ? "" : "\\") + name;
  }
  write_file(deep / "file.txt", "z");
  char path[kPathBytes] = "untouched";
  std::vector<std::string> seen;
  ScriptedInput input(InputScript()
                          .then("choose the file", [&] {
                            // The row is looked up by its text at run time and not counted by
                            // hand, since it depends on everything opened above it.
                            seen = rows();
                            for (size_t i = 0; i < seen.size(); ++i)
                              if (seen[i].find("file.txt") != std::string::npos)
                                pw::send_message(pw::find_control(1011), pw::WMX_CHOOSE_ITEM, i, 0);
                          })
                          .click(1015)
                          .answer(pw::IDOK)
                          .key(pw::VK_ESCAPE));
  // Makes sure the folder text passes the length check that answers 0, so that the refusal below
  // comes from the path of the chosen file.
  ASSERT_LT(folder.size(), kPathBytes);
  EXPECT_EQ(FileSelect(m_owner, 0, 0, "C:", "*.*", folder.c_str(), path), 2);
  EXPECT_STREQ(path, "untouched");
  EXPECT_EQ(input.boxes_shown().at(0).text, "選択できないファイルです。");
}

TEST_F(FileDialogsTest, CustomHelpReadsOrEdits) {
  char text[kHelpTextBytes] = "取扱い";
  {
    ScriptedInput input(InputScript().click(1018));
    EXPECT_EQ(CustomHelp(0, 0, text, 0), 0);
  }
  EXPECT_STREQ(text, "取扱い");
  {
    // End puts the caret behind the existing text, so ABC is appended. The second argument is 1
    // here and allows editing; with 0 above the text was merely shown.
    ScriptedInput input(InputScript().key(pw::VK_END).chars("ABC").click(1018));
    EXPECT_EQ(CustomHelp(0, 1, text, 0), 0);
  }
  EXPECT_STREQ(text, "取扱いABC");
  {
    // Button 1019 throws the typed zz away and answers 64, leaving the caller's text as the
    // previous run saved it.
    ScriptedInput input(InputScript().chars("zz").click(1019));
    EXPECT_EQ(CustomHelp(0, 1, text, 0), 64);
  }
  EXPECT_STREQ(text, "取扱いABC");
  // Ten bytes more than the text buffer size. The call gives the same 64 as a cancelled edit, with
  // no scripted input to end a dialog.
  std::string huge(kHelpTextBytes + 10, 'a');
  EXPECT_EQ(CustomHelp(0, 1, huge.data(), 0), 64);
}

}  // namespace
