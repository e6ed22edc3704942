// The spool dialog: the field-read protocol with a full command bar.
#include "common/dialogs/spool_dialog.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/dialogs/modal_template.h"
#include "common/dialogs/field_host.h"
#include "common/dialogs/guide_keys.h"
#include "common/dialogs/olec_template.h"
#include "common/util/message_box.h"
#include "common/util/number/number_text.h"
#include "platform/win/focus.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace yorb32 {
namespace {

constexpr int kEntryStart = 109;
// Bits by which a guide key ends a read: prompt() passes them to the host as accepted keys and
// finds the one pressed in ReturnActFlag.
constexpr WORD kOkItem = 512, kModItem = 1024, kCanItem = 64, kClrItem = 32;
constexpr WORD kPromptBits = kOkItem | kModItem | kCanItem | kClrItem;  // 1632

pw::DialogTemplate spool_template() {
  pw::DialogTemplate t = modal_template("スプール制御", 346, 38, "ＭＳ 明朝", 12, true);
  using K = olec::OlecKind;
  auto label = [&](int id, int x, int cx, const char* text) {
    auto st = field_dialog_state(K::Item, "ＭＳ 明朝", 12, 1, 2, 4);
    st.text = text;
    t.items.push_back(olec_item(K::Item, id, x, 24, cx, 12, st));
  };
  auto page = [&](int id, int x) {
    auto st = field_dialog_state(K::Input, "ＭＳ 明朝", 12, 0, 2, 1);
    st.max_cnt_i = 5, st.max_cnt_d = 0, st.clr_cnt = 6, st.mode = 1, st.shift = 1, st.act_flag = 0;
    t.items.push_back(olec_item(K::Input, id, x, 24, 28, 12, st, pw::WS_TABSTOP));
  };
  t.items.push_back(olec_item(K::Cmd, 5001, 2, 2, 156, 20, field_dialog_state(K::Cmd, "ＭＳ 明朝", 12, 1, 2, 1)));
  auto cmd = field_dialog_state(K::CmdIn, "ＭＳ Ｐゴシック", 12, 0, 2, 1);
  cmd.max_cnt_i = 3, cmd.max_cnt_d = 0, cmd.clr_cnt = 3, cmd.mode = 1, cmd.shift = 1, cmd.act_flag = 0;
  t.items.push_back(olec_item(K::CmdIn, 6001, 158, 2, 16, 20, cmd, pw::WS_TABSTOP));
  for (int n = 1; n <= 10; ++n) {
    auto st = field_dialog_state(K::Action, "ＭＳ 明朝", 9, 1, 2, 4);
    st.click_flag = 1;
    // Buttons 16 units wide at steps of 17 leave a gap of one: the first starts at 175, the tenth
    // at 175 + 17 * 9 = 328 and ends at 344, inside the width of 346.
    t.items.push_back(olec_item(K::Action, 7000 + n, 175 + 17 * (n - 1), 2, 16, 20, st));
  }
  label(2001, 2, 44, "総ページ数");
  auto total = field_dialog_state(K::Output, "ＭＳ 明朝", 12, 0, 2, 7);
  t.items.push_back(olec_item(K::Output, 4001, 46, 24, 28, 12, total));
  label(2002, 76, 44, "開始ページ");
  page(3001, 120);
  label(2003, 148, 12, "～");
  label(2004, 160, 44, "終了ページ");
  page(3002, 204);
  return t;
}

// Lets the user confirm or change a page range. open() prepares the controls, entry() alternates
// between prompt() and read_page(), and guide_click() turns clicks on the ten buttons into keys
// for the field being read. The range comes in with the page total in its high word and goes out
// with the last page there and the first page in the low word.
class SpoolDialog {
 public:
  SpoolDialog(const COLORREF* colors, DWORD* range) : m_colors(colors), m_range(range) {}

  INT_PTR run(HWND owner) {
    EntryDialog spec;
    spec.entry_command = kEntryStart;
    spec.init = [this](HWND dlg) { open(dlg); };
    spec.entry = [this](HWND dlg) { entry(dlg); };
    return run_entry_dialog(spool_template(), owner, spec);
  }

 private:
  // Connects a visible field to the ten guide buttons. b[n] is button 7001 + n, the same offset by
  // which guide_click() looks up kGuideKeys, so both must keep one order. The local wrappers may
  // go afterwards, since only their window handles are passed on.
  void link(int id) {
    auto f = CYorbOLECInput::FromDlgItem(m_dlg, id);
    if (!pw::is_window_visible(f.GetSafeHwnd())) return;
    CYorbOLECAction b[10];
    for (int n = 0; n < 10; ++n) b[n] = CYorbOLECAction::FromDlgItem(m_dlg, 7001 + n);
    f.SetOkItemCtrl(&b[0]);
    f.SetModItemCtrl(&b[1]);
    f.SetCanItemCtrl(&b[2]);
    f.SetClrItemCtrl(&b[3]);
    f.SetPrvItemCtrl(&b[4]);
    f.SetEndingCtrl(&b[5]);
    f.SetPrvPageCtrl(&b[6]);
    f.SetPrlItemCtrl(&b[7]);
    f.SetNxlItemCtrl(&b[8]);
    f.SetNxtPageCtrl(&b[9]);
  }

  void open(HWND dlg) {
    // Set first, because link() and clear_fields() find their controls through it.
    m_dlg = dlg;
    // Without a colour table the template's own colours stay (black on
    // black would hide every label).
    auto paint = [&](COlecCommon&& c, int fore) {
      if (!m_colors) return;
      c.SetForeColor(m_colors[fore]);
      // Entry 8 is the background shared by all controls. With the foreground entries used below,
      // up to 9, the table needs at least ten colours.
      c.SetBackColor(m_colors[8]);
    };
    for (int i = 2001; i <= 2004; ++i) paint(CYorbOLECItem::FromDlgItem(dlg, i), 3);
    for (int i = 3001; i <= 3002; ++i) paint(CYorbOLECInput::FromDlgItem(dlg, i), 4);
    paint(CYorbOLECOutput::FromDlgItem(dlg, 4001), 5);
    paint(CYorbOLECCmd::FromDlgItem(dlg, 5001), 6);
    paint(CYorbOLECCmdIn::FromDlgItem(dlg, 6001), 7);
    for (int i = 7001; i <= 7010; ++i) paint(CYorbOLECAction::FromDlgItem(dlg, i), 9);
    for (int id : {3001, 3002, 6001}) link(id);
    clear_fields();
    CYorbOLECCmd::FromDlgItem(dlg, 5001).SetCaption("");
    CYorbOLECCmdIn::FromDlgItem(dlg, 6001).SetText("");
    for (int i = 7001; i <= 7010; ++i) CYorbOLECAction::FromDlgItem(dlg, i).SetCaption("");
    for (int i = 2001; i <= 2004; ++i) CYorbOLECItem::FromDlgItem(dlg, i).SetID(static_cast<int16_t>(i));
    for (int i = 3001; i <= 3002; ++i) CYorbOLECInput::FromDlgItem(dlg, i).SetID(static_cast<int16_t>(i));
    CYorbOLECOutput::FromDlgItem(dlg, 4001).SetID(4001);
    CYorbOLECCmd::FromDlgItem(dlg, 5001).SetID(5001);
    CYorbOLECCmdIn::FromDlgItem(dlg, 6001).SetID(6001);
    for (int i = 7001; i <= 7010; ++i) CYorbOLECAction::FromDlgItem(dlg, i).SetID(static_cast<int16_t>(i));
    // Only the high word is read: 0x000C0000 means 12 pages, and the range starts as 1 to 12.
    m_total = static_cast<WORD>(*m_range >> 16);
    m_first = 1;
    m_last = m_total;
    m_host.attach(dlg, 2001);
    m_host.on_guide_click = [this](int id) { guide_click(id); };
  }

  void clear_fields() {
    for (int id : {3001, 3002}) {
      auto f = CYorbOLECInput::FromDlgItem(m_dlg, id);
      if (pw::is_window_visible(f.GetSafeHwnd())) f.SetText("");
    }
    CYorbOLECOutput::FromDlgItem(m_dlg, 4001).SetCaption("");
  }

  static std::string number(double v) {
    char buf[16] = {};
    DblToStr(2, v, buf, 6, 0);
    return buf;
  }

  // Shows the whole range, then asks until the answer is 1 or 9; a 2 reads both pages and asks
  // again. The range is written back in either case, so the caller learns of a cancel only from
  // the return value. Pages 5 to 8 go back as 0x00080005.
  void entry(HWND dlg) {
    clear_fields();
    CYorbOLECOutput::FromDlgItem(dlg, 4001).SetCaption(number(m_total).c_str());
    CYorbOLECInput::FromDlgItem(dlg, 3001).SetText(number(m_first).c_str());
    CYorbOLECInput::FromDlgItem(dlg, 3002).SetText(number(m_last).c_str());
    WORD answer = prompt();
    while (answer == 2) {
      // With no pages there is no valid page to type: back to the prompt.
      if (m_total > 0) {
        m_first = read_page(3001, 1);
        // The first page just read is the lower limit of the last one, which keeps the range in
        // order: with 12 pages and a first page of 5, only 5 to 12 are taken.
        m_last = read_page(3002, m_first);
      }
      answer = prompt();
    }
    *m_range = (static_cast<DWORD>(m_last) << 16) | m_first;
    m_host.wipe();
    pw::end_dialog(dlg, answer == 1 ? 1 : 0);
  }

  // Answers 1, 2 or 9, from a guide key or a typed number, and stays in the loop until it has one
  // of them.
  WORD prompt() {
    auto strip = CYorbOLECCmd::FromDlgItem(m_dlg, 5001);
    auto cmd = CYorbOLECCmdIn::FromDlgItem(m_dlg, 6001);
    strip.SetCaption(kSpoolPrompt);
    WORD answer = 0;
    while (answer == 0) {
      // The field is emptied and set up anew on each pass, so a refused entry does not remain in
      // front of the next one.
      cmd.SetText("");
      cmd.SetMaxCntI(1);
      cmd.SetMaxCntD(0);
      cmd.SetClrCnt(1);
      link(6001);
      m_host.read(6001, kPromptBits);
      WORD f = m_host.ReturnActFlag;
      // A guide key takes precedence over whatever was typed. kClrItem has no branch of its own
      // and goes on to the number check.
      if (f & kOkItem) answer = 1;
      else if (f & kModItem) answer = 2;
      else if (f & kCanItem) answer = 9;
      else {
        // Sign and fraction are dropped before the comparison, so -2.7 counts as 2.
        double v = std::trunc(std::fabs(StrToDbl(m_host.text().c_str())));
        char buf[32];
        // The test keeps the conversion to int in range, as a larger double would be undefined
        // behaviour; such a value is shown as 0 and refused below.
        std::snprintf(buf, sizeof buf, "%1d", v < 1e9 ? static_cast<int>(v) : 0);
        cmd.SetText(buf);
        if (v == 1 || v == 2 || v == 9) answer = static_cast<WORD>(v);
        else refuse_beep();
      }
    }
    strip.SetCaption("");
    cmd.SetText("");
    return answer;
  }

  // Pages are checked as typed, in 32 bits, before they are kept in 16.
  WORD read_page(int id, WORD lowest) {
    auto f = CYorbOLECInput::FromDlgItem(m_dlg, id);
    for (;;) {
      link(id);
      m_host.read(id, kClrItem);
      double v = std::trunc(StrToDbl(m_host.text().c_str()));
      char buf[16] = {};
      DblToStr(2, v, buf, 6, 0);
      // Puts the number as understood into the field even when it is then refused, so the user
      // sees what was checked.
      f.SetText(buf);
      // Limited before the cast, since a double beyond the integer's range must not be converted.
      // Both substitutes lie outside any valid range, so they are refused. The check precedes the
      // cut to 16 bits: 65541 would become page 5 there, but fails here against the total.
      int64_t page = v > 1e9 ? int64_t{1000000000} : v < -1e9 ? int64_t{-1} : static_cast<int64_t>(v);
      if (page >= lowest && page <= m_total) return static_cast<WORD>(page);
      refuse_beep();
    }
  }

  // Passes a click on to the active field as a key press, provided the field accepts that key at
  // the moment; otherwise it only beeps.
  void guide_click(int id) {
    if (id < 7001 || id > 7010) {
      OkMessageBox(m_dlg, "CCommandbar", "OnOLECClick() Fault");
      return;
    }
    const GuideKey& g = kGuideKeys[id - 7001];
    WORD flags = 0;
    // ActiveInputId 0 means that no field is being read, and the click is then refused.
    HWND field = m_host.ActiveInputId ? pw::get_dlg_item(m_dlg, m_host.ActiveInputId) : 0;
    // The input wrapper serves for the command field 6001 too, because both classes take the
    // property from the same base with the same dispatch id.
    if (field) flags = static_cast<WORD>(CYorbOLECInput::FromDlgItem(m_dlg, m_host.ActiveInputId).GetActFlag());
    if (!field || !(flags & g.bit)) {
      refuse_beep();
      return;
    }
    // Posted rather than sent, so the click handler returns before the field handles the key.
    pw::post_message(field, pw::WM_KEYDOWN, g.vk, 0);
  }

  const COLORREF* m_colors;
  DWORD* m_range;
  HWND m_dlg = 0;
  FieldHost m_host;
  WORD m_total = 0, m_first = 0, m_last = 0;
};

}  // namespace
}  // namespace yorb32

YORB_EXPORT int Spool(HWND owner, const COLORREF* colors, DWORD* range) {
  // Without a range there is neither a total to show nor a place for the answer, so this counts as
  // cancelled.
  if (!range) return 0;
  yorb32::SpoolDialog d(colors, range);
  return d.run(owner) == 1 ? 1 : 0;
}
