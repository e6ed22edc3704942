// The modal code-list dialog that the common picker (SysSelSet) and the
// product picker (SelSet) share: a list of rows, each with a one-byte code,
// OK and three end buttons under a mask, the list keys, the list layout.
// Header-only, so each library builds it over its own lists and buffers.
//
// The code table holds `table_rows` codes; rows beyond it are not listed.
// OK on an empty list is refused with a beep (nothing to choose).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/dialogs/list_keys.h"
#include "common/dialogs/list_layout.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace yorb::dialogs {

struct CodeListRow {
  BYTE code = 0;
  std::string text;
};

struct CodeListFill {
  std::string title;
  std::vector<CodeListRow> rows;
  unsigned layout_width = 0;
  bool layout = true;  // false: the template's size stays
};

struct CodeListDialogSpec {
  platform::win::DialogTemplate tmpl;
  int list_id = 0;
  WORD buttons[4] = {};  // OK, cancel, end, back
  WORD button_units = 40;
  bool f2_cancels = false;
  HWND owner = 0;
  WORD mask = 0;
  BYTE code_in = 0;
  size_t table_rows = 0;
  // Takes and gives back the code table (a failure does not return).
  std::function<BYTE*(HWND dlg)> take_table;
  std::function<void(HWND dlg, BYTE* table)> give_table;
  // The list of the kind; false when the kind names none.
  std::function<bool(CodeListFill*)> fill;
  std::function<void(HWND dlg)> count_error;
};

struct CodeListOutcome {
  int end = -1;  // the dialog's end code; -1 when it could not be created
  int row = -1;  // the row taken by OK
  BYTE code = 0;
  std::string text;
};

class CodeListDialog {
 public:
  explicit CodeListDialog(CodeListDialogSpec spec) : m_spec(std::move(spec)) {}

  CodeListOutcome run() {
    namespace pw = platform::win;
    CodeListOutcome out;
    out.end = static_cast<int>(pw::dialog_box(
        m_spec.tmpl, m_spec.owner, [this](HWND d, UINT m, WPARAM w, LPARAM l) { return proc(d, m, w, l); }));
    release();
    if (m_taken) {  // Esc also ends with 2, but takes nothing
      out.row = m_current;
      out.code = m_code;
      out.text = m_text;
    }
    return out;
  }

 private:
  std::optional<LRESULT> proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    namespace pw = platform::win;
    if (is_greyed_close(msg, wp)) return 0;
    switch (msg) {
      case pw::WM_INITDIALOG: init(dlg); return FALSE;
      case pw::WM_VKEYTOITEM: {
        ListKeyTargets t{m_spec.owner, m_spec.buttons[2], m_spec.buttons[3], m_spec.f2_cancels};
        ListKeyAnswer a = list_dialog_key(dlg, LOWORD(wp), m_spec.mask, m_count, t);
        if (!a.handled) return -1;
        if (a.choose_row >= 0) {
          pw::send_dlg_item_message(dlg, m_spec.list_id, pw::LB_SETCURSEL, a.choose_row, 0);
          take_row(dlg, a.choose_row);
        }
        return -2;
      }
      case pw::WM_COMMAND: return command(dlg, LOWORD(wp), HIWORD(wp));
    }
    return std::nullopt;
  }

  void init(HWND dlg) {
    namespace pw = platform::win;
    m_table = m_spec.take_table(dlg);
    CodeListFill fill;
    bool named = m_spec.fill(&fill);
    if (named) {
      pw::set_window_text(dlg, fill.title);
      for (const CodeListRow& r : fill.rows) {
        if (static_cast<size_t>(m_count) >= m_spec.table_rows) break;
        m_table[m_count++] = r.code;
        pw::send_dlg_item_message(dlg, m_spec.list_id, pw::LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(r.text.c_str()));
      }
      if (fill.layout)
        LayoutListDialog(dlg, static_cast<WORD>(m_spec.list_id), m_spec.buttons, m_spec.button_units,
                       static_cast<WORD>(fill.layout_width), static_cast<WORD>(std::min(m_count, 25)));
    } else {
      m_spec.count_error(dlg);
    }
    int pre = 0;
    for (int i = 0; i < m_count; ++i)
      if (m_table[i] == m_spec.code_in) {
        pre = i;
        break;
      }
    if (m_count > 0) {
      pw::send_dlg_item_message(dlg, m_spec.list_id, pw::LB_SETCURSEL, pre, 0);
      take_row(dlg, pre);
    }
    apply_end_mask(dlg, m_spec.buttons[1], m_spec.buttons[2], m_spec.buttons[3], m_spec.mask);
    pw::set_focus(pw::get_dlg_item(dlg, m_spec.list_id));
  }

  void take_row(HWND dlg, int row) {
    if (!m_table || row < 0 || row >= m_count) return;
    m_current = row;
    m_code = m_table[row];
    m_text = list_text(dlg, row);
  }

  std::string list_text(HWND dlg, int row) {
    namespace pw = platform::win;
    LRESULT len = pw::send_dlg_item_message(dlg, m_spec.list_id, pw::LB_GETTEXTLEN, row, 0);
    if (len < 0) return {};
    std::string s(static_cast<size_t>(len) + 1, '\0');
    pw::send_dlg_item_message(dlg, m_spec.list_id, pw::LB_GETTEXT, row, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
  }

  std::optional<LRESULT> command(HWND dlg, int id, int code) {
    namespace pw = platform::win;
    if (id == m_spec.list_id) {
      int sel = static_cast<int>(pw::send_dlg_item_message(dlg, m_spec.list_id, pw::LB_GETCURSEL, 0, 0));
      if (code == pw::LBN_SELCHANGE) take_row(dlg, sel);
      if (code == pw::LBN_DBLCLK) ok(dlg);
      return 0;
    }
    if (id == m_spec.buttons[0]) {
      ok(dlg);
      return 0;
    }
    const int ends[3] = {kMaskCancel, kMaskEnd, kMaskBack};
    for (int i = 0; i < 3; ++i)
      if (id == m_spec.buttons[i + 1]) {
        release(dlg);
        pw::end_dialog(dlg, ends[i]);
        return 0;
      }
    return std::nullopt;
  }

  void ok(HWND dlg) {
    namespace pw = platform::win;
    if (m_current < 0) {  // nothing listed: nothing to take
      pw::message_beep(0);
      return;
    }
    release(dlg);
    m_taken = true;
    pw::end_dialog(dlg, m_code == m_spec.code_in ? 1 : 2);
  }

  void release(HWND dlg = 0) {
    if (!m_table) return;
    BYTE* t = m_table;
    m_table = nullptr;
    m_spec.give_table(dlg, t);
  }

  CodeListDialogSpec m_spec;
  BYTE* m_table = nullptr;
  int m_count = 0;
  int m_current = -1;
  bool m_taken = false;
  BYTE m_code = 0;
  std::string m_text;
};

}  // namespace yorb::dialogs
