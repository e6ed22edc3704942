// SysSelSet: the common lists on the shared code-list dialog (template 133),
// with the two lists built at the call: the open windows (kind 14) and the
// vehicle makers the caller names (kind 15).
#include "common/dialogs/sys_sel_set.h"

#include <cstdio>
#include <cstring>

#include "common/dialogs/code_list_dialog.h"
#include "common/dialogs/list_template.h"
#include "common/dialogs/sys_code_lists.h"
#include "common/util/message_box.h"
#include "common/util/runtime/global_memory.h"
#include "common/util/text/trim_cut.h"
#include "platform/win/controls/controls.h"
#include "platform/win/desktop.h"
#include "platform/win/styles.h"

namespace {

namespace pw = platform::win;
namespace gm = yorb::runtime::global_memory;
using yorb::dialogs::CodeListFill;

// Either shows a code list and hands back the row the user took, or converts a code to its text
// without a dialog. For the list, pick() describes the shared dialog in a spec whose callbacks
// supply the code table's memory, the rows and the error report. Those callbacks capture pick()'s
// locals by reference, so they must not outlive that call. The window list takes its parent from a
// per-thread place and leaves the chosen window in the same place.
constexpr size_t kCodeTableBytes = 100;
constexpr size_t kWindowTableSize = 20;
constexpr WORD kTitleWidth = 60;

pw::DialogTemplate template_133() {
  return yorb::dialogs::list_template({"選択", pw::WS_POPUP | pw::WS_CAPTION | pw::DS_MODALFRAME, pw::kListBoxClass,
                                       1012, yorb::dialogs::kPickerListStyle, {1013, 1014, 1015, 1016},
                                       {"OK", "キャンセル", "終了", "戻る"}, 40});
}

void count_error(HWND owner, const char* caption, int group, int detail) {
  char msg[96];
  std::snprintf(msg, sizeof msg, "SysSelSet() Cnt Error GroupCnt=%d DetailCnt=%d", group, detail);
  OkMessageBox(owner, caption, msg);
}

// take_table relies on this not returning: it has no other exit when the allocation or the lock
// gives null.
[[noreturn]] void table_failure(HWND dlg, const char* caption, const char* step) {
  char msg[96];
  std::snprintf(msg, sizeof msg, "%s%s[WCD]", "[ハード　エラー]\n", step);
  AbnormalEndMessageBox(dlg, caption, msg);
}

// The windows of kind 14: top-level ones (no owner or parent, titled,
// visible) or the children of `parent`; never the program manager.
struct WindowList {
  // Indexed by row number: fill_windows adds a row and a window together, and pick() finds the
  // chosen window by the dialog's row.
  HWND windows[kWindowTableSize] = {};
  size_t count = 0;
};

// The name is matched anywhere in the title, for child windows as well. Apart from that a child is
// always listed, even when it is hidden or has no title.
bool listable(HWND w, bool top_level) {
  std::string title = pw::get_window_text(w);
  if (title.find("Program Manager") != std::string::npos) return false;
  if (!top_level) return true;
  return !pw::get_owner(w) && !pw::get_parent(w) && !title.empty() && pw::is_window_visible(w);
}

void fill_windows(int detail, HWND parent, const char* caption, WindowList* list, CodeListFill* fill) {
  std::vector<HWND> candidates;
  if (detail == 1) candidates = pw::desktop_windows();
  else if (detail == 2) candidates = pw::child_windows(parent);
  else return;  // no rows, the template's title
  fill->title = "ウインドウ 選択";
  for (HWND w : candidates) {
    if (list->count == kWindowTableSize) break;  // the table's room
    if (!listable(w, detail == 1)) continue;
    char cut[kTitleWidth + 1];
    CharaCut(0, caption, pw::get_window_text(w).c_str(), kTitleWidth, cut);
    // The row takes exactly 60 bytes of the buffer whatever the title's length, so it relies on
    // CharaCut filling the whole width. The code is the row number, counted before the increment
    // below.
    fill->rows.push_back({static_cast<BYTE>(list->count), std::string(cut, kTitleWidth)});
    list->windows[list->count++] = w;
    fill->layout_width = kTitleWidth;
  }
}

// Reads one maker code per byte up to the first zero; null counts as an empty list. Unknown codes
// are skipped, so the bytes 1, 11, 42 give two rows, with codes 1 and 42. The title's length
// serves as the width until a row sets its own.
void fill_makers(const char* codes, CodeListFill* fill) {
  fill->title = "車輌メーカー 選択";
  fill->layout_width = static_cast<unsigned>(fill->title.size());
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(codes); p && *p; ++p)
    if (auto text = yorb::dialogs::vehicle_maker_text(*p)) {
      fill->rows.push_back({*p, *text});
      fill->layout_width = static_cast<unsigned>(text->size());
    }
}

WORD pick(HWND owner, const char* caption, WORD mask, BYTE group, BYTE detail, BYTE* code, char* text) {
  WindowList windows;
  // Read once before the dialog, since the place is overwritten with the choice before the two are
  // compared.
  const HWND window_in = group == 14 ? *SysSelSetWindow() : 0;
  // For group 15 `text` is both the input codes and the output buffer, so the codes are copied out
  // first.
  std::string makers = group == 15 && text ? text : "";

  yorb::dialogs::CodeListDialogSpec spec;
  spec.tmpl = template_133();
  spec.list_id = 1012;
  const WORD buttons[4] = {1013, 1014, 1015, 1016};
  std::copy(buttons, buttons + 4, spec.buttons);
  spec.button_units = 40;
  spec.f2_cancels = true;
  spec.owner = owner;
  spec.mask = mask;
  // In group 14 the code is only a row number, so the caller's byte is not used as the starting
  // code.
  spec.code_in = group == 14 || !code ? 0 : *code;
  spec.table_rows = kCodeTableBytes;
  HGLOBAL handle = 0;
  // Shares `handle` with give_table, which unlocks and frees what was allocated here.
  spec.take_table = [&](HWND dlg) {
    handle = gm::alloc(gm::GMEM_MOVEABLE, kCodeTableBytes);
    if (!handle) table_failure(dlg, caption, "fail LocalAlloc\n");
    auto* table = static_cast<BYTE*>(gm::lock(handle));
    if (!table) table_failure(dlg, caption, "fail LocalLock\n");
    return table;
  };
  spec.give_table = [&](HWND dlg, BYTE*) {
    gm::unlock(handle);
    // The free call returns zero on success and the handle itself on failure.
    if (gm::free(handle) != 0) table_failure(dlg, caption, "fail LocalFree\n");
    handle = 0;
  };
  spec.fill = [&](CodeListFill* fill) {
    if (group == 14) {
      fill_windows(detail, window_in, caption, &windows, fill);
      return true;
    }
    if (group == 15) {
      fill_makers(makers.c_str(), fill);
      return true;
    }
    return yorb::dialogs::sys_code_list(group, detail, fill);
  };
  spec.count_error = [&](HWND dlg) { count_error(dlg, caption, group, detail); };

  yorb::dialogs::CodeListDialog dialog(std::move(spec));
  yorb::dialogs::CodeListOutcome out = dialog.run();
  if (out.end < 0) return 65535;
  // Without a chosen row, the caller's code, text and window place keep their old values.
  if (out.row >= 0) {
    if (group == 14) {
      HWND chosen = windows.windows[out.row];
      *SysSelSetWindow() = chosen;
      // Replaces the dialog's own end code, so that 1 means the same window as before rather than
      // the same row number.
      out.end = chosen == window_in ? 1 : 2;
    }
    if (code) *code = out.code;
    if (text) std::memcpy(text, out.text.c_str(), out.text.size() + 1);
  }
  return static_cast<WORD>(out.end);
}

}  // namespace

// The address belongs to the calling thread. A window stored from another thread is not seen here,
// and a new thread starts with 0.
HWND* SysSelSetWindow(void) {
  static thread_local HWND place = 0;
  return &place;
}

WORD SysSelSet(HWND owner, const char* caption, BYTE mode, WORD mask, BYTE group, BYTE detail, BYTE* code,
               char* text) {
  if (mode == 1) return pick(owner, caption, mask, group, detail, code, text);
  if (mode != 2) return mask;
  // A null `code` converts as code 0. A group without a converter, such as 12, is reported in a
  // box and leaves `text` untouched, yet the result is still 1.
  auto converted = yorb::dialogs::sys_code_text(group, code ? *code : 0);
  if (!converted) {
    count_error(owner, caption, group, detail);
  } else if (text) {
    std::memcpy(text, converted->c_str(), converted->size() + 1);
  }
  return 1;
}
