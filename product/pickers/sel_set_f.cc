// SelSetF: the master-record list dialog (template 129) over connection 1,
// with the maker masters read once into the shared name caches.
#include "product/pickers/sel_set_f.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/dialogs/list_keys.h"
#include "common/util/message_box.h"
#include "common/util/number/number_text.h"
#include "common/util/runtime/message_pump.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "product/pickers/code_lines.h"
#include "product/pickers/kana_select.h"
#include "product/pickers/name_caches.h"
#include "product/setup/session_state.h"
#include "product/tables/dispatch/dbms_export.h"
#include "shared/record_codes.h"

namespace {

namespace pw = platform::win;
namespace dl = yorb::dialogs;
using pickers::NameCache;

// Lists a table's rows for the operator to pick a code from, or turns a maker code into its name.
// SelSetF is the way in: mode 1 runs a MasterListDialog and translates its result, mode 2 goes to
// name_of. While the dialog initialises, each row passes through add_line, which files the code in
// the CodeLines block and the text in the list box under one index; take joins the two again by
// that index. Rows arrive one at a time in RecordArea1, so each must be used before the next is
// fetched. Both modes share the maker name caches and hold NameCacheLock while they use them.
constexpr int kList = 1000, kOk = 1005, kCancel = 1006, kEnd = 1003, kBack = 1004, kKana = 1007;
// Used in two roles: as a mask bit it leaves the kana button visible, and as a dialog result it
// reports that the button was pressed.
constexpr WORD kKanaBit = 8192;
constexpr WORD kNothingListed = 32;
constexpr size_t kNameBytes = 21;

// A block supplied through lpDbms1 takes precedence over the one embedded in the work area.
DbmsBlock* connection_one(PCC* pcc) { return pcc->lpDbms1 ? pcc->lpDbms1 : &pcc->Dbms1; }

pw::DialogTemplate template_129() {
  pw::DialogTemplate t;
  t.caption = "選択";
  t.style = pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME;
  t.cx = 186;
  t.cy = 120;
  t.font_face = "ＭＳ 明朝";
  t.font_points = 12;
  const DWORD push = pw::WS_TABSTOP | pw::BS_PUSHBUTTON;
  // The list has no LBS_SORT: a line's position must stay its order of arrival, because the same
  // index finds its code in m_lines.
  t.items = {
      {pw::kListBoxClass, kList, 2, 32, 100, 80, "",
       pw::WS_VSCROLL | pw::WS_BORDER | pw::WS_TABSTOP | pw::LBS_NOTIFY | pw::LBS_USETABSTOPS |
           pw::LBS_NOINTEGRALHEIGHT | pw::LBS_WANTKEYBOARDINPUT},
      {pw::kButtonClass, kOk, 2, 2, 44, 12, "了解", pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON},
      {pw::kButtonClass, kCancel, 48, 2, 44, 12, "取消", push},
      {pw::kButtonClass, kEnd, 94, 2, 44, 12, "終了(Home)", push},
      {pw::kButtonClass, kBack, 140, 2, 44, 12, "戻る(F12)", push},
      {pw::kButtonClass, kKana, 140, 16, 44, 12, "カナ検索", push},
  };
  return t;
}

struct Line {
  unsigned code;
  std::string text;
};

// The rows of one table through the kept-result select of the dispatcher,
// at most `room` of them; each record image goes to `row` as it arrives.
template <class OnRow>
void select_rows(PCC* pcc, HWND owner, int file, unsigned room, OnRow row) {
  DbmsBlock* db = connection_one(pcc);
  // Rows whose tempry is not 0 are left out, the same test that name_of makes on a single record.
  std::snprintf(db->SqlBuffer, sizeof db->SqlBuffer, "SELECT * FROM %s WHERE tempry = '0'", db->TableName[file]);
  DBMS(pcc, owner, db, rec::DB_KEEP_SELECT, file, 1, 1);
  // The select leaves its row total in RowCount; with 300 rows and a room of 200, rows 0 to 199
  // are fetched.
  unsigned rows = std::min<unsigned>(db->RowCount[file], room);
  for (unsigned r = 0; r < rows; ++r) {
    MessageQueue(owner);
    DBMS(pcc, owner, db, rec::DB_KEPT_ROW, file, 1, static_cast<int32_t>(r));
    // The callback takes no argument: it reads the record area, which the next fetch overwrites.
    row();
  }
  // Reached for an empty result too, so the kept result is released whatever the row count.
  DBMS(pcc, owner, db, rec::DB_RELEASE_RESULT, file, 1, 0);
}

// `code` points to a BYTE for group 25 and to a WORD otherwise, so group has to be tested before
// each access.
struct Args {
  PCC* pcc;
  WORD mask;
  BYTE group, detail;
  void* code;
  char* text;
};

// Borrows the CodeLines block and the caller's pointers, which must outlive run. m_count is the
// number of lines held alike by the list box and m_lines.
class MasterListDialog {
 public:
  MasterListDialog(const Args& a, pickers::CodeLines& lines) : m_a(a), m_lines(lines) {}

  INT_PTR run(HWND owner) {
    return pw::dialog_box(template_129(), owner,
                          [this](HWND d, UINT m, WPARAM w, LPARAM l) { return proc(d, m, w, l); });
  }

 private:
  std::optional<LRESULT> proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (dl::is_greyed_close(msg, wp)) return 0;
    switch (msg) {
      // FALSE keeps the focus that init has set; TRUE would let the system move it to the first
      // control.
      case pw::WM_INITDIALOG: init(dlg); return FALSE;
      // The list box asks before acting on a key, because of LBS_WANTKEYBOARDINPUT. An answer of
      // -2 means the key is dealt with, -1 asks for the default action.
      case pw::WM_VKEYTOITEM: {
        dl::ListKeyTargets t{pw::get_parent(dlg), kEnd, kBack, false};
        UINT vk = LOWORD(wp);
        if (vk >= pw::VK_NUMPAD0 && vk <= pw::VK_NUMPAD0 + 9) return -1;  // the list's own handling
        return dl::list_dialog_key(dlg, vk, m_a.mask, m_count, t).handled ? -2 : -1;
      }
      case pw::WM_COMMAND: return command(dlg, LOWORD(wp), HIWORD(wp));
    }
    return std::nullopt;
  }

  void add_line(HWND dlg, unsigned code, const std::string& text) {
    // The code is stored first, so a refused line never reaches the list box and the two indexes
    // cannot drift apart.
    if (!m_lines.set(m_count, code)) return;  // the code-line block is full
    pw::send_dlg_item_message(dlg, kList, pw::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ++m_count;
  }

  void fill_maker(HWND dlg, NameCache cache, int file) {
    pickers::NameCacheLock hold;  // a load is never seen half-done
    // At 0 the table is read and the cache filled along the way; at 1 the lines come from memory
    // without a query. Any other value lists nothing, which init turns into result 32.
    uint8_t sw = pickers::cache_switch(cache);
    if (sw == 0) {
      pickers::cache_set_switch(cache, 1);
      unsigned n = 0;
      RecordArea& area = m_a.pcc->RecordArea1;
      select_rows(m_a.pcc, dlg, file, pickers::kNameCacheEntries, [&] {
        const void* image = file == 3 ? static_cast<const void*>(&area.File03.Record) : &area.File04.Record;
        unsigned code = file == 3 ? area.File03.Record.f03001 : area.File04.Record.f04001;
        const char* name = file == 3 ? area.File03.Record.f03002 : area.File04.Record.f04002;
        add_line(dlg, code, name);
        // Cache slots count from 1, and the room given to select_rows keeps n within
        // kNameCacheEntries. The image is cached even when add_line had no room for the line.
        pickers::cache_put_image(cache, ++n, image);
      });
      pickers::cache_set_count(cache, n);
    } else if (sw == 1) {
      for (const pickers::CachedName& e : pickers::cache_entries(cache)) {
        MessageQueue(dlg);
        add_line(dlg, e.code, e.name);
      }
    }
  }

  void init(HWND dlg) {
    if (!(m_a.mask & kKanaBit)) pw::show_window(pw::get_dlg_item(dlg, kKana), pw::SW_HIDE);
    pw::send_dlg_item_message(dlg, kList, pw::LB_RESETCONTENT, 0, 0);
    RecordArea& area = m_a.pcc->RecordArea1;
    const char* title = nullptr;
    switch (m_a.group) {
      case 1: title = "車輌Ｍ 選択"; fill_maker(dlg, NameCache::Car, 3); break;
      case 2: title = "優良Ｍ 選択"; fill_maker(dlg, NameCache::Part, 4); break;
      case 25:
        title = "顧客分類 選択";
        select_rows(m_a.pcc, dlg, 3, pickers::kCodeLines,
                    [&] { add_line(dlg, area.File03.Record.f03001, area.File03.Record.f03002); });
        break;
      case 33:
        title = "仕入先 選択";
        // Added before the query, so this line comes first and the list is not empty even when the
        // table has no rows.
        if (m_a.detail == 1) add_line(dlg, 0, "新規登録");
        select_rows(m_a.pcc, dlg, 7, pickers::kCodeLines, [&] {
          const F070Record& r = area.File07.Record;
          // The field may be filled to its last byte without a NUL, so the length is bounded by
          // its size.
          add_line(dlg, r.f07001, std::string(r.f07005, ::strnlen(r.f07005, sizeof r.f07005)));
        });
        break;
    }
    // An unknown group has no title and no rows, and leaves below with kNothingListed.
    if (title) {
      pw::set_window_text(dlg, title);
      layout(dlg, static_cast<unsigned>(std::strlen(title)) + 3, std::min(m_count, 25u));
    }
    if (m_count == 0) {
      pw::set_focus(pw::get_dlg_item(dlg, kOk));
      pw::end_dialog(dlg, kNothingListed);
      return;
    }
    unsigned in = m_a.group == 25 ? *static_cast<BYTE*>(m_a.code) : *static_cast<WORD*>(m_a.code);
    // Kept as text because the code lines are text: the search below and the changed test in ok
    // both use strcmp.
    std::snprintf(m_initial, sizeof m_initial, "%u", in);
    // A code that is not listed leaves the first line selected. With 7 passed in and 3 on the
    // first line, an immediate OK stores 3 and returns 2.
    unsigned pre = 0;
    for (unsigned i = 0; i < m_count; ++i)
      if (std::strcmp(m_lines.line(i), m_initial) == 0) {
        pre = i;
        break;
      }
    pw::send_dlg_item_message(dlg, kList, pw::LB_SETCURSEL, pre, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the first selection has to be taken by hand.
    take(dlg, static_cast<int>(pre));
    dl::apply_end_mask(dlg, kCancel, kEnd, kBack, m_a.mask);
    pw::set_focus(pw::get_dlg_item(dlg, kList));
  }

  // Dialog units of the system's base units; each value truncated alone.
  void layout(HWND dlg, unsigned w, unsigned l) {
    // The low word is the width of four horizontal units, the high word the height of eight
    // vertical ones.
    LONG units = pw::get_dialog_base_units();
    double bx = LOWORD(units) / 4.0, by = HIWORD(units) / 8.0;
    int vs = pw::get_system_metrics(pw::SM_CXVSCROLL);
    int fx = pw::get_system_metrics(pw::SM_CXDLGFRAME), fy = pw::get_system_metrics(pw::SM_CYDLGFRAME);
    RECT desk{};
    pw::get_window_rect(pw::get_desktop_window(), &desk);
    // With base units 8 by 16, w 14 and l 10, list_units is 64; the minimum of 186 wins, so cx is
    // 372 and cy 224, each plus two frames.
    double list_units = 4.0 * (w + 2);
    int cx = static_cast<int>(std::max(list_units + 10, 186.0) * bx) + 2 * fx;
    int cy = static_cast<int>((8.0 * l + 32) * by) + 2 * fy;
    // Placed against the right edge of the desktop.
    pw::move_window(dlg, desk.right - cx, static_cast<int>(16 * by) + fy, cx, cy, false);
    pw::move_window(pw::get_dlg_item(dlg, kList), static_cast<int>(2 * bx), static_cast<int>(2 * by) + 36,
                    static_cast<int>(list_units * bx) + vs, static_cast<int>(8.0 * l * by) + 2 * fy, false);
  }

  void take(HWND dlg, int index) {
    // LB_GETCURSEL gives -1 when nothing is selected; the previous choice then stays.
    if (index < 0 || static_cast<unsigned>(index) >= m_count) return;
    std::snprintf(m_current, sizeof m_current, "%s", m_lines.line(static_cast<unsigned>(index)));
    LRESULT len = pw::send_dlg_item_message(dlg, kList, pw::LB_GETTEXTLEN, index, 0);
    // LB_GETTEXTLEN leaves out the NUL, hence the extra byte, and an error of -1 counts as length
    // 0. It may also report more than the text needs, so the string is trimmed afterwards.
    m_text.assign(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
    pw::send_dlg_item_message(dlg, kList, pw::LB_GETTEXT, index, reinterpret_cast<LPARAM>(m_text.data()));
    m_text.resize(std::strlen(m_text.c_str()));
  }

  std::optional<LRESULT> command(HWND dlg, int id, int code) {
    if (id == kList) {
      int sel = static_cast<int>(pw::send_dlg_item_message(dlg, kList, pw::LB_GETCURSEL, 0, 0));
      if (code == pw::LBN_SELCHANGE) take(dlg, sel);
      if (code == pw::LBN_DBLCLK) ok(dlg);
      return 0;
    }
    switch (id) {
      case kOk: ok(dlg); return 0;
      case kCancel: pw::end_dialog(dlg, dl::kMaskCancel); return 0;
      case kEnd: pw::end_dialog(dlg, dl::kMaskEnd); return 0;
      case kBack: pw::end_dialog(dlg, dl::kMaskBack); return 0;
      case kKana: pw::end_dialog(dlg, kKanaBit); return 0;
    }
    return std::nullopt;
  }

  void ok(HWND dlg) {
    if (m_count == 0) return;
    double value = StrToDbl(m_current);
    // Only one byte is written for group 25, since the caller's variable may be no wider.
    if (m_a.group == 25) *static_cast<BYTE*>(m_a.code) = static_cast<BYTE>(static_cast<long>(value));
    else *static_cast<WORD*>(m_a.code) = static_cast<WORD>(static_cast<long>(std::fabs(value)));
    if (m_a.text) setup::copy_bounded(m_a.text, kNameBytes, m_text.c_str());
    // 1 when the chosen code equals the one passed in, 2 when it differs.
    pw::end_dialog(dlg, std::strcmp(m_current, m_initial) == 0 ? 1 : 2);
  }

  Args m_a;
  pickers::CodeLines& m_lines;
  unsigned m_count = 0;
  char m_initial[16] = "";
  char m_current[pickers::kCodeLineBytes] = "";
  std::string m_text;
};

// Mode 2: a maker's name from the cache, else from its table (and cached).
void name_of(PCC* pcc, HWND owner, NameCache cache, WORD code, char* text) {
  // The caller must hold NameCacheLock, so that lookup, table read and cache_add form one step.
  if (auto cached = pickers::cache_find(cache, code)) {
    setup::copy_bounded(text, kNameBytes, cached->c_str());
    return;
  }
  RecordArea& area = pcc->RecordArea1;
  int file = cache == NameCache::Car ? 3 : 4;
  // The equal read takes its key from the record area, so it must be set before the DBMS call.
  if (file == 3) area.File03.Key.f03001 = code; else area.File04.Key.f04001 = code;
  // Code 0 stands for no maker: blanks are returned without a read and are not cached.
  if (code == 0) {
    setup::copy_bounded(text, kNameBytes, "                    ");
    return;
  }
  int32_t status = DBMS(pcc, owner, connection_one(pcc), rec::B_GET_EQUAL, file, 1, 0);
  uint8_t unused = file == 3 ? area.File03.Record.tempry : area.File04.Record.tempry;
  std::string name;
  if (status == 0 && unused == 0) name = file == 3 ? area.File03.Record.f03002 : area.File04.Record.f04002;
  else name = "異常                ";  // padded to 20 bytes
  setup::copy_bounded(text, kNameBytes, name.c_str());
  // The text for a code that was not found is cached as well, so the next call for that code gets
  // it without a read.
  pickers::cache_add(cache, code, text);  // a full cache keeps what it holds
}

}  // namespace

WORD SelSetF(PCC* lpPCC, HWND owner, BYTE mode, WORD mask, BYTE group, BYTE detail, void* code, char* text) {
  if (!lpPCC || !code) return 1;
  if (mode == 2) {
    if (group == 1 || group == 2) {
      pickers::NameCacheLock hold;
      name_of(lpPCC, owner, group == 1 ? NameCache::Car : NameCache::Part, *static_cast<WORD*>(code), text);
    } else if (group != 33) {
      // Group 33 passes silently with `text` untouched; other groups without a name lookup get
      // this message, and the result is still 1.
      std::snprintf(lpPCC->MsgBuf, sizeof lpPCC->MsgBuf, "SelSetF(SET) Cnt Error GroupCnt=%u DetailCnt=%u", group,
                    detail);
      OkMessageBox(owner, lpPCC->MsgCaption, lpPCC->MsgBuf);
    }
    return 1;
  }
  if (mode != 1) return 1;
  INT_PTR result;
  {
    // Declared before the dialog, which keeps a reference to it; the block ends both before Select
    // opens its own picker.
    pickers::CodeLines lines(owner, lpPCC->MsgCaption);
    MasterListDialog dialog(Args{lpPCC, mask, group, detail, code, text}, lines);
    result = dialog.run(owner);
  }
  if (result == kKanaBit) {
    if (group != 25) return Select(lpPCC, owner, mask, 1, 1, static_cast<WORD*>(code), nullptr);
    // Kind 25 keeps its code in one byte: the picker's u16 lands beside it.
    WORD picked = *static_cast<BYTE*>(code);
    WORD r = Select(lpPCC, owner, mask, 1, 1, &picked, nullptr);
    *static_cast<BYTE*>(code) = static_cast<BYTE>(picked);
    return r;
  }
  // A negative result means that no dialog could be run.
  return result < 0 ? 65535 : static_cast<WORD>(result);
}
