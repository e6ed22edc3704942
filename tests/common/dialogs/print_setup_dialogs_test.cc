// The printer, font and output-place dialogs: what they write into the
// section of the INI file and the print context, and what they leave.
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/dialogs/print_setup_dialogs.h"
#include "olec_fixture.h"
#include "platform/display/x11_paint.h"
#include "platform/fs/temp_drives.h"
#include "platform/gdi/dc.h"
#include "platform/profile/profile.h"
#include "platform/profile/win_ini.h"
#include "platform/win/controls/controls.h"
#include "platform/win/geometry.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "tests/common/print/setting_lengths.h"
#include "tests/support/window_picture.h"

namespace olectest {
namespace {

namespace fs = std::filesystem;
namespace prof = platform::profile;
using win::InputScript;

// The dialogs use this drive path, while ini_bytes opens the same file through the temporary
// folder behind drive C. The two spellings must name the same place.
constexpr const char* kIni = "C:\\R77140\\DATA\\R77140.INI";

// Runs each modal dialog against a temporary drive C, a print context and one INI section, "4070".
// Since the calls return only once the dialog has closed, anything seen inside it is copied out by
// a script step.
class PrintSetup : public OlecTest {
 protected:
  void SetUp() override {
    OlecTest::SetUp();
    // The folders come first, because the profile write below puts its file into DATA. OUT is the
    // port of the folder printer.
    fs::create_directories(m_drives.folder('C') / "WINDOWS");
    fs::create_directories(m_drives.folder('C') / "OUT");
    fs::create_directories(m_drives.folder('C') / "R77140" / "DATA");
    pc = {};
    pc.PrinterType = 1;
    prof::write_private_profile_string("4070", "printer", "Folder Printer,YPDF,C:\\OUT\\", kIni);
  }
  // A test may leave a device context in the print context; it is deleted while the base fixture
  // is still up.
  void TearDown() override {
    if (pc.cDC1.hDC) g::delete_dc(pc.cDC1.hDC);
    OlecTest::TearDown();
  }
  // Kept out of SetUp so that a test can run with no printers declared. The order decides the
  // rows: the folder printer is row 0 and "Dot" is row 1.
  void declare() {
    prof::declare_printer({"Folder Printer", "YPDF", "C:\\OUT\\"});
    prof::declare_printer({"Dot", "ESCP", "LPT1:"});
  }
  // Reads the raw file, so that a comparison notices a rewritten, added or reordered line that a
  // lookup by key would miss. A file that cannot be opened reads as empty.
  std::string ini_bytes() {
    std::ifstream in(m_drives.folder('C') / "R77140" / "DATA" / "R77140.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A missing key and an empty value both come back as an empty string.
  std::string ini(const char* key) {
    char buf[256] = {};
    prof::get_private_profile_string("4070", key, "", buf, sizeof buf, kIni);
    return buf;
  }
  // The tests never receive the dialog's handle, so it is reached as the parent of a control with
  // a known id. This works only while the dialog is open.
  static HWND dialog(int control) { return win::get_parent(win::find_control(control)); }
  static std::vector<std::string> combo(int id) {
    std::vector<std::string> out;
    HWND d = dialog(id);
    int n = static_cast<int>(win::send_dlg_item_message(d, id, win::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(yorb32::combo_text(d, id, i));
    return out;
  }
  static int selected(int id) {
    return static_cast<int>(win::send_dlg_item_message(dialog(id), id, win::CB_GETCURSEL, 0, 0));
  }

  // Being a member, the drive exists before SetUp runs and is removed after TearDown.
  platform::fs::TempDrives m_drives{"C:fixed"};
  PrintContext pc{};
};

// The context's values decide what the dialog opens on, and the confirmed values go to both the
// section and the context. Type rows are not type numbers: rows 0, 1 and 2 stand for 1, 2 and 4.
// So type 2 opens on row 1, and choosing row 2 stores 4. Button 1012 turns paper 1 into paper 2.
TEST_F(PrintSetup, PrinterInfWritesTheChoiceIntoTheSectionAndTheContext) {
  declare();
  std::strcpy(pc.PrinterName, "Dot,ESCP,LPT1:");
  pc.PaperKind = 1;
  pc.PrinterType = 2;
  std::vector<std::string> printers, types;
  int printer_row = -1, type_row = -1;
  // The script is set up before the call and runs inside it. Choices are made by row, and the
  // click on 1008 confirms and ends the dialog with 1.
  win::ScriptedInput input(InputScript()
                               .then("opened",
                                     [&] {
                                       printers = combo(1009);
                                       types = combo(1010);
                                       printer_row = selected(1009);
                                       type_row = selected(1010);
                                       EXPECT_EQ(win::is_dlg_button_checked(dialog(1009), 1011), win::BST_CHECKED);
                                       EXPECT_EQ(win::get_window_text(dialog(1009)), "印刷設定");
                                     })
                               .choose_item(1009, 0)
                               .choose_item(1010, 2)
                               .click(1012)
                               .click(1008));
  EXPECT_EQ(PrinterInf(m_frame, kIni, "4070", &pc), 1);
  EXPECT_EQ(printers, (std::vector<std::string>{"Folder Printer,YPDF,C:\\OUT\\", "Dot,ESCP,LPT1:"}));
  EXPECT_EQ(types, (std::vector<std::string>{"５５７７  ", "ＥＳＣＰ  ", "２０１ＰＬ"}));
  EXPECT_EQ(printer_row, 1);
  EXPECT_EQ(type_row, 1);
  EXPECT_EQ(ini("printer"), "Folder Printer,YPDF,C:\\OUT\\");
  EXPECT_EQ(ini("paper"), "2");
  EXPECT_EQ(ini("printertype"), "4");
  EXPECT_STREQ(pc.PrinterName, "Folder Printer,YPDF,C:\\OUT\\");
  EXPECT_EQ(pc.PaperKind, 2);
  EXPECT_EQ(pc.PrinterType, 4);
}

// A top-level window as the desktop draws it, as a PNG for a person to
// look at.
void window_png(HWND top, const std::string& path) {
  EXPECT_TRUE(testsupport::write_window_png(top, path)) << path;
}

// A printer setting longer than the 79 bytes the printer calls read is
// refused where the dialog would write it: it says why, stays open, and
// the section keeps its setting. Up to 79 bytes the setting is written.
TEST_F(PrintSetup, PrinterInfRefusesASettingLongerThanItsRoom) {
  for (size_t length : printtest::kSettingLengths) {
    SCOPED_TRACE(length);
    printtest::LongSetting setting = printtest::long_setting(length);
    // The setting is name, driver and port joined by commas, so the port must be what is left
    // after the prefix. The prefix takes 16 bytes: a 79-byte setting leaves a port of 63.
    const std::string port = setting.text.substr(std::string("Dot Folder,ESCP,").size());
    // The printer of the previous round is removed first, so the list holds one entry and row 0 is
    // the one under test.
    prof::remove_printer("Dot Folder");
    prof::declare_printer({"Dot Folder", "ESCP", port});
    // An accepted round has written its own setting, so the section is put back before the file is
    // copied for comparison.
    prof::write_private_profile_string("4070", "printer", "Folder Printer,YPDF,C:\\OUT\\", kIni);
    pc = {};
    const std::string file = ini_bytes();
    bool open_after_refusal = false;
    InputScript script;
    // Lengths up to 79 need just the confirming click. Longer ones must also answer the message
    // box and then cancel, since the dialog is still open after the refusal.
    script.choose_item(1009, 0);
    if (length <= 79) {
      script.click(1008);
    } else {
      std::string name = "dialogs_out/printer_inf_setting_" + std::to_string(length);
      // The name is captured by value because it goes out of scope before the script runs. The
      // flag further down is captured by reference, as it outlives the call.
      script.then("dialog", [name] { window_png(dialog(1009), name + ".png"); })
          .click(1008)
          .then("box", [name] { window_png(win::get_active_window(), name + "_box.png"); })
          .answer(win::IDOK)
          .then("still open", [&] { open_after_refusal = win::find_control(1009) != 0; })
          .click(1007);
    }
    win::ScriptedInput input(std::move(script));
    if (length <= 79) {
      EXPECT_EQ(PrinterInf(m_frame, kIni, "4070", &pc), 1);
      EXPECT_EQ(ini("printer"), setting.text);
      EXPECT_TRUE(input.boxes_shown().empty());
      continue;
    }
    // The 64 comes from the cancel that follows the refusal; the refused click itself does not end
    // the dialog.
    EXPECT_EQ(PrinterInf(m_frame, kIni, "4070", &pc), 64);
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(ini_bytes(), file);
    EXPECT_EQ(pc.PrinterName[0], '\0');
    auto boxes = input.boxes_shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "PrinterInf");
    EXPECT_EQ(boxes[0].text, "印刷装置の設定[" + setting.text +
                                 "]が、\n長過ぎます(79バイトまで)。\n他の印刷装置を選んで下さい。");
  }
}

// The visible controls of `dlg` whose window rectangles overlap, other than
// a group box and what lies wholly inside it.
std::vector<std::pair<int, int>> overlapping_controls(HWND dlg) {
  auto children = win::child_windows(dlg);
  // A group box is a button whose kind is a number in the low style bits, not a flag of its own,
  // so those bits are masked out before the comparison.
  auto group_box = [](HWND h) {
    return win::get_class_name(h) == win::kButtonClass &&
           (static_cast<DWORD>(win::get_window_long(h, win::GWL_STYLE)) & win::BS_TYPEMASK) == win::BS_GROUPBOX;
  };
  std::vector<std::pair<int, int>> out;
  // The inner loop starts after the outer index, so a pair is reported once and no control is
  // compared with itself.
  for (size_t i = 0; i < children.size(); ++i)
    for (size_t j = i + 1; j < children.size(); ++j) {
      HWND a = children[i], b = children[j];
      if (!win::is_window_visible(a) || !win::is_window_visible(b)) continue;
      RECT ra{}, rb{};
      win::get_window_rect(a, &ra);
      win::get_window_rect(b, &rb);
      // The comparisons are strict, so controls that merely touch do not count: with one ending at
      // 50 and the next starting at 50, 50 < 50 is false.
      bool meet = ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom;
      auto inside = [](RECT in, RECT out) {
        return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
      };
      // A control is excused only when it lies wholly inside the group box. One that crosses the
      // frame is still reported.
      if (!meet || (group_box(a) && inside(rb, ra)) || (group_box(b) && inside(ra, rb))) continue;
      out.push_back({win::get_dlg_ctrl_id(a), win::get_dlg_ctrl_id(b)});
    }
  return out;
}

// The rectangles are measured while each dialog is open. The printer dialog is then cancelled with
// 64, and the output dialog is closed by its confirming button, 1004, with 1.
TEST_F(PrintSetup, NoControlOfTheSetUpDialogsCoversAnother) {
  declare();
  std::vector<std::pair<int, int>> printer_inf, output_place;
  win::ScriptedInput input(InputScript()
                               .then("printer set-up", [&] { printer_inf = overlapping_controls(dialog(1009)); })
                               .click(1007));
  EXPECT_EQ(PrinterInf(m_frame, kIni, "4070", &pc), 64);
  EXPECT_EQ(printer_inf, (std::vector<std::pair<int, int>>{}));
  win::ScriptedInput input2(InputScript()
                                .then("output place", [&] { output_place = overlapping_controls(dialog(1004)); })
                                .click(1004));
  EXPECT_EQ(OutputPlace(m_frame, &pc), 1);
  EXPECT_EQ(output_place, (std::vector<std::pair<int, int>>{}));
}

// Values the dialog cannot show fall back to the first choice. Type 3 has no row and paper 7 has
// no button, so confirming at once stores 1 for both.
TEST_F(PrintSetup, PrinterInfOfTypeThreeOpensOnTheFirstType) {
  declare();
  std::strcpy(pc.PrinterName, "Elsewhere,X,Y");
  pc.PrinterType = 3;
  pc.PaperKind = 7;
  win::ScriptedInput input(InputScript().click(1008));
  EXPECT_EQ(PrinterInf(m_frame, kIni, "4070", &pc), 1);
  EXPECT_EQ(ini("printertype"), "1");
  EXPECT_EQ(ini("paper"), "1");
  EXPECT_EQ(ini("printer"), "Folder Printer,YPDF,C:\\OUT\\");  // the first, as the current is not listed
}

// Choices are changed before cancelling, which shows that they are held in the dialog until it is
// confirmed. The context is compared whole, so a change to any field would be noticed.
TEST_F(PrintSetup, CancellingPrinterInfLeavesFileAndContext) {
  declare();
  std::strcpy(pc.PrinterName, "Dot,ESCP,LPT1:");
  pc.PaperKind = 1;
  pc.PrinterType = 2;
  PrintContext before = pc;
  std::string file = ini_bytes();
  win::ScriptedInput input(InputScript().choose_item(1009, 0).click(1012).click(1007));
  EXPECT_EQ(PrinterInf(m_frame, kIni, "4070", &pc), 64);
  EXPECT_EQ(ini_bytes(), file);
  EXPECT_EQ(std::memcmp(&before, &pc, sizeof pc), 0);
}

// The section names a printer but none is declared. The list is thus built from the declared
// printers, and without one the call returns 32 after its message.
TEST_F(PrintSetup, PrinterInfWithoutPrintersSaysSo) {
  win::ScriptedInput input(InputScript().answer(win::IDOK));
  EXPECT_EQ(PrinterInf(m_frame, kIni, "4070", &pc), 32);
  auto boxes = input.boxes_shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "PrinterInf");
  EXPECT_EQ(boxes[0].text, "使用出来る印刷装置が、有りません");
}

// With base units of 8 by 16, a horizontal unit is 8/4 = 2 pixels and a vertical one 16/8 = 2. The
// printer list is then 540 pixels wide plus the scroll bar, the font list 640 plus the bar, and
// three rows give a height of 39 * 2 = 78. The cap for fonts is 320 units.
TEST_F(PrintSetup, TheListIsAtMost270DialogUnitsWideForPrinters) {
  int v = win::get_system_metrics(win::SM_CXVSCROLL);
  auto printer = yorb32::list_dialog_layout(8, 16, 80, 3, true);
  auto font = yorb32::list_dialog_layout(8, 16, 80, 3, false);
  EXPECT_EQ(printer.list.right - printer.list.left, 270 * 8 / 4 + v);
  EXPECT_EQ(font.list.right - font.list.left, 320 * 8 / 4 + v);
  EXPECT_EQ(printer.list.bottom - printer.list.top, (8 * 3 + 15) * 16 / 8);
  EXPECT_EQ(printer.window.right, win::get_system_metrics(win::SM_CXSCREEN));
  EXPECT_EQ(printer.confirm.left, v + (270 + 76) * 8 / 4);
  EXPECT_EQ(printer.cancel.top, 3 * 16);
}

// The current face is preselected at row 0, then row 3 is chosen and confirmed with 1016. The new
// face must reach both the context and the section.
TEST_F(PrintSetup, FaceNameInfStoresTheChosenFace) {
  declare();
  std::strcpy(pc.FaceName, "ＭＳ 明朝");
  std::vector<std::string> faces;
  int row = -1;
  win::ScriptedInput input(InputScript()
                               .then("opened",
                                     [&] {
                                       faces = combo(1015);
                                       row = selected(1015);
                                     })
                               .choose_item(1015, 3)
                               .click(1016));
  EXPECT_EQ(FaceNameInf(m_frame, kIni, "4070", &pc), 1);
  ASSERT_GE(faces.size(), 4u);
  EXPECT_EQ(faces[0], "ＭＳ 明朝");
  EXPECT_EQ(row, 0);
  EXPECT_STREQ(pc.FaceName, "ＭＳ Ｐゴシック");
  EXPECT_EQ(ini("facename"), "ＭＳ Ｐゴシック");
  EXPECT_EQ(pc.cDC1.hDC, 0u);  // the font list's DC is gone
}

// A face missing from the list is replaced by the first one as soon as the dialog is confirmed,
// even with nothing chosen.
TEST_F(PrintSetup, FaceNameInfOfAnUnknownFaceOpensOnTheFirst) {
  declare();
  std::strcpy(pc.FaceName, "Nothing Like It");
  win::ScriptedInput input(InputScript().click(1016));
  EXPECT_EQ(FaceNameInf(m_frame, kIni, "4070", &pc), 1);
  EXPECT_STREQ(pc.FaceName, "ＭＳ 明朝");
}

// The same unknown face survives a cancel through 1017, although another row was chosen before it.
TEST_F(PrintSetup, CancellingFaceNameInfLeavesFaceAndFile) {
  declare();
  std::strcpy(pc.FaceName, "Nothing Like It");
  std::string file = ini_bytes();
  win::ScriptedInput input(InputScript().choose_item(1015, 2).click(1017));
  EXPECT_EQ(FaceNameInf(m_frame, kIni, "4070", &pc), 64);
  EXPECT_STREQ(pc.FaceName, "Nothing Like It");
  EXPECT_EQ(ini_bytes(), file);
}

// One run of the output dialog: the paper kind and button going in, and the context fields
// expected afterwards.
struct PlaceCase {
  uint8_t paper;
  int click;  // 0: the default choice
  uint8_t choice, mode;
  int32_t offset;
};

// The mode combines paper and choice as (paper - 1) * 2 + choice, and both offsets are (paper - 1)
// * 100. Paper 2 with the second choice gives 2 + 2 = 4 and offsets of 100; paper 1 with the first
// gives 1 and 0.
TEST_F(PrintSetup, OutputPlaceDerivesTheOutputMode) {
  const PlaceCase cases[] = {{1, 0, 1, 1, 0}, {1, 1003, 2, 2, 0}, {2, 1002, 1, 3, 100}, {2, 1003, 2, 4, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.paper) << "/" << c.click);
    // Cleared each round, so that a value left by the round before cannot satisfy the checks.
    pc = {};
    pc.PaperKind = c.paper;
    InputScript s;
    if (c.click) s.click(c.click);
    s.click(1004);
    win::ScriptedInput input(std::move(s));
    EXPECT_EQ(OutputPlace(m_frame, &pc), 1);
    EXPECT_EQ(pc.OutputChoice, c.choice);
    EXPECT_EQ(pc.PrintMode, c.mode);
    EXPECT_EQ(pc.LeftOffset, c.offset);
    EXPECT_EQ(pc.TopOffset, c.offset);
  }
}

// The second choice is clicked before Esc, yet the choice stays 0 and the mode 9. The context is
// written on confirming, not on clicking.
TEST_F(PrintSetup, OutputPlaceEscChangesNothing) {
  pc.PaperKind = 2;
  pc.PrintMode = 9;
  win::ScriptedInput input(InputScript().click(1003).key(platform::win::VK_ESCAPE));
  EXPECT_EQ(OutputPlace(m_frame, &pc), 2);
  EXPECT_EQ(pc.PrintMode, 9);
  EXPECT_EQ(pc.OutputChoice, 0);
}

}  // namespace
}  // namespace olectest
