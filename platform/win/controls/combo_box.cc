// Combo boxes: a list with a selection shown in the box, which is a
// read-only choice (drop-down list) or an edit (drop-down, simple). The
// dropped-down list has no window of its own here; its state is kept and
// the desktop draws it over the dialog (CB_GETDROPPEDCONTROLRECT). As
// on the platform, the height a drop-down combo box is given is its
// list's: the window itself is one row high.
#include <algorithm>
#include <memory>

#include "platform/win/controls/controls.h"
#include "platform/win/controls/dir_fill.h"
#include "platform/win/controls/item_list.h"
#include "platform/win/controls/text_edit.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/internal.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win::detail {
namespace {

// Filled by position, so the order must stay that of ItemMessages' fields.
constexpr ItemMessages kComboItemMessages{CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA,
                                          CB_SETITEMDATA, CB_FINDSTRING, CB_FINDSTRINGEXACT};

// The selection, current, is -1 or an index into items, and is shifted when single items come or
// go before it. What typing or a selection puts in the edit is also stored as the window text.
struct ComboState {
  ItemList items;
  int current = -1;
  int dropped_from = -1;  // the selection when the list dropped down
  bool dropped = false;
  int top = 0;
  int item_height = 16;
  int dropped_height = 0;  // the height asked for: the dropped list's
  TextEdit edit;
};

DWORD style_of(HWND wnd) { return static_cast<DWORD>(get_window_long(wnd, GWL_STYLE)); }
// The two low style bits tell the kinds apart: CBS_SIMPLE is 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST
// 3.
DWORD kind(HWND wnd) { return style_of(wnd) & 0x3; }
bool has_edit(HWND wnd) { return kind(wnd) != CBS_DROPDOWNLIST; }

// The closed box: one item row and its border.
int closed_height(const ComboState& st) { return st.item_height + 6; }

// Keeps the asked height as the list's and gives the window the box's.
void take_height(HWND wnd, ComboState& st, WINDOWPOS& pos) {
  // With SWP_NOSIZE the cy field carries no size and must not replace the remembered height.
  if (kind(wnd) == CBS_SIMPLE || (pos.flags & SWP_NOSIZE)) return;
  // Asked for 120 with rows of 16, the list keeps 120 and the window becomes 16 + 6 = 22 high.
  st.dropped_height = pos.cy;
  pos.cy = closed_height(st);
}

// Shows the selected item in the box.
void show_current(HWND wnd, ComboState& st) {
  // No selection shows as empty text. Nothing is notified from here, which keeps CB_SETCURSEL
  // silent; select_by_user adds the notification for the user's choices.
  std::string text = st.items.valid(st.current) ? st.items.at(st.current).text : std::string();
  st.edit.set_text(text);
  st.edit.select(0, -1);
  store_window_text(wnd, text);
}

// Choosing the item that is already current does nothing, so Down on the last item sends no
// CBN_SELCHANGE.
void select_by_user(HWND wnd, ComboState& st, int index) {
  if (!st.items.valid(index) || index == st.current) return;
  st.current = index;
  show_current(wnd, st);
  notify_parent(wnd, CBN_SELCHANGE);
}

// The argument down is the state wanted, and asking for the present one does nothing. The argument
// accept counts only when closing: false brings back the selection from before the list dropped. A
// simple combo box never drops.
void drop(HWND wnd, ComboState& st, bool down, bool accept) {
  if (st.dropped == down || kind(wnd) == CBS_SIMPLE) return;
  if (down) {
    // Sent before dropped_from is taken, so a parent that fills the list or selects an item in its
    // handler sets the selection that a cancel returns to.
    notify_parent(wnd, CBN_DROPDOWN);
    st.dropped = true;
    st.dropped_from = st.current;
  } else {
    st.dropped = false;
    // The parent learns of the restored selection from CBN_SELENDCANCEL; no CBN_SELCHANGE is sent
    // for it.
    if (!accept && st.current != st.dropped_from) {
      st.current = st.dropped_from;
      show_current(wnd, st);
    }
    notify_parent(wnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    notify_parent(wnd, CBN_CLOSEUP);
  }
  invalidate(wnd);
}

void on_key(HWND wnd, ComboState& st, WPARAM vk) {
  bool alt = get_key_state(VK_MENU) < 0;
  int n = st.items.count();
  switch (vk) {
    case VK_F4: drop(wnd, st, !st.dropped, true); return;
    case VK_UP:
    case VK_DOWN:
      if (alt) return drop(wnd, st, !st.dropped, true);
      // With nothing selected, Down gives 0 and Up gives -2 clamped to 0, so both choose the first
      // item. An empty list has to be skipped, because clamp must not get an upper bound of -1
      // below its lower bound 0.
      if (n) select_by_user(wnd, st, std::clamp(st.current + (vk == VK_UP ? -1 : 1), 0, n - 1));
      return;
    case VK_PRIOR:
    case VK_NEXT:
      // A page is a fixed 8 items: from item 3 of 10, Page Down asks for 11 and gets 9.
      if (n) select_by_user(wnd, st, std::clamp(st.current + (vk == VK_PRIOR ? -8 : 8), 0, n - 1));
      return;
    case VK_RETURN:
      if (st.dropped) drop(wnd, st, false, true);
      return;
    case VK_ESCAPE:
      if (st.dropped) drop(wnd, st, false, false);
      return;
    case VK_HOME:
    case VK_END:
      // Without an edit Home and End move the selection; with one they fall through and move the
      // edit's caret.
      if (!has_edit(wnd) && n) select_by_user(wnd, st, vk == VK_HOME ? 0 : n - 1);
      [[fallthrough]];
    case VK_LEFT:
    case VK_RIGHT:
      if (has_edit(wnd)) {
        bool shift = get_key_state(VK_SHIFT) < 0;
        if (vk == VK_HOME) st.edit.home(shift);
        if (vk == VK_END) st.edit.end(shift);
        if (vk == VK_LEFT) st.edit.left(shift);
        if (vk == VK_RIGHT) st.edit.right(shift);
      }
      return;
    case VK_DELETE:
      if (has_edit(wnd) && st.edit.delete_forward().changed) {
        // The window text is stored before the notifications, so that their handlers can read the
        // new text.
        store_window_text(wnd, st.edit.text());
        notify_parent(wnd, CBN_EDITUPDATE);
        notify_parent(wnd, CBN_EDITCHANGE);
      }
      return;
    default: return;
  }
}

void on_char(HWND wnd, ComboState& st, WPARAM ch) {
  // These keys also arrive as characters after their key-down; they must be neither typed nor
  // searched for.
  if (ch == '\r' || ch == 0x1B || ch == '\t') return;
  if (!has_edit(wnd)) {
    char c[2] = {static_cast<char>(ch), 0};
    // Without an edit a typed character is a search that starts from the current selection. A hit
    // counts as the user's choice, a miss changes nothing.
    int found = st.items.find(st.current, c, false);
    if (found >= 0) select_by_user(wnd, st, found);
    return;
  }
  DWORD style = style_of(wnd);
  TextEdit::Options o{false, false, (style & CBS_UPPERCASE) != 0, (style & CBS_LOWERCASE) != 0};
  auto r = st.edit.type(static_cast<BYTE>(ch), o);
  if (r.changed) {
    store_window_text(wnd, st.edit.text());
    notify_parent(wnd, CBN_EDITUPDATE);
    notify_parent(wnd, CBN_EDITCHANGE);
  }
  if (r.too_long || r.refused) message_beep(0);
}

}  // namespace

LRESULT combo_box_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto st = control_state<ComboState>(wnd, msg);
  if (!st) return def_window_proc(wnd, msg, wp, lp);
  auto& items = st->items;
  LRESULT answer;
  if (answer_item_message(items, kComboItemMessages, msg, wp, lp, &answer)) return answer;
  const char* text = reinterpret_cast<const char*>(lp);
  // The cast keeps -1 as -1, which is how CB_SETCURSEL is told to clear the selection.
  int index = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msg) {
    case WM_CREATE:
      // The high word of the base units is the vertical one. It serves as the row height until
      // CB_SETITEMHEIGHT.
      st->item_height = HIWORD(static_cast<uintptr_t>(dialog_base_units(get_parent(wnd))));
      st->edit.set_text(get_window_text(wnd));
      if (kind(wnd) != CBS_SIMPLE) {
        RECT r{};
        get_window_rect(wnd, &r);
        // Asks for the size the window already has, so that WM_WINDOWPOSCHANGING reaches
        // take_height, which keeps that height for the list and shrinks the window. The item
        // height must be set before this.
        set_window_pos(wnd, 0, 0, 0, r.right - r.left, r.bottom - r.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      }
      return 0;
    case WM_WINDOWPOSCHANGING:
      take_height(wnd, *st, *reinterpret_cast<WINDOWPOS*>(lp));
      return 0;
    case WM_GETDLGCODE:
      // While the list is down the box claims all keys, so that Enter and Escape close the list in
      // on_key instead of working the dialog's buttons.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (has_edit(wnd) ? DLGC_HASSETSEL : 0) |
             (st->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT:
      def_window_proc(wnd, msg, wp, lp);
      // The default handling has stored the text by now, and the edit takes it from there.
      if (has_edit(wnd)) st->edit.set_text(get_window_text(wnd));
      return TRUE;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      int at = msg == CB_ADDSTRING ? items.add(text ? text : "", style_of(wnd) & CBS_SORT)
                                   : items.insert(index, text ? text : "");
      if (at < 0) return CB_ERR;
      // An item placed at or before the selected one pushes it down: selection 2 and an insertion
      // at 1 make 3. No selection, -1, stays as it is because at is 0 or more.
      if (st->current >= at) ++st->current;
      return at;
    }
    case CB_DELETESTRING:
      if (!items.remove(index)) return CB_ERR;
      // Deleting the selected item clears the selection and the box; deleting an earlier one moves
      // the index, so selection 3 becomes 2 when item 1 goes.
      if (st->current == index) {
        st->current = -1;
        show_current(wnd, *st);
      } else if (st->current > index) {
        --st->current;
      }
      return items.count();
    case CB_DIR: {
      int at = dir_fill(items, style_of(wnd) & CBS_SORT, static_cast<UINT>(wp), text);
      return at < 0 ? CB_ERR : at;
    }
    case CB_RESETCONTENT:
      items.clear();
      st->current = -1;
      show_current(wnd, *st);
      return CB_OKAY;
    case CB_GETCURSEL:
      return st->current;
    case CB_SETCURSEL:
      st->current = items.valid(index) ? index : -1;
      show_current(wnd, *st);
      // Clearing with -1 also answers CB_ERR, though it did what was asked.
      return st->current >= 0 ? index : CB_ERR;
    case CB_SELECTSTRING: {
      int found = items.find(index, text ? text : "", false);
      if (found < 0) return CB_ERR;
      st->current = found;
      show_current(wnd, *st);
      return found;
    }
    case CB_SHOWDROPDOWN:
      drop(wnd, *st, wp != 0, true);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return st->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      // The box and its list below it (the height it was asked for), on
      // the screen.
      if (!lp) return CB_ERR;
      RECT& r = *reinterpret_cast<RECT*>(lp);
      get_window_rect(wnd, &r);
      // With the top at 40 and 120 asked for, the bottom is 160. A simple combo box has no dropped
      // height, so its own height stands.
      r.bottom = r.top + std::max<LONG>(r.bottom - r.top, st->dropped_height);
      return CB_OKAY;
    }
    case CB_LIMITTEXT:
      // A limit of 0 means practically none.
      st->edit.set_limit(wp ? wp : 0x7FFFFFFE);
      return TRUE;
    case CB_GETEDITSEL:
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(st->edit.sel_start());
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(st->edit.sel_end());
      // The packed answer holds 16 bits for each end; larger positions come whole only through the
      // two pointers.
      return MAKELONG(static_cast<WORD>(st->edit.sel_start()), static_cast<WORD>(st->edit.sel_end()));
    case CB_SETEDITSEL:
      if (!has_edit(wnd)) return CB_ERR;
      // The signed cast turns a word of 0xFFFF into -1.
      st->edit.select(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))),
                      static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))));
      return TRUE;
    case EM_SETSEL:
      st->edit.select(static_cast<long>(static_cast<intptr_t>(wp)), static_cast<long>(lp));
      return 0;
    case CB_SETITEMHEIGHT:
      // The window itself follows only at its next sizing, when take_height works out the closed
      // height again.
      st->item_height = std::max(1, static_cast<int>(lp));
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      return st->item_height;
    case CB_GETTOPINDEX:
      return st->top;
    case CB_SETTOPINDEX:
      if (!items.valid(index)) return CB_ERR;
      st->top = index;
      return CB_OKAY;
    case WM_KEYDOWN:
      on_key(wnd, *st, wp);
      return 0;
    case WM_CHAR:
      on_char(wnd, *st, wp);
      return 0;
    case WM_LBUTTONDOWN:
      set_focus(wnd);
      drop(wnd, *st, !st->dropped, true);
      return 0;
    case WMX_CHOOSE_ITEM:
      if (!items.valid(index)) return FALSE;
      set_focus(wnd);
      // Dropping first gives the parent the notifications of a real choice, in order:
      // CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP. If the list is already down, this
      // call does nothing.
      drop(wnd, *st, true, true);
      select_by_user(wnd, *st, index);
      drop(wnd, *st, false, true);
      if (lp && kind(wnd) == CBS_SIMPLE) notify_parent(wnd, CBN_DBLCLK);
      return TRUE;
    case WM_SETFOCUS:
      notify_parent(wnd, CBN_SETFOCUS);
      invalidate(wnd);
      return 0;
    case WM_KILLFOCUS:
      st->edit.forget_lead();
      // Losing the focus accepts the selection, and the list's closing is reported before
      // CBN_KILLFOCUS.
      if (st->dropped) drop(wnd, *st, false, true);
      notify_parent(wnd, CBN_KILLFOCUS);
      invalidate(wnd);
      return 0;
    default:
      return def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace platform::win::detail
