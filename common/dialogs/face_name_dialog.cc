// FaceNameInf: the font face of drawn output, from the printer's fonts.
#include <cstring>
#include <string>
#include <vector>

#include "common/dialogs/modal_template.h"
#include "common/dialogs/print_setup_dialogs.h"
#include "common/dialogs/section_dialog.h"
#include "common/print/printer_dc_calls.h"
#include "common/util/message_box.h"
#include "common/util/runtime/bounded_copy.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font_families.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"

namespace pw = platform::win;

namespace yorb32 {
namespace {

constexpr int kFaces = 1015, kOk = 1016, kCancel = 1017;
// kFaceSize counts the terminator, so a name keeps at most 31 bytes.
constexpr size_t kMaxFaces = 1000, kFaceSize = 32;

// The items carry no positions: open() places them and sizes the window once the number of fonts
// and the longest name are known.
pw::DialogTemplate face_name_template() {
  pw::DialogTemplate t = modal_template("フォント設定", 200, 80, "ＭＳ Ｐゴシック", 9);
  t.items = {{.class_name = pw::kComboBoxClass, .id = kFaces, .cx = 100, .cy = 60,
              .style = pw::WS_TABSTOP | pw::CBS_DROPDOWNLIST | pw::WS_VSCROLL},
             {.class_name = pw::kButtonClass, .id = kOk, .cx = 40, .cy = 14, .text = "OK",
              .style = pw::BS_DEFPUSHBUTTON | pw::WS_TABSTOP},
             {.class_name = pw::kButtonClass, .id = kCancel, .cx = 40, .cy = 14, .text = "キャンセル",
              .style = pw::BS_PUSHBUTTON | pw::WS_TABSTOP}};
  return t;
}

// m_face carries the choice through the dialog: preset from the context, settled by open() on a
// name that is in the list, replaced by choose() and stored by confirm().
class FaceNameDialog : public SectionDialog {
 public:
  // FaceName may fill its array without a terminator, so its length is taken within the array's
  // size.
  FaceNameDialog(const char* ini, const char* section, PrintContext* ctx)
      : SectionDialog(ini, section, ctx, kOk, kCancel),
        m_face(ctx->FaceName, strnlen(ctx->FaceName, sizeof ctx->FaceName)) {}

 private:
  bool choose(HWND dlg, int id, int code) override {
    if (id != kFaces || code != pw::CBN_SELCHANGE) return false;
    m_face = selected_text(dlg, kFaces);
    return true;
  }

  // Stores the face twice, under "facename" through write() and in the context, where the copy is
  // bounded by the array's size.
  bool confirm(HWND) override {
    write("facename", m_face);
    yorb::runtime::copy_bounded(m_face, m_ctx->FaceName, sizeof m_ctx->FaceName);
    return true;
  }

  // The printer's families, each cut to the table's 31 bytes.
  std::vector<std::string> faces() {
    std::vector<std::string> out;
    for (const std::string& f : platform::gdi::font_families(m_ctx->cDC1.hDC)) {
      // Tested before adding, so exactly 1000 families raise no message; a 1001st does, and the
      // first 1000 are kept.
      if (out.size() == kMaxFaces) {
        OkMessageBox(0, "FACENAMEMAX over", "EnumFontFamProc");
        break;
      }
      out.emplace_back(yorb::runtime::cut_to(f, kFaceSize - 1));
    }
    return out;
  }

  // Borrows a printer DC for the listing only: the context gets it, faces() reads the families
  // from it, and it is deleted before either way out of this method.
  LRESULT open(HWND dlg) override {
    // A failure is reported but does not stop the dialog here; an empty list further down does.
    if (!GetPrinterCDC(dlg, "FaceName", m_ini.c_str(), m_section.c_str(), m_ctx))
      OkMessageBox(dlg, "FaceName", "Fault Return from GetPrinterCDC()");
    std::vector<std::string> names = faces();
    size_t longest = 0;
    int current = fill_combo(dlg, kFaces, names, m_face, &longest);
    if (m_ctx->cDC1.hDC) {
      if (!platform::gdi::delete_dc(m_ctx->cDC1.hDC)) OkMessageBox(dlg, "FaceName", "Fault DeleteDC()");
      // Both handles are cleared so that the context does not go on naming a DC that has been
      // deleted.
      m_ctx->cDC1.hDC = 0;
      m_ctx->cDC1.hAttribDC = 0;
    }
    // Must come before the selection below, which needs at least one name. FaceNameInf turns the
    // result 32 into a message.
    if (names.empty()) {
      pw::set_focus(pw::get_dlg_item(dlg, kOk));
      pw::end_dialog(dlg, 32);
      return FALSE;
    }
    LONG units = pw::dialog_base_units(dlg);
    // One row more than there are names, at most 25: 10 names give 11 rows, 300 give 25.
    int rows = std::min(static_cast<int>(names.size()) + 1, 25);
    ListDialogLayout l = list_dialog_layout(units & 0xFFFF, (units >> 16) & 0xFFFF, static_cast<int>(longest), rows, false);
    place(dlg, 0, l.window);
    place(dlg, kFaces, l.list);
    place(dlg, kOk, l.confirm);
    place(dlg, kCancel, l.cancel);
    if (current < 0) current = 0;
    pw::send_dlg_item_message(dlg, kFaces, pw::CB_SETCURSEL, static_cast<WPARAM>(current), 0);
    // Selecting by message sends no CBN_SELCHANGE, so choose() is not called for it. Without this
    // line, confirming at once could store a face that the list does not show.
    m_face = names[static_cast<size_t>(current)];
    pw::set_focus(pw::get_dlg_item(dlg, kOk));
    return FALSE;
  }

  std::string m_face;
};

}  // namespace
}  // namespace yorb32

// Returns 64 for a null context, 32 when no font was found, and otherwise the result of the
// dialog's run. The message for 32 appears after the dialog has closed.
YORB_EXPORT int FaceNameInf(HWND owner, const char* ini_path, const char* section, PrintContext* context) {
  if (!context) return 64;
  yorb32::FaceNameDialog d(ini_path, section, context);
  INT_PTR r = d.run(owner, yorb32::face_name_template());
  if (r == 32) OkMessageBox(owner, "FaceNameInf", "使用出来るフォントが、有りません");
  return static_cast<int>(r);
}
