// Select: the kana-prefix picker (template 131). A label and an input field
// of the form controls read the prefix through the field-read protocol;
// the rows come from a server-side cursor on connection 1, whose stored
// kana column is matched against the prefix widened and scrambled as every
// stored text is.
#include "product/pickers/kana_select.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dialogs/list_keys.h"
#include "common/dialogs/list_template.h"
#include "common/dialogs/olec_template.h"
#include "common/dialogs/olec_wrappers.h"
#include "common/util/message_box.h"
#include "common/util/number/number_text.h"
#include "common/util/runtime/message_pump.h"
#include "common/util/text/stored_text.h"
#include "common/util/text/trim_cut.h"
#include "common/util/text/width.h"
#include "platform/com/containment.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/message_box.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "product/pickers/code_lines.h"
#include "product/pickers/like_prefix.h"
#include "product/setup/session_state.h"
#include "product/tables/dispatch/dbms_export.h"
#include "shared/record_codes.h"

namespace {

namespace pw = platform::win;
namespace dl = yorb::dialogs;

// search() fills the list, and these ids tie the template, the layout and command() together, so a
// number changed here changes in all of them.
constexpr int kList = 1012, kOk = 1013, kCancel = 1014, kEnd = 1015, kBack = 1016;
constexpr int kLabel = 2001, kField = 3001;
// Posted as a WM_COMMAND id, so it must differ from the control ids that command() also tests.
constexpr UINT kEntryStart = 103;
constexpr size_t kPrefixChars = 16;
// A prefix widened to full width takes two bytes a character.
constexpr size_t kPrefixBytes = 2 * kPrefixChars + 1;

// `value` is the caller's `master` argument. `file` indexes TableName and RowCount and chooses the
// record that search() reads, so `columns` must name the fields of that same record. `width` is
// the list's width in characters.
struct Master {
  BYTE value;
  int file;
  const char* title;
  const char* cursor;  // mycursorF0n0
  const char* columns;
  const char* kana_column;
  const char* none;
  unsigned width;
};

// The order matters: prefix() and entry_loop() know the rows by their address, and the preset
// belongs to the first row. A row that is moved or added needs those places changed too.
const Master kMasters[] = {
    {1, 3, "車輌Ｍ カナ選択", "mycursorF030", "F03001,F03002,A03002", "F03003", "該当するカナの車輌Ｍは、有りません。", 20},
    {2, 4, "優良Ｍ カナ選択", "mycursorF040", "F04001,F04002,A04002", "F04003", "該当するカナの優良Ｍは、有りません。", 20},
    {26, 2, "会員 カナ選択", "mycursorF020", "F02001,F02002,A02002,F02005,A02005", "F02003",
     "該当するカナの会員は、有りません。", 42},
};

// An unknown value gives null. The dialog still opens then, but without title or layout, and
// entry_loop() stops before any search.
const Master* master_of(BYTE value) {
  for (const Master& m : kMasters)
    if (m.value == value) return &m;
  return nullptr;
}

// The two form controls are added after the list and buttons. Their positions here are dialog
// units; layout() replaces them in pixels when there is a master.
pw::DialogTemplate template_131() {
  pw::DialogTemplate t = dl::list_template(
      {"選択", pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME, pw::kListBoxClass, kList,
       dl::kPickerListStyle | pw::LBS_USETABSTOPS, {kOk, kCancel, kEnd, kBack},
       {"了解", "取消", "終了(Home)", "戻る(F12)"}, 48});
  t.items.push_back(yorb32::olec_item(olec::OlecKind::Item, kLabel, 4, 2, 24, 12));
  t.items.push_back(yorb32::olec_item(olec::OlecKind::Input, kField, 28, 2, 64, 12));
  return t;
}

class KanaDialog {
 public:
  KanaDialog(PCC* pcc, WORD mask, BYTE master, BYTE spare, WORD* code, const char* preset,
             pickers::CodeLines& lines)
      : m_pcc(pcc), m_mask(mask), m_master(master_of(master)), m_spare(spare), m_code(code), m_preset(preset),
        m_lines(lines) {}

  INT_PTR run(HWND owner) {
    return pw::dialog_box(template_131(), owner,
                          [this](HWND d, UINT m, WPARAM w, LPARAM l) { return proc(d, m, w, l); });
  }

 private:
  DbmsBlock* db() { return m_pcc->lpDbms1 ? m_pcc->lpDbms1 : &m_pcc->Dbms1; }
  // Each master has a buffer of its own; a null master falls to the third, so read_prefix() has
  // somewhere to write even then.
  char* prefix() { return m_prefix[m_master == &kMasters[0] ? 0 : m_master == &kMasters[1] ? 1 : 2]; }
  yorb32::CYorbOLECInput field() { return yorb32::CYorbOLECInput::FromDlgItem(m_dlg, kField); }
  yorb32::CYorbOLECItem label() { return yorb32::CYorbOLECItem::FromDlgItem(m_dlg, kLabel); }
  bool field_visible() { return pw::is_window_visible(pw::get_dlg_item(m_dlg, kField)); }

  std::optional<LRESULT> proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (dl::is_greyed_close(msg, wp)) return 0;
    switch (msg) {
      case pw::WM_INITDIALOG: m_dlg = dlg; init(); return FALSE;
      case pw::WM_SHOWWINDOW:
        // Only the first showing starts the entry. The command is posted, not called, because
        // entry_loop() waits for the user and would otherwise hold up the show message itself.
        if (wp && !m_shown) {
          m_shown = true;
          pw::post_message(dlg, pw::WM_COMMAND, kEntryStart, 0);
        }
        return std::nullopt;
      // -2 tells the list box that the key has been dealt with, -1 asks for its default action.
      // Numeric keypad digits skip the shared key handling and go straight to the list.
      case pw::WM_VKEYTOITEM: {
        UINT vk = LOWORD(wp);
        if (vk >= pw::VK_NUMPAD0 && vk <= pw::VK_NUMPAD0 + 9) return -1;
        dl::ListKeyTargets t{pw::get_parent(dlg), kEnd, kBack, false};
        return dl::list_dialog_key(dlg, vk, m_mask, static_cast<int>(m_count), t).handled ? -2 : -1;
      }
      case pw::WM_COMMAND: return command(LOWORD(wp), HIWORD(wp));
    }
    return std::nullopt;
  }

  void init() {
    pw::send_dlg_item_message(m_dlg, kList, pw::WM_SETFONT, 0, 0);  // the system's fixed font
    if (m_master) {
      pw::set_window_text(m_dlg, m_master->title);
      int name_column = 85;  // dialog units: the name after the code
      pw::send_dlg_item_message(m_dlg, kList, pw::LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&name_column));
      layout(m_master->width, 25);
    }
    dl::apply_end_mask(m_dlg, kCancel, kEnd, kBack, m_mask);
    m_current[0] = '\0';
    // A blank first byte is what entry_loop() takes as "nothing to search yet" for master 1. Left
    // at zero, the buffer would count as a waiting prefix and start a search before anything was
    // typed.
    for (char* p : m_prefix) {
      std::memset(p, ' ', kPrefixChars);
      p[kPrefixChars] = '\0';
    }
    // The preset goes to the first buffer whatever the master is, so the other masters never see
    // it.
    if (m_preset) setup::copy_bounded(m_prefix[0], kPrefixChars + 1, m_preset);
    // Only event 1 of the input field counts, and its two arguments are the ending flag and the
    // text. The handler holds `this`, which is valid because the object outlives the modal run().
    platform::com::set_event_handler(m_dlg, [this](HWND, int id, platform::com::DISPID e,
                                                   const std::vector<platform::com::Variant>& a) {
      if (id == kField && e == 1 && a.size() >= 2) on_return(static_cast<WORD>(a[0].as_i2()), a[1].as_text());
    });
    auto lbl = label();
    auto fld = field();
    lbl.SetForeColor(m_pcc->ColorTable[3]);
    fld.SetForeColor(m_pcc->ColorTable[4]);
    lbl.SetID(kLabel);
    fld.SetID(kField);
    if (field_visible()) fld.SetText("");
    if (m_master) {
      lbl.SetAlignment(4);
      lbl.SetCaption("ﾌﾘｶﾞﾅ");
      fld.SetClrCnt(10);
      fld.SetMaxCntI(10);
      fld.SetMaxCntD(0);
      fld.SetShift(3);
      fld.SetMode(2);
    }
  }

  // W characters, L lines; each value in pixels, truncated alone.
  void layout(unsigned w, unsigned l) {
    // A dialog unit is a quarter of the base width and an eighth of the base height. With base
    // units of 8 by 16, both factors are 2, so a width of 20 characters gives 4 * 20 + 60 = 140
    // units, or 280 pixels, before the scroll bar and frames.
    LONG units = pw::get_dialog_base_units();
    double bx = LOWORD(units) / 4.0, by = HIWORD(units) / 8.0;
    int vs = pw::get_system_metrics(pw::SM_CXVSCROLL);
    int fx = pw::get_system_metrics(pw::SM_CXDLGFRAME), fy = pw::get_system_metrics(pw::SM_CYDLGFRAME);
    RECT desk{};
    pw::get_window_rect(pw::get_desktop_window(), &desk);
    auto x = [&](double u) { return static_cast<int>(u * bx); };
    auto y = [&](double u) { return static_cast<int>(u * by); };
    int cx = x(4.0 * w + 60) + vs + 2 * fx;
    // The second term makes up for a list shorter than 84 units, so that the button column keeps
    // its room. With 25 lines the list takes 200 units and the term is 0; with 5 lines it would
    // add 44.
    int cy = y(8.0 * l + 36) + y(std::max(0.0, 84.0 - 8.0 * l)) + 2 * fy;
    // The window stands flush with the right edge of the desktop.
    pw::move_window(m_dlg, desk.right - cx, y(16) + fy, cx, cy, false);
    pw::move_window(pw::get_dlg_item(m_dlg, kList), x(4), y(14), x(4.0 * w) + vs, y(8.0 * l), false);
    const int tops[4] = {2, 24, 48, 72}, ids[4] = {kOk, kCancel, kEnd, kBack};
    for (int i = 0; i < 4; ++i)
      pw::move_window(pw::get_dlg_item(m_dlg, ids[i]), x(4.0 * w + 8) + vs, y(tops[i]), x(48), y(15), false);
    // The last size of the label and the field is a plain 24 pixels, not scaled from dialog units
    // as the others are.
    pw::move_window(pw::get_dlg_item(m_dlg, kLabel), x(4), y(2), x(24), 24, false);
    pw::move_window(pw::get_dlg_item(m_dlg, kField), x(28), y(2), x(64), 24, false);
  }

  // Runs from the field's event while read_prefix() waits. Flag and text are stored before
  // m_active is cleared, since the waiting code reads both as soon as it goes on.
  void on_return(WORD act_flag, const std::string& text) {
    m_returned = act_flag;
    setup::copy_bounded(m_pcc->WorkBuf, sizeof m_pcc->WorkBuf, text.c_str());
    m_active = 0;
    pw::set_focus(label().GetSafeHwnd());
  }

  // Reads a prefix into the master's prefix text; false when the field
  // ended with 8 or 16.
  void read_prefix() {
    // Repeats until the field gives a usable prefix, the user ends with back or end, or the window
    // is gone.
    for (;;) {
      m_returned = m_mask;
      auto fld = field();
      if (field_visible()) {
        fld.SetPrvItemCtrl(nullptr);
        fld.SetEndingCtrl(nullptr);
        fld.SetPrvPageCtrl(nullptr);
        fld.SetNxtPageCtrl(nullptr);
      }
      fld.SetActFlag(static_cast<int16_t>(m_mask));
      pw::set_focus(fld.GetSafeHwnd());
      m_active = kField;
      Waiting3(&m_active);
      // The window can be destroyed during the wait, so this is tested before any control is
      // touched again.
      if (!pw::is_window(m_dlg)) return;
      // Back and end leave before the copy, so the prefix buffer keeps its earlier content.
      if (m_returned & (dl::kMaskBack | dl::kMaskEnd)) return;
      setup::copy_bounded(prefix(), kPrefixChars + 1, m_pcc->WorkBuf);
      fld.SetText(prefix());
      if (BlankCut(m_dlg, m_pcc->MsgCaption, prefix(), m_pcc->WorkBuf, 1) > 0 && m_pcc->WorkBuf[0]) return;
      pw::message_beep(0);
    }
  }

  void entry_loop() {
    if (field_visible()) field().SetText("");
    for (;;) {
      // A prefix already waiting for master 1 is searched without asking the user. m_returned is
      // cleared because no field has ended, and an old flag would press a button below.
      if (m_master == &kMasters[0] && prefix()[0] != ' ') {
        field().SetText(prefix());
        m_returned = 0;
      } else {
        read_prefix();
        if (!pw::is_window(m_dlg)) return;
      }
      // on_return() has cleared m_active by now, so the pressed button makes command() end the
      // dialog instead of sending the key back to the field.
      if (m_returned & dl::kMaskCancel) {
        dl::press_button(m_dlg, kCancel);
        return;
      }
      if (m_returned & dl::kMaskEnd) {
        dl::press_button(m_dlg, kEnd);
        return;
      }
      if (m_returned & dl::kMaskBack) {
        dl::press_button(m_dlg, kBack);
        return;
      }
      if (!m_master) return;
      int found = search();
      if (found < 0) return;  // the transaction failed; the buttons end the dialog
      if (found > 0) break;
      // Marks the prefix as used up. Without this the next pass would find it waiting and repeat
      // the same failed search endlessly.
      if (m_master == &kMasters[0]) prefix()[0] = ' ';
      std::snprintf(m_pcc->MsgBuf, sizeof m_pcc->MsgBuf, "%s", m_master->none);
      OkMessageBox(m_dlg, m_pcc->MsgCaption, m_pcc->MsgBuf);
    }
    pw::send_dlg_item_message(m_dlg, kList, pw::LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the first row has to be taken by hand for OK to have
    // a code.
    take(static_cast<int>(pw::send_dlg_item_message(m_dlg, kList, pw::LB_GETCURSEL, 0, 0)));
    pw::send_message(pw::get_dlg_item(m_dlg, kList), pw::WM_SETREDRAW, TRUE, 0);
    pw::set_focus(pw::get_dlg_item(m_dlg, kList));
  }

  // Lines found, or -1 when the transaction could not begin or end.
  int search() {
    // List and count are emptied together, so a search that fails early leaves no old row that
    // take() would accept.
    pw::send_dlg_item_message(m_dlg, kList, pw::LB_RESETCONTENT, 0, 0);
    m_count = 0;
    // The prefix is rewritten in place: trailing blanks are cut, then the widened and scrambled
    // bytes replace the typed text. Padding left on would be matched as part of the kana.
    char* p = prefix();
    size_t len = std::strlen(p);
    while (len > 0 && p[len - 1] == ' ') --len;
    p[len] = '\0';
    std::snprintf(m_pcc->WorkBuf, sizeof m_pcc->WorkBuf, "%s", p);
    SbcsDbcsMix(m_pcc->WorkBuf);
    Codeing(m_pcc->WorkBuf, m_pcc->WorkBuf);
    // Scrambled bytes: the prefix store takes them as they are, with room for the NUL.
    const size_t stored = std::min(std::strlen(m_pcc->WorkBuf), kPrefixBytes - 1);
    // Sixteen one-byte characters widen to 32 bytes, which fills the buffer up to its NUL;
    // anything longer is cut there.
    std::memcpy(p, m_pcc->WorkBuf, stored);
    p[stored] = '\0';

    DbmsBlock* b = db();
    const int file = m_master->file;
    // The cursor is declared, read and closed within this one transaction, so nothing may be
    // declared before it has begun.
    if (DBMS(m_pcc, m_dlg, b, rec::B_BEGIN_TRANSACTION, 0, 0, 0) != 0) {
      pw::message_box(m_dlg, "begin error", "aa", pw::MB_OK);
      return -1;
    }
    std::snprintf(b->SqlBuffer, sizeof b->SqlBuffer,
                  "DECLARE %s CURSOR FOR SELECT %s FROM %s WHERE Tempry = '0' AND %s", m_master->cursor,
                  m_master->columns, b->TableName[file],
                  pickers::kana_prefix_condition(m_master->kana_column, p).c_str());
    DBMS(m_pcc, m_dlg, b, rec::DB_DECLARE_CURSOR, file, 2, 1);
    MessageQueue(m_dlg);
    RecordArea& area = m_pcc->RecordArea1;
    auto fetch = [&] {
      std::snprintf(b->SqlBuffer, sizeof b->SqlBuffer, "FETCH 200 in %s ", m_master->cursor);
      DBMS(m_pcc, m_dlg, b, rec::DB_FETCH_CURSOR, file, 2, 200);
    };
    // Each pass lists one record from the record area and then fetches again. A row count of 0
    // ends the loop, and so does a full line table, in which case further matches are left out
    // without a message.
    for (fetch(); b->RowCount[file] != 0 && m_count < pickers::kCodeLines; fetch()) {
      std::string text;
      unsigned code;
      if (file == 2) {
        code = area.File02.Record.f02001;
        text = std::string(area.File02.Record.f02002) + ":" + area.File02.Record.f02005;
      } else if (file == 3) {
        code = area.File03.Record.f03001;
        text = area.File03.Record.f03002;
      } else {
        code = area.File04.Record.f04001;
        text = area.File04.Record.f04002;
      }
      // The code is stored under the same number as the list row added next. take() relies on
      // this, as it finds the code by the row's index alone.
      m_lines.set(m_count, code);
      pw::send_dlg_item_message(m_dlg, kList, pw::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (++m_count >= 25) pw::update_window(pw::get_dlg_item(m_dlg, kList));
      MessageQueue(m_dlg);
      if (!pw::is_window(m_dlg)) return 0;
    }
    DBMS(m_pcc, m_dlg, b, rec::DB_RELEASE_RESULT, file, 0, 0);
    std::snprintf(b->SqlBuffer, sizeof b->SqlBuffer, "CLOSE %s", m_master->cursor);
    DBMS(m_pcc, m_dlg, b, rec::DB_CLOSE_CURSOR, 0, 0, 0);
    if (DBMS(m_pcc, m_dlg, b, rec::B_END_TRANSACTION, 0, 0, 0) != 0) {
      pw::message_box(m_dlg, "end error", "aa", pw::MB_OK);
      return -1;
    }
    return static_cast<int>(m_count);
  }

  // An index outside the rows, such as the -1 of a list without selection, leaves the earlier
  // choice in place.
  void take(int index) {
    if (index < 0 || static_cast<unsigned>(index) >= m_count) return;
    m_index = index;
    std::snprintf(m_current, sizeof m_current, "%s", m_lines.line(static_cast<unsigned>(index)));
  }

  // Answers the posted start, the list and the four buttons; other ids are passed back unanswered.
  std::optional<LRESULT> command(int id, int code) {
    if (id == static_cast<int>(kEntryStart)) {
      entry_loop();
      return 0;
    }
    if (id == kList) {
      int sel = static_cast<int>(pw::send_dlg_item_message(m_dlg, kList, pw::LB_GETCURSEL, 0, 0));
      if (code == pw::LBN_SELCHANGE) take(sel);
      if (code == pw::LBN_DBLCLK) ok();
      return 0;
    }
    const UINT keys[3] = {pw::VK_ESCAPE, pw::VK_HOME, pw::VK_F12};
    const int ids[3] = {kCancel, kEnd, kBack}, ends[3] = {dl::kMaskCancel, dl::kMaskEnd, dl::kMaskBack};
    if (id == kOk) {
      ok();
      return 0;
    }
    for (int i = 0; i < 3; ++i) {
      if (id != ids[i]) continue;
      // The key comes back by a longer way: the field's event reaches on_return(), read_prefix()
      // returns, and entry_loop() presses the same button again, this time with m_active at 0.
      if (m_active) {  // the field answers the key as its ActFlag allows
        HWND f = pw::get_dlg_item(m_dlg, kField);
        pw::set_focus(f);
        pw::post_message(f, pw::WM_KEYDOWN, keys[i], 0);
      } else {
        pw::end_dialog(m_dlg, ends[i]);
      }
      return 0;
    }
    return std::nullopt;
  }

  void ok() {
    // OK is refused while a prefix is still being read; focus passes through the label and back to
    // the field.
    if (m_active) {
      pw::message_beep(0);
      pw::set_focus(label().GetSafeHwnd());
      pw::set_focus(pw::get_dlg_item(m_dlg, m_active));
      return;
    }
    // The chosen line is read as a number, stripped of sign and fraction, and cut to its low 16
    // bits: 1203 stays 1203, while 70000 would become 4464. A null `code` still lets the dialog
    // end with 1.
    if (m_master && m_code)
      *m_code = static_cast<WORD>(static_cast<long>(std::fabs(StrToDbl(m_current))) & 0xFFFF);
    pw::end_dialog(m_dlg, 1);
  }

  PCC* m_pcc;
  WORD m_mask;
  const Master* m_master;
  BYTE m_spare;  // kept, never read
  WORD* m_code;
  const char* m_preset;
  pickers::CodeLines& m_lines;
  HWND m_dlg = 0;
  // m_active is the id of the field being read, or 0. While it is set, OK is refused and the other
  // buttons are turned into keys.
  WORD m_active = 0, m_returned = 0;
  bool m_shown = false;
  char m_prefix[3][kPrefixBytes] = {};
  char m_current[pickers::kCodeLineBytes] = "";
  int m_index = -1;
  unsigned m_count = 0;
};

}  // namespace

// A null work area, a dialog that could not run and an exception all give 65535, so nothing is
// thrown out of the exported function. `lines` is declared before the dialog, which keeps a
// reference to it.
WORD Select(PCC* lpPCC, HWND owner, WORD mask, BYTE master, BYTE spare, WORD* code, const char* preset) {
  if (!lpPCC) return 65535;
  try {
    pickers::CodeLines lines(owner, lpPCC->MsgCaption);
    KanaDialog dialog(lpPCC, mask, master, spare, code, preset, lines);
    INT_PTR r = dialog.run(owner);
    return r < 0 ? 65535 : static_cast<WORD>(r);
  } catch (...) {
    return 65535;  // a control that does not answer
  }
}
