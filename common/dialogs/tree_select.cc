// FileSelect and FolderSelect: one tree dialog (templates 141 and 143) that
// differs in its ids, its title and what OK accepts.
#include <cstring>
#include <optional>
#include <string>

#include "common/dialogs/dir_tree.h"
#include "common/dialogs/file_dialogs.h"
#include "common/dialogs/list_keys.h"
#include "platform/win/controls/controls.h"
#include "platform/win/controls/tree_view.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/styles.h"

namespace {

namespace pw = platform::win;
namespace dl = yorb::dialogs;

// Runs a modal tree dialog in which the user picks a file or a folder; both exports share
// run_tree_dialog and differ in the TreeDialogKind they pass. The tree object is created when the
// dialog initializes, and each selection change then shows the item's path and copies it to the
// caller's buffer. OK copies nothing: it only checks the current selection and ends the dialog.
// The caller's buffer can therefore hold a path even after a cancel, and only the result tells
// whether it was accepted.
constexpr int kTree = 1011, kPathEdit = 1017;
constexpr const char* kBoxCaption = "Yorb32.dll";

struct TreeDialogKind {
  const char* caption;
  int ok, cancel, end, back;
  bool folders;  // OK takes a folder or drive, not a file
};

const TreeDialogKind kFileKind{"ファイル選択", 1015, 1012, 1013, 1014, false};
const TreeDialogKind kFolderKind{"フォルダ選択", 1020, 1021, 1022, 1023, true};

pw::DialogTemplate tree_template(const TreeDialogKind& k) {
  pw::DialogTemplate t;
  t.caption = k.caption;
  t.style = pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME;
  t.cx = 220;
  t.cy = 180;
  t.font_face = "ＭＳ 明朝";
  t.font_points = 12;
  const DWORD push = pw::WS_TABSTOP | pw::BS_PUSHBUTTON;
  DWORD lines = k.folders ? pw::TVS_HASLINES : 0;
  // The path box is read-only and has no WS_TABSTOP, so Tab moves only between the tree and the
  // buttons.
  t.items = {
      {pw::kTreeViewClass, kTree, 4, 4, 160, 150, "",
       pw::WS_TABSTOP | pw::WS_BORDER | pw::TVS_HASBUTTONS | pw::TVS_LINESATROOT | pw::TVS_SHOWSELALWAYS |
           pw::TVS_DISABLEDRAGDROP | lines},
      {pw::kEditClass, kPathEdit, 4, 160, 212, 12, "", pw::WS_BORDER | pw::ES_READONLY | pw::ES_AUTOHSCROLL},
      {pw::kButtonClass, k.ok, 170, 4, 46, 15, "OK", pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON},
      {pw::kButtonClass, k.cancel, 170, 24, 46, 15, "キャンセル", push},
      {pw::kButtonClass, k.end, 170, 44, 46, 15, "終了", push},
      {pw::kButtonClass, k.back, 170, 64, 46, 15, "戻る", push},
  };
  return t;
}

// Null passes, as an argument that was left out. The longest accepted text is kPathBytes - 1
// characters, which leaves room for the NUL.
bool too_long(const char* text) { return text && std::strlen(text) >= kPathBytes; }

void refuse(HWND dlg, const char* text) {
  pw::message_beep(0);
  pw::message_box(dlg, text, kBoxCaption, pw::MB_OK);
}

// Returns 0 without showing a dialog when an input is too long, 1 for OK, the mask code of the
// button that closed it, or 65535 when the dialog fails.
WORD run_tree_dialog(const TreeDialogKind& kind, HWND parent, const char* title, WORD mask, const char* drive,
                     const char* pattern, const char* folder, char* path) {
  if (too_long(drive) || too_long(pattern) || too_long(folder) || too_long(title)) return 0;
  // Empty until WM_INITDIALOG, because the tree needs the control's handle. Notifications that
  // arrive earlier are passed on unhandled.
  std::optional<dl::DirTree> tree;
  bool path_fits = false;  // the selected item's path went to the caller
  auto proc = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    if (dl::is_greyed_close(msg, wp)) return 0;
    switch (msg) {
      case pw::WM_INITDIALOG:
        // Only the folder dialog appends the caller's title; the file dialog keeps the template's
        // caption.
        if (kind.folders) pw::set_window_text(dlg, std::string(kind.caption) + (title ? title : ""));
        dl::apply_end_mask(dlg, kind.cancel, kind.end, kind.back, mask);
        tree.emplace(pw::get_dlg_item(dlg, kTree), pattern ? pattern : "*.*");
        tree->start();
        // Comes after start(), which sets the tree up. `folder` has no effect without a drive.
        if (drive) tree->open_at(drive, folder);
        return TRUE;
      case pw::WM_NOTIFY: {
        auto* nm = reinterpret_cast<const pw::NMTREEVIEW*>(lp);
        if (!tree || !nm) return std::nullopt;
        // The tree object sees each notification first; one it handles goes no further.
        if (tree->on_notify(*nm)) return 0;
        if (nm->hdr.code == pw::TVN_SELCHANGED && nm->itemNew.hItem) {
          std::string full = tree->full_path(nm->itemNew.hItem);
          // An overlong path is still shown in the box, but the caller's buffer keeps the previous
          // selection's path. This flag makes OK refuse such an item.
          path_fits = full.size() < kPathBytes;
          if (path_fits && path) std::memcpy(path, full.c_str(), full.size() + 1);
          pw::set_dlg_item_text(dlg, kPathEdit, full);
        }
        return 0;
      }
      case pw::WM_COMMAND: {
        int id = LOWORD(wp);
        if (id == kind.ok) {
          auto selected = static_cast<pw::HTREEITEM>(
              pw::send_dlg_item_message(dlg, kTree, pw::TVM_GETNEXTITEM, pw::TVGN_CARET, 0));
          // The null test must come first, since the later tests ask the tree for the item's
          // value. For files, a wrong kind of item and an overlong path share one message; for
          // folders each has its own. Every refusal leaves the dialog open.
          if (!selected) {
            refuse(dlg, "選択されていません。");
          } else if (!kind.folders && (tree->value(selected) != dl::kTreeFile || !path_fits)) {
            refuse(dlg, "選択できないファイルです。");
          } else if (kind.folders && tree->value(selected) == dl::kTreeFile) {
            refuse(dlg, "フォルダを選択して下さい。");
          } else if (!path_fits) {
            refuse(dlg, "選択できないファイルです。");
          } else {
            pw::end_dialog(dlg, 1);
          }
          return 0;
        }
        if (id == kind.cancel) pw::end_dialog(dlg, dl::kMaskCancel);
        else if (id == kind.end) pw::end_dialog(dlg, dl::kMaskEnd);
        else if (id == kind.back) pw::end_dialog(dlg, dl::kMaskBack);
        else return std::nullopt;
        return 0;
      }
    }
    return std::nullopt;
  };
  INT_PTR r = pw::dialog_box(tree_template(kind), parent, proc);
  // Any negative result becomes 65535; the cast alone would turn -2 into 65534.
  return r < 0 ? 65535 : static_cast<WORD>(r);
}

}  // namespace

// The unnamed WORD is ignored.
WORD FileSelect(HWND parent, WORD, WORD mask, const char* drive, const char* pattern, const char* folder,
                char* path) {
  return run_tree_dialog(kFileKind, parent, nullptr, mask, drive, pattern, folder, path);
}

WORD FolderSelect(HWND parent, const char* title, WORD mask, const char* drive, const char* pattern,
                  const char* folder, char* path) {
  return run_tree_dialog(kFolderKind, parent, title, mask, drive, pattern, folder, path);
}
