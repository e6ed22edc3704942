// PrinterInf: the printer, its type and the print method.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/dialogs/modal_template.h"
#include "common/dialogs/print_setup_dialogs.h"
#include "common/dialogs/section_dialog.h"
#include "common/dialogs/sys_sel_set.h"
#include "common/util/message_box.h"
#include "common/util/runtime/bounded_copy.h"
#include "platform/print/printer_setting_text.h"
#include "platform/profile/profile.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"


namespace pw = platform::win;
namespace prof = platform::profile;

namespace yorb32 {
namespace {

constexpr int kPrinters = 1009, kTypes = 1010, kGroup = 1022, kCci = 1011, kGdi = 1012, kOk = 1008,
              kCancel = 1007;
// The order is the row order of the type list. open() maps the codes 2 and 4 to rows 1 and 2 by
// hand, so a change here needs one there.
constexpr BYTE kOfferedTypes[] = {1, 2, 4};

// No item has a position, because open() moves every control to a place computed from the font and
// the longest printer name. WS_GROUP on the first radio button and on the confirm button keeps the
// two print methods one group.
pw::DialogTemplate printer_inf_template() {
  pw::DialogTemplate t = modal_template("印刷設定", 250, 80, "ＭＳ Ｐゴシック", 9);
  auto combo = [](int id) {
    return pw::DialogItem{.class_name = pw::kComboBoxClass, .id = id, .cx = 100, .cy = 60,
                          .style = pw::WS_TABSTOP | pw::CBS_DROPDOWNLIST | pw::WS_VSCROLL};
  };
  auto button = [](int id, const char* text, DWORD style) {
    return pw::DialogItem{.class_name = pw::kButtonClass, .id = id, .cx = 40, .cy = 14, .text = text,
                          .style = style};
  };
  t.items = {combo(kPrinters),
             combo(kTypes),
             button(kGroup, "印刷手法", pw::BS_GROUPBOX),
             button(kCci, "CCIモード", pw::BS_AUTORADIOBUTTON | pw::WS_GROUP | pw::WS_TABSTOP),
             button(kGdi, "GDIモード", pw::BS_AUTORADIOBUTTON),
             button(kOk, "了解", pw::BS_DEFPUSHBUTTON | pw::WS_GROUP | pw::WS_TABSTOP),
             button(kCancel, "キャンセル", pw::BS_PUSHBUTTON | pw::WS_TABSTOP)};
  return t;
}

// The printers of the profile's "devices" section: name, comma, value.
std::vector<std::string> declared_printers() {
  std::vector<char> keys(1024, '\0');
  // A null key asks for the names of all keys in the section, each ended by a NUL and the last
  // followed by one more. The loop steps from name to name and stops at the empty one: "A", "B"
  // and the closing NUL give two printers.
  prof::get_profile_string("devices", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()));
  std::vector<std::string> out;
  for (const char* k = keys.data(); *k && k < keys.data() + keys.size(); k += std::strlen(k) + 1) {
    char value[80] = {};
    // A value longer than 79 bytes is cut to the buffer. The default of two commas stands in for a
    // missing value.
    prof::get_profile_string("devices", k, ",,", value, sizeof value);
    out.push_back(std::string(k) + "," + value);
  }
  return out;
}

// The common picker's code-to-text mode names the printer types.
std::string type_name(HWND owner, BYTE code) {
  char text[64] = {};
  BYTE c = code;
  SysSelSet(owner, "PrinterInf", 2, 0, 6, 1, &c, text);
  return text;
}

// Edits working copies of the context's printer, paper and type. choose() changes only these
// copies, and confirm() writes them to the section and the context, so cancelling leaves both as
// they were.
class PrinterInfDialog : public SectionDialog {
 public:
  // ctx must not be null; PrinterInf checks it first. strnlen bounds the read, so a name that
  // fills its array without a NUL is still taken correctly.
  PrinterInfDialog(const char* ini, const char* section, PrintContext* ctx)
      : SectionDialog(ini, section, ctx, kOk, kCancel),
        m_printer(ctx->PrinterName, strnlen(ctx->PrinterName, sizeof ctx->PrinterName)),
        m_paper(ctx->PaperKind),
        m_type(ctx->PrinterType) {}

 private:
  // Other notifications of the same controls, such as a list dropping down, answer false, and
  // proc() then leaves them to the default handling.
  bool choose(HWND dlg, int id, int code) override {
    if (id == kPrinters && code == pw::CBN_SELCHANGE) {
      m_printer = selected_text(dlg, kPrinters);
    } else if (id == kTypes && code == pw::CBN_SELCHANGE) {
      int row = selection(dlg, kTypes);
      // Without a selection CB_GETCURSEL gives -1, and the type stays as it was.
      if (row >= 0 && row < 3) m_type = m_table[static_cast<size_t>(row)];
    } else if (id == kCci && code == pw::BN_CLICKED) {
      m_paper = 1;
    } else if (id == kGdi && code == pw::BN_CLICKED) {
      m_paper = 2;
    } else {
      return false;
    }
    return true;
  }

  static int selection(HWND dlg, int id) {
    return static_cast<int>(pw::send_dlg_item_message(dlg, id, pw::CB_GETCURSEL, 0, 0));
  }

  // Fills the lists, lays the controls out and brings the three settings to values that the dialog
  // can show. The layout comes after the filling because it needs the longest entry.
  LRESULT open(HWND dlg) override {
    size_t longest = 0;
    std::vector<std::string> printers = declared_printers();
    int current = fill_combo(dlg, kPrinters, printers, m_printer, &longest);
    // Has to come before the selection below, which takes row 0 when nothing matches and would
    // index an empty vector. PrinterInf turns the 32 into a message.
    if (printers.empty()) {
      pw::set_focus(pw::get_dlg_item(dlg, kOk));
      pw::end_dialog(dlg, 32);
      return FALSE;
    }
    // The list has no CBS_SORT style, so rows keep the order of adding and a row number is also
    // the index into m_table.
    for (size_t i = 0; i < 3; ++i) {
      m_table[i] = kOfferedTypes[i];
      std::string name = type_name(dlg, kOfferedTypes[i]);
      pw::send_dlg_item_message(dlg, kTypes, pw::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // The low word is the horizontal base unit and the high word the vertical one.
    LONG units = pw::dialog_base_units(dlg);
    ListDialogLayout l = list_dialog_layout(units & 0xFFFF, (units >> 16) & 0xFFFF, static_cast<int>(longest), 3, true);
    place(dlg, 0, l.window);
    place(dlg, kPrinters, l.list);
    place(dlg, kTypes, l.type_list);
    place(dlg, kGroup, l.group);
    place(dlg, kCci, l.radio1);
    place(dlg, kGdi, l.radio2);
    place(dlg, kOk, l.confirm);
    place(dlg, kCancel, l.cancel);
    // A stored printer that is no longer declared gives way to the first one, and confirming
    // without a choice then saves that.
    if (current < 0) current = 0;
    pw::send_dlg_item_message(dlg, kPrinters, pw::CB_SETCURSEL, static_cast<WPARAM>(current), 0);
    m_printer = printers[static_cast<size_t>(current)];
    // Codes outside the offered ones fall to row 0: a stored 3 becomes type 1. CB_SETCURSEL sends
    // no CBN_SELCHANGE, so choose() does not run here and m_type, like m_printer above, has to be
    // set directly.
    int type_row = m_type == 2 ? 1 : m_type == 4 ? 2 : 0;
    m_type = kOfferedTypes[type_row];
    pw::send_dlg_item_message(dlg, kTypes, pw::CB_SETCURSEL, static_cast<WPARAM>(type_row), 0);
    // Any value but 2 counts as 1, so one of the radio buttons is sure to be checked.
    if (m_paper != 2) m_paper = 1;
    pw::check_dlg_button(dlg, m_paper == 1 ? kCci : kGdi, pw::BST_CHECKED);
    pw::set_focus(pw::get_dlg_item(dlg, kOk));
    return FALSE;
  }

  bool confirm(HWND dlg) override {
    // Cut to the room the printer calls read it into, the setting would
    // name another printer or folder: refused here, where it is written.
    if (m_printer.size() > platform::print::kPrinterSettingMax) {
      std::string text = "印刷装置の設定[" + m_printer + "]が、\n長過ぎます(" +
                         std::to_string(platform::print::kPrinterSettingMax) + "バイトまで)。\n他の印刷装置を選んで下さい。";
      OkMessageBox(dlg, "PrinterInf", text.c_str());
      return false;
    }
    char num[8];
    // From here on nothing is refused: the length check came before the first write, so a refused
    // name changes neither the section nor the context.
    write("printer", m_printer);
    std::snprintf(num, sizeof num, "%1u", m_paper);
    write("paper", num);
    std::snprintf(num, sizeof num, "%1u", m_type);
    write("printertype", num);
    yorb::runtime::copy_bounded(m_printer, m_ctx->PrinterName, sizeof m_ctx->PrinterName);
    m_ctx->PaperKind = static_cast<uint8_t>(m_paper);
    m_ctx->PrinterType = static_cast<uint8_t>(m_type);
    return true;
  }

  std::string m_printer;
  unsigned m_paper, m_type;
  // Only the first three entries are filled, which is the bound choose() tests.
  std::array<BYTE, 100> m_table{};  // type codes in list order
};

}  // namespace
}  // namespace yorb32

YORB_EXPORT int PrinterInf(HWND owner, const char* ini_path, const char* section, PrintContext* context) {
  // A missing context is answered like the cancel button, before the constructor would read
  // through it.
  if (!context) return 64;
  yorb32::PrinterInfDialog d(ini_path, section, context);
  INT_PTR r = d.run(owner, yorb32::printer_inf_template());
  // Shown once the dialog has ended, hence with the owner as its parent.
  if (r == 32) OkMessageBox(owner, "PrinterInf", "使用出来る印刷装置が、有りません");
  return static_cast<int>(r);
}
