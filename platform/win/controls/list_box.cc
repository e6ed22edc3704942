// List boxes: single, multiple and extended selection, keyboard and mouse
// choice, and the usual LB_ messages and LBN_ notifications.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/controls/item_list.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win::detail {
namespace {

// Keeps one state for two kinds of selection: a single-selection box uses `current`, with -1 for
// none, while multiple and extended boxes use each item's own flag and the caret. Navigation keys,
// typed letters and ordinary clicks meet in choose, which selects, scrolls, repaints and notifies
// the parent. Messages such as LB_SETCURSEL and LB_SETSEL change the same state without notifying.
// list_box_proc offers each message to answer_item_message first and handles the rest itself.
constexpr ItemMessages kListBoxItemMessages{LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN, LB_GETITEMDATA,
                                            LB_SETITEMDATA, LB_FINDSTRING, LB_FINDSTRINGEXACT};

struct ListBoxState {
  ItemList items;
  int current = -1;  // single selection
  int caret = 0;
  int top = 0;
  int item_height = 16;
  // Tab stops in pixels, rising; one stop repeats at its own distance.
  std::vector<int> tab_stops;
};

DWORD style_of(HWND wnd) { return static_cast<DWORD>(get_window_long(wnd, GWL_STYLE)); }
bool multiple(HWND wnd) { return style_of(wnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool notifies(HWND wnd) { return style_of(wnd) & LBS_NOTIFY; }

// Without stops set, a TAB goes to the next multiple of 32 dialog units.
constexpr int kDefaultTabUnits = 32;

int dialog_x_to_pixels(HWND wnd, int units) {
  // The low word of the base units is the width of four horizontal dialog units: with a base of 8,
  // 32 units become 32 * 8 / 4 = 64 pixels.
  int base = LOWORD(static_cast<uintptr_t>(dialog_base_units(get_parent(wnd))));
  return units * base / 4;
}

// LB_SETTABSTOPS: `count` stops in dialog units at `units`, none for the
// default spacing, one for stops at every multiple of it.
BOOL set_tab_stops(HWND wnd, ListBoxState& st, int count, const int* units) {
  if (!(style_of(wnd) & LBS_USETABSTOPS)) return FALSE;
  st.tab_stops.clear();
  // The old stops are already cleared, so this brings back the default spacing.
  if (count <= 0 || !units) return TRUE;
  int last = 0;
  for (int i = 0; i < count; ++i) {
    int px = dialog_x_to_pixels(wnd, units[i]);
    // `last` starts at 0, so the first stop has to be positive too; next_tab_stop needs rising
    // stops to return the nearest one.
    if (px <= last) return FALSE;  // stops must rise
    st.tab_stops.push_back(last = px);
  }
  return TRUE;
}

int next_tab_stop(HWND wnd, const ListBoxState& st, int x) {
  const auto& stops = st.tab_stops;
  // With several stops the first one beyond x wins: {20, 50} and x = 20 give 50. Past the last
  // stop the default spacing below takes over.
  if (stops.size() > 1) {
    for (int stop : stops)
      if (stop > x) return stop;
  }
  int every = stops.size() == 1 ? stops[0] : dialog_x_to_pixels(wnd, kDefaultTabUnits);
  every = std::max(1, every);
  // Always moves on, even from a stop: a single stop of 40 turns x = 40 into (40 / 40 + 1) * 40 =
  // 80.
  return (std::max(0, x) / every + 1) * every;
}

int page(HWND wnd, const ListBoxState& st) {
  RECT r;
  get_client_rect(wnd, &r);
  // Counts whole rows only, and at least one, so paging moves even in a very low window: 100
  // pixels at 16 a row give 6.
  return std::max(1, static_cast<int>(r.bottom) / std::max(1, st.item_height));
}

void show_item(HWND wnd, ListBoxState& st, int index) {
  if (index < st.top) st.top = index;
  int rows = page(wnd, st);
  // Scrolls just far enough to make the item the last whole row: with 6 rows and top 0, index 8
  // gives top 3.
  if (index >= st.top + rows) st.top = index - rows + 1;
  st.top = std::max(0, st.top);
}

// Selects one item as the user would (keys, clicks): true when it changed.
bool choose(HWND wnd, ListBoxState& st, int index) {
  if (!st.items.valid(index)) return false;
  bool changed;
  if (multiple(wnd)) {
    // In these modes moving the caret counts as a change even if the item was selected before.
    changed = !st.items.at(index).selected || st.caret != index;
    // Extended selection leaves only this item selected; a plain multiple-selection box keeps the
    // others.
    if (style_of(wnd) & LBS_EXTENDEDSEL)
      for (int i = 0; i < st.items.count(); ++i) st.items.at(i).selected = i == index;
    else
      st.items.at(index).selected = true;
  } else {
    changed = st.current != index;
    st.current = index;
  }
  st.caret = index;
  show_item(wnd, st, index);
  invalidate(wnd);
  // Sent last, so the parent finds the new selection and scroll position when it asks.
  if (changed && notifies(wnd)) notify_parent(wnd, LBN_SELCHANGE);
  return changed;
}

int focused_index(HWND wnd, const ListBoxState& st) { return multiple(wnd) ? st.caret : st.current; }

void on_key(HWND wnd, ListBoxState& st, WPARAM vk) {
  if (style_of(wnd) & LBS_WANTKEYBOARDINPUT) {
    // The parent may take over the key: -2 means it did everything, an index of 0 or more is
    // chosen instead, and any other answer continues with the usual handling below.
    LRESULT r = send_message(get_parent(wnd), WM_VKEYTOITEM,
                             MAKEWPARAM(static_cast<WORD>(vk), static_cast<WORD>(st.caret)), static_cast<LPARAM>(wnd));
    if (r == -2) return;
    if (r >= 0) {
      choose(wnd, st, static_cast<int>(r));
      return;
    }
  }
  int n = st.items.count();
  if (n == 0) return;
  int at = focused_index(wnd, st);
  int to = at;
  switch (vk) {
    // With no selection `at` is -1: Up and Down then both lead to the first item.
    case VK_UP: to = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = at - page(wnd, st); break;
    case VK_NEXT: to = (at < 0 ? 0 : at) + page(wnd, st); break;
    case VK_SPACE:
      // Space toggles the caret item only in a multiple-selection box, and does not pass through
      // choose, which could only select it.
      if (style_of(wnd) & LBS_MULTIPLESEL && st.items.valid(st.caret)) {
        st.items.at(st.caret).selected = !st.items.at(st.caret).selected;
        invalidate(wnd);
        if (notifies(wnd)) notify_parent(wnd, LBN_SELCHANGE);
      }
      return;
    default: return;
  }
  // Stops at the ends rather than wrapping: Page Down from 7 by 6 rows gives 13, which becomes 9
  // in a list of 10.
  choose(wnd, st, std::clamp(to, 0, n - 1));
}

// Rows count from the top item: top 3, y 40 and height 16 give 3 + 2 = 5. The result can lie past
// the last item, so callers check it.
int index_at(const ListBoxState& st, LPARAM lp) { return st.top + GET_Y_LPARAM(lp) / std::max(1, st.item_height); }

}  // namespace

LRESULT list_box_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto st = control_state<ListBoxState>(wnd, msg);
  if (!st) return def_window_proc(wnd, msg, wp, lp);
  auto& items = st->items;
  LRESULT answer;
  // Must come before the switch, which has no cases for the shared messages.
  if (answer_item_message(items, kListBoxItemMessages, msg, wp, lp, &answer)) return answer;
  const char* text = reinterpret_cast<const char*>(lp);
  int index = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msg) {
    case WM_CREATE:
      // The high word of the base units is the character height, so a row starts out one text line
      // high.
      st->item_height = HIWORD(static_cast<uintptr_t>(dialog_base_units(get_parent(wnd))));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      int at = msg == LB_ADDSTRING ? items.add(text ? text : "", style_of(wnd) & LBS_SORT)
                                   : items.insert(index, text ? text : "");
      if (at < 0) return LB_ERR;
      // Keeps the selection on the same item when one is put at or before it: current 2 becomes 3
      // after an insert at 2. With no selection, -1 stays below any index.
      if (st->current >= at) ++st->current;
      invalidate(wnd);
      return at;
    }
    case LB_DELETESTRING:
      if (!items.remove(index)) return LB_ERR;
      // Deleting the selected item leaves none selected; deleting an earlier one moves the index
      // down with its item, so current 4 becomes 3 after item 2 goes.
      if (st->current == index) st->current = -1;
      else if (st->current > index) --st->current;
      // Holds the caret within the shorter list, at 0 when it is empty.
      st->caret = std::min(st->caret, std::max(0, items.count() - 1));
      invalidate(wnd);
      return items.count();
    case LB_RESETCONTENT:
      items.clear();
      st->current = -1;
      st->caret = st->top = 0;
      invalidate(wnd);
      return 0;
    case LB_GETCURSEL:
      return multiple(wnd) ? st->caret : st->current;
    case LB_SETCURSEL:
      if (multiple(wnd)) return LB_ERR;
      // An index out of range, such as -1, clears the selection, and the answer is then LB_ERR
      // although the message took effect.
      st->current = items.valid(index) ? index : -1;
      if (st->current >= 0) {
        st->caret = index;
        show_item(wnd, *st, index);
      }
      invalidate(wnd);
      return st->current >= 0 ? index : LB_ERR;
    case LB_SELECTSTRING: {
      int found = items.find(index, text ? text : "", false);
      if (found < 0 || multiple(wnd)) return LB_ERR;
      send_message(wnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case LB_GETTOPINDEX:
      return st->top;
    case LB_SETTOPINDEX:
      if (!items.valid(index)) return LB_ERR;
      st->top = index;
      invalidate(wnd);
      return LB_OKAY;
    case LB_GETSEL: {
      if (!items.valid(index)) return LB_ERR;
      return multiple(wnd) ? items.at(index).selected : index == st->current;
    }
    case LB_SETSEL: {
      if (!multiple(wnd)) return LB_ERR;
      int at = static_cast<int>(lp);
      // The item is in `lp` and the new flag in `wp`; item -1 stands for the whole list.
      if (at == -1) {
        for (int i = 0; i < items.count(); ++i) items.at(i).selected = wp != 0;
      } else {
        if (!items.valid(at)) return LB_ERR;
        items.at(at).selected = wp != 0;
      }
      invalidate(wnd);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT: {
      if (!multiple(wnd)) return LB_ERR;
      int n = 0;
      for (int i = 0; i < items.count(); ++i) n += items.at(i).selected;
      return n;
    }
    case LB_GETSELITEMS: {
      if (!multiple(wnd)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lp);
      int n = 0;
      // `index` is the caller's `wp`, here the room in the output array, so no more than that many
      // indexes are written.
      for (int i = 0; i < items.count() && n < index; ++i)
        if (items.at(i).selected) out[n++] = i;
      return n;
    }
    case LB_SETCARETINDEX:
      if (!items.valid(index)) return LB_ERR;
      st->caret = index;
      show_item(wnd, *st, index);
      return LB_OKAY;
    case LB_GETCARETINDEX:
      return st->caret;
    case LB_SETITEMHEIGHT:
      // At least one pixel, since the height is used as a divisor.
      st->item_height = std::max(1, static_cast<int>(LOWORD(static_cast<uintptr_t>(lp))));
      return LB_OKAY;
    case LB_GETITEMHEIGHT:
      return st->item_height;
    case LB_SETTABSTOPS:
      return set_tab_stops(wnd, *st, static_cast<int>(wp), reinterpret_cast<const int*>(lp));
    case WMX_NEXT_TAB_STOP:
      return next_tab_stop(wnd, *st, static_cast<int>(wp));
    case LB_GETITEMRECT: {
      if (!items.valid(index)) return LB_ERR;
      RECT client;
      get_client_rect(wnd, &client);
      // Relative to the top item, so rows scrolled off above get a negative y.
      LONG y = (index - st->top) * st->item_height;
      *reinterpret_cast<RECT*>(lp) = {0, y, client.right, y + st->item_height};
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      int at = index_at(*st, lp);
      bool outside = !items.valid(at);
      // The high word tells whether the point missed the items; the low word then names the last
      // item, or 0 in an empty list.
      return MAKELONG(static_cast<WORD>(outside ? std::max(0, items.count() - 1) : at), outside ? 1 : 0);
    }
    case WM_KEYDOWN:
      on_key(wnd, *st, wp);
      return 0;
    case WM_CHAR: {
      char c[2] = {static_cast<char>(wp), 0};
      // The search starts after the focused item, so typing the same letter again steps through
      // the items that begin with it and wraps round.
      int found = items.find(focused_index(wnd, *st), c, false);
      if (found >= 0) choose(wnd, *st, found);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      set_focus(wnd);
      int at = index_at(*st, lp);
      if (!items.valid(at)) return 0;
      // Only the first press toggles. The second press of a double click goes to choose, which
      // leaves the item selected instead of switching it back.
      if ((style_of(wnd) & LBS_MULTIPLESEL) && msg == WM_LBUTTONDOWN) {
        items.at(at).selected = !items.at(at).selected;
        st->caret = at;
        invalidate(wnd);
        if (notifies(wnd)) notify_parent(wnd, LBN_SELCHANGE);
      } else {
        choose(wnd, *st, at);
      }
      if (msg == WM_LBUTTONDBLCLK && notifies(wnd)) notify_parent(wnd, LBN_DBLCLK);
      return 0;
    }
    case WMX_CHOOSE_ITEM: {
      if (!items.valid(index)) return FALSE;
      show_item(wnd, *st, index);
      // Scrolling first puts the row in view; the point is then one pixel inside it. Index 8 with
      // top 3 and height 16 gives y = 81, which index_at turns back into 3 + 5 = 8.
      LPARAM where = MAKELPARAM(1, static_cast<WORD>((index - st->top) * st->item_height + 1));
      send_message(wnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
      send_message(wnd, WM_LBUTTONUP, 0, where);
      if (lp) {
        // The double click follows a full press and release, the order in which a real mouse
        // delivers it.
        send_message(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        send_message(wnd, WM_LBUTTONUP, 0, where);
      }
      return TRUE;
    }
    case WM_SETFOCUS:
      if (notifies(wnd)) notify_parent(wnd, LBN_SETFOCUS);
      invalidate(wnd);
      return 0;
    case WM_KILLFOCUS:
      if (notifies(wnd)) notify_parent(wnd, LBN_KILLFOCUS);
      invalidate(wnd);
      return 0;
    default:
      return def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace platform::win::detail
