// OutputPlace: direct printing or preview, and the output mode it gives.
#include "common/dialogs/modal_template.h"
#include "common/dialogs/print_setup_dialogs.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"

namespace pw = platform::win;

namespace {

constexpr int kDirect = 1002, kPreview = 1003, kOk = 1004;

// WS_GROUP on the first radio button and again on the confirm button bounds the radio group, so
// checking one of the two clears the other.
pw::DialogTemplate output_place_template() {
  pw::DialogTemplate t = yorb32::modal_template("出力先", 162, 32, "ＭＳ Ｐゴシック", 9, true);
  t.items = {{.class_name = pw::kButtonClass, .id = kDirect, .x = 6, .y = 4, .cx = 100, .cy = 10,
              .text = "直接印刷(プレビューなし)", .style = pw::BS_AUTORADIOBUTTON | pw::WS_GROUP | pw::WS_TABSTOP},
             {.class_name = pw::kButtonClass, .id = kPreview, .x = 6, .y = 18, .cx = 100, .cy = 10,
              .text = "プレビュー及び印刷の準備", .style = pw::BS_AUTORADIOBUTTON},
             {.class_name = pw::kButtonClass, .id = kOk, .x = 112, .y = 9, .cx = 44, .cy = 14, .text = "了解",
              .style = pw::BS_DEFPUSHBUTTON | pw::WS_GROUP | pw::WS_TABSTOP}};
  return t;
}

}  // namespace

YORB_EXPORT int OutputPlace(HWND owner, PrintContext* context) {
  // Without a context there is nothing to set, so the caller gets the same answer as for Esc.
  if (!context) return pw::IDCANCEL;
  // Must match the button checked in WM_INITDIALOG: confirming without a click uses this value.
  uint8_t choice = 1;
  INT_PTR r = pw::dialog_box(output_place_template(), owner,
                             [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == pw::WM_INITDIALOG) {
      pw::check_dlg_button(dlg, kDirect, pw::BST_CHECKED);
      pw::set_focus(pw::get_dlg_item(dlg, kOk));
      // FALSE keeps the focus just set; TRUE would let the dialog manager move it to its own
      // default control.
      return FALSE;
    }
    if (msg != pw::WM_COMMAND) return std::nullopt;
    switch (wp & 0xFFFF) {
      case kDirect: choice = 1; return 0;
      case kPreview: choice = 2; return 0;
      case kOk:
      case pw::IDOK: {
        // PaperKind 1 gives PrintMode 1 or 2 and offsets of 0, any other kind gives 3 or 4 and
        // offsets of 100. Preview (2) with PaperKind 2 thus gives 4. The context is written only
        // in this case, so leaving by Esc keeps its old values.
        bool codes = context->PaperKind == 1;
        context->OutputChoice = choice;
        context->PrintMode = static_cast<uint8_t>(codes ? choice : choice + 2);
        context->LeftOffset = context->TopOffset = codes ? 0 : 100;
        pw::end_dialog(dlg, 1);
        return 0;
      }
    }
    return std::nullopt;
  });
  return static_cast<int>(r);
}
