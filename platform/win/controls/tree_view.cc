// The tree-view control's items and messages. Items are numbered from 1 in
// the order they were made; a number is never given out twice, so a
// deleted item's number stays invalid.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/controls/tree_view.h"
#include "platform/win/focus.h"
#include "platform/win/keys.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win::detail {
namespace {

// Keeps the tree as a map from item number to node, linked both ways: a node names its parent and
// lists its children in display order, while a separate list holds the top level. The window
// procedure fetches the state of its window and passes work to helpers that find items by number,
// so a stale number is refused rather than followed. Selecting and expanding notify the parent
// window and wait for its answer; its handler may send messages back and change the tree before
// that call returns.
struct Node {
  HTREEITEM parent = 0;
  std::vector<HTREEITEM> children;
  std::string text;
  int image = 0, selected_image = 0;
  LPARAM data = 0;
  bool expanded = false;
};

// Zero serves as "none": a parent of 0 means the top level and a selection of 0 means nothing is
// selected. This works because numbering starts at 1.
struct TreeState {
  std::map<HTREEITEM, Node> nodes;
  std::vector<HTREEITEM> roots;
  HTREEITEM selected = 0;
  HTREEITEM next = 1;
  LPARAM image_list = 0;
};

// The parent must be 0 or an existing item, since indexing the map with an unknown number would
// add an empty node for it.
std::vector<HTREEITEM>& siblings(TreeState& st, HTREEITEM parent) {
  return parent ? st.nodes[parent].children : st.roots;
}

Node* node(TreeState& st, HTREEITEM item) {
  auto it = st.nodes.find(item);
  return it == st.nodes.end() ? nullptr : &it->second;
}

// The mask picks which fields are answered, but the handle and the has-children flag are written
// whatever it says.
void fill_item(const Node& n, HTREEITEM id, TVITEM* item) {
  item->hItem = id;
  if (item->mask & TVIF_TEXT && item->pszText && item->cchTextMax > 0) {
    // One place is kept for the terminator: with cchTextMax 4, "hello" is copied as "hel" and a
    // zero.
    size_t len = std::min(n.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::copy_n(n.text.data(), len, item->pszText);
    item->pszText[len] = '\0';
  }
  if (item->mask & TVIF_IMAGE) item->iImage = n.image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n.selected_image;
  if (item->mask & TVIF_PARAM) item->lParam = n.data;
  if (item->mask & TVIF_STATE) item->state = n.expanded ? TVIS_EXPANDED : 0;
  item->cChildren = n.children.empty() ? 0 : 1;
}

void set_item(Node& n, const TVITEM& item) {
  if (item.mask & TVIF_TEXT) n.text = item.pszText ? item.pszText : "";
  if (item.mask & TVIF_IMAGE) n.image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) n.selected_image = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) n.data = item.lParam;
}

// Returns the parent window's answer, or 0 when there is no parent, which expand takes as consent.
// The text is left out of the mask, so the receiver has to ask for it with TVM_GETITEM. An item
// number of 0 finds no node and leaves its half of the record at the defaults.
LRESULT notify(HWND wnd, TreeState& st, int code, UINT action, HTREEITEM old_item, HTREEITEM new_item) {
  NMTREEVIEW nm;
  nm.hdr = {wnd, static_cast<UINT_PTR>(get_dlg_ctrl_id(wnd)), code};
  nm.action = action;
  nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  if (Node* n = node(st, old_item)) fill_item(*n, old_item, &nm.itemOld);
  if (Node* n = node(st, new_item)) fill_item(*n, new_item, &nm.itemNew);
  HWND parent = get_parent(wnd);
  return parent ? send_message(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

void erase(TreeState& st, HTREEITEM item) {
  Node* n = node(st, item);
  if (!n) return;
  // Children go first, while their parent's list still exists. The loop runs over a copy because
  // each call removes its item from the very list being walked.
  for (HTREEITEM c : std::vector<HTREEITEM>(n->children)) erase(st, c);
  auto& sibs = siblings(st, n->parent);
  sibs.erase(std::remove(sibs.begin(), sibs.end(), item), sibs.end());
  if (st.selected == item) st.selected = 0;
  st.nodes.erase(item);
}

HTREEITEM insert(TreeState& st, const TVINSERTSTRUCT& ins) {
  HTREEITEM parent = ins.hParent == TVI_ROOT ? 0 : ins.hParent;
  if (parent && !node(st, parent)) return 0;
  HTREEITEM id = st.next++;
  Node n;
  n.parent = parent;
  set_item(n, ins.item);
  // The node is stored under its number before the number enters a sibling list, so listed numbers
  // have a node behind them.
  st.nodes[id] = std::move(n);
  auto& sibs = siblings(st, parent);
  if (ins.hInsertAfter == TVI_FIRST) {
    sibs.insert(sibs.begin(), id);
  } else {
    // TVI_LAST is not a sibling's number, so the search fails and the item goes to the end. The
    // same happens when the named sibling is not under this parent.
    auto at = std::find(sibs.begin(), sibs.end(), ins.hInsertAfter);
    sibs.insert(at == sibs.end() ? sibs.end() : at + 1, id);
  }
  return id;
}

bool expand(HWND wnd, TreeState& st, UINT action, HTREEITEM item) {
  Node* n = node(st, item);
  if (!n || n->children.empty()) return false;
  // Toggling an expanded item gives false here, so the parent window is told TVE_COLLAPSE and
  // never sees TVE_TOGGLE.
  bool to = action == TVE_TOGGLE ? !n->expanded : action == TVE_EXPAND;
  if ((action & 3) == 0 || to == n->expanded) return false;
  UINT act = to ? TVE_EXPAND : TVE_COLLAPSE;
  // A nonzero answer vetoes the change before anything is altered.
  if (notify(wnd, st, TVN_ITEMEXPANDING, act, 0, item)) return false;
  // The item is looked up again because the handler may have deleted it, which would leave the old
  // pointer dangling.
  if ((n = node(st, item))) n->expanded = to;
  notify(wnd, st, TVN_ITEMEXPANDED, act, 0, item);
  invalidate(wnd);
  return true;
}

void select(HWND wnd, TreeState& st, HTREEITEM item) {
  if (item && !node(st, item)) return;
  if (st.selected == item) return;
  HTREEITEM old = st.selected;
  // Stored before the notification, so a handler that asks for TVGN_CARET already gets the new
  // item. Item 0 is accepted and clears the selection.
  st.selected = item;
  notify(wnd, st, TVN_SELCHANGED, 0, old, item);
  invalidate(wnd);
}

// The items a person sees, top to bottom.
void visible(TreeState& st, const std::vector<HTREEITEM>& items, std::vector<HTREEITEM>* out) {
  for (HTREEITEM i : items) {
    out->push_back(i);
    Node& n = st.nodes[i];
    if (n.expanded) visible(st, n.children, out);
  }
}

// The root and caret queries are answered before the lookup because they ignore the item passed
// in. A result of 0 means there is no such neighbour.
HTREEITEM next_item(TreeState& st, UINT flag, HTREEITEM item) {
  if (flag == TVGN_ROOT) return st.roots.empty() ? 0 : st.roots.front();
  if (flag == TVGN_CARET) return st.selected;
  Node* n = node(st, item);
  if (!n) return 0;
  if (flag == TVGN_CHILD) return n->children.empty() ? 0 : n->children.front();
  if (flag == TVGN_PARENT) return n->parent;
  auto& sibs = siblings(st, n->parent);
  auto at = std::find(sibs.begin(), sibs.end(), item);
  if (flag == TVGN_NEXT) return at + 1 < sibs.end() ? *(at + 1) : 0;
  if (flag == TVGN_PREVIOUS) return at > sibs.begin() ? *(at - 1) : 0;
  return 0;
}

void on_key(HWND wnd, TreeState& st, UINT vk) {
  std::vector<HTREEITEM> rows;
  visible(st, st.roots, &rows);
  if (rows.empty()) return;
  auto at = std::find(rows.begin(), rows.end(), st.selected);
  // With no selection, or one hidden under a collapsed parent, the index is -1, and both Up and
  // Down then land on row 0. With three rows and the last selected, Down gives min(2, 3) = 2, and
  // select ignores the unchanged item.
  int i = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
  switch (vk) {
    case VK_UP: select(wnd, st, rows[static_cast<size_t>(std::max(0, i - 1))]); break;
    case VK_DOWN: select(wnd, st, rows[static_cast<size_t>(std::min<int>(static_cast<int>(rows.size()) - 1, i + 1))]); break;
    case VK_HOME: select(wnd, st, rows.front()); break;
    case VK_END: select(wnd, st, rows.back()); break;
    case VK_RIGHT: if (st.selected) expand(wnd, st, TVE_EXPAND, st.selected); break;
    case VK_LEFT: if (st.selected) expand(wnd, st, TVE_COLLAPSE, st.selected); break;
    default: break;
  }
}

}  // namespace

LRESULT tree_view_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto st = control_state<TreeState>(wnd, msg);
  if (!st) return def_window_proc(wnd, msg, wp, lp);
  HTREEITEM item = static_cast<HTREEITEM>(lp);
  switch (msg) {
    case WM_CREATE: return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TVM_INSERTITEM: return lp ? static_cast<LRESULT>(insert(*st, *reinterpret_cast<TVINSERTSTRUCT*>(lp))) : 0;
    case TVM_DELETEITEM:
      if (item == 0 || item == TVI_ROOT) {
        // Copied for the same reason as in erase: each deletion shortens the list of roots.
        for (HTREEITEM r : std::vector<HTREEITEM>(st->roots)) erase(*st, r);
      } else {
        if (!node(*st, item)) return FALSE;
        erase(*st, item);
      }
      invalidate(wnd);
      return TRUE;
    case TVM_EXPAND: return expand(wnd, *st, static_cast<UINT>(wp), item);
    case TVM_GETCOUNT: return static_cast<LRESULT>(st->nodes.size());
    // After the swap lp holds the previous image list, which is the answer to this message.
    case TVM_SETIMAGELIST: std::swap(st->image_list, lp); return lp;
    case TVM_GETIMAGELIST: return st->image_list;
    case TVM_GETNEXTITEM: return static_cast<LRESULT>(next_item(*st, static_cast<UINT>(wp), item));
    case TVM_SELECTITEM:
      if (wp != TVGN_CARET) return FALSE;
      select(wnd, *st, item);
      return TRUE;
    case TVM_GETITEM:
    case TVM_SETITEM: {
      auto* tv = reinterpret_cast<TVITEM*>(lp);
      Node* n = tv ? node(*st, tv->hItem) : nullptr;
      if (!n) return FALSE;
      if (msg == TVM_GETITEM) fill_item(*n, tv->hItem, tv); else set_item(*n, *tv);
      return TRUE;
    }
    case WM_KEYDOWN: on_key(wnd, *st, static_cast<UINT>(wp)); return 0;
    case WMX_CHOOSE_ITEM: {
      std::vector<HTREEITEM> rows;
      visible(*st, st->roots, &rows);
      size_t row = static_cast<size_t>(wp);
      if (row >= rows.size()) return FALSE;
      set_focus(wnd);
      // Kept as a number, not a row, because the selection handler may change the tree. If it
      // deletes the item, expand finds nothing and does nothing.
      HTREEITEM chosen = rows[row];
      select(wnd, *st, chosen);
      if (lp) expand(wnd, *st, TVE_TOGGLE, chosen);
      return TRUE;
    }
    case WM_LBUTTONDOWN: set_focus(wnd); return 0;
    default: return def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace platform::win::detail
