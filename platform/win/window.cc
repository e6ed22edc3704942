// The process-wide window table: creation, destruction, relations, text,
// window words, procedures, per-window data and the need to paint.
#include "platform/win/window.h"

#include <algorithm>

#include "platform/proc/last_error.h"
#include "platform/win/desktop.h"
#include "platform/win/desktop_table.h"
#include "platform/win/focus.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/text_util.h"
#include "platform/win/window_class.h"
#include "platform/win/window_table.h"

namespace platform::win {
namespace detail {

// Holds the process's windows in one table and implements the calls that create, relate, change
// and destroy them. The table maps handles to shared Window records and lists the top-level
// windows, new ones at the front; a child is listed in its parent's record instead. Functions hold
// the table lock while they read or write records but release it before sending a window message,
// since a window procedure can call back into this code. Several queries that miss the table go on
// to foreign_window(), which covers windows of other programs.
WindowTable& table() {
  static WindowTable t;
  return t;
}

// Returns a shared pointer, so a record outlives its removal from the table while a caller still
// uses it. It takes the table lock itself and is also called with that lock held, so the lock must
// let the same thread take it again. A miss sets the last error.
std::shared_ptr<Window> lookup(HWND wnd) {
  auto lock = lock_table();
  auto& w = table().windows;
  auto it = w.find(wnd);
  if (it != w.end()) return it->second;
  set_last_error(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

void clear_table() {
  auto lock = lock_table();
  table().windows.clear();
  table().top_levels.clear();
}

}  // namespace detail

using detail::lock_table;
using detail::lookup;
using detail::table;

namespace {

// Handles are even numbers above the desktop's, unique among the programs
// of the session (desktop_table.h); they are never reused in a process.
HWND next_handle() { return detail::allocate_window_handle(); }

// Reads the table without locking, so the caller must hold the lock. A window being destroyed is
// refused, as it could otherwise gain a child after its list of children was copied for
// destruction.
bool usable_relative(HWND h) {
  auto it = table().windows.find(h);
  return it != table().windows.end() && !it->second->destroying;
}

// Under the table lock.
HWND top_level_of(HWND h) {
  auto& ws = table().windows;
  for (;;) {
    auto it = ws.find(h);
    if (it == ws.end()) return 0;
    if (!it->second->parent) return h;
    h = it->second->parent;
  }
}

// Takes the handle out of the list that holds it, then erases the record. The caller must hold its
// own shared pointer to w, as the erase may drop the last other reference.
void unlink(const detail::Window& w) {
  auto& t = table();
  auto drop = [&](std::vector<HWND>& v) { v.erase(std::remove(v.begin(), v.end(), w.handle), v.end()); };
  if (w.parent) {
    if (auto it = t.windows.find(w.parent); it != t.windows.end()) drop(it->second->children);
  } else {
    drop(t.top_levels);
  }
  t.windows.erase(w.handle);
}

// The owner of a top-level window; with `or_parent`, the parent of a child.
HWND get_owner_or_parent(HWND wnd, bool or_parent) {
  {
    auto lock = lock_table();
    if (auto w = lookup(wnd)) return or_parent && w->parent ? w->parent : w->owner;
  }
  auto other = detail::foreign_window(wnd);
  return other ? other->owner : 0;
}

}  // namespace

HWND create_window(const WindowDesc& desc) {
  WindowClass cls;
  bool has_class = find_class(desc.class_name, &cls);
  auto w = std::make_shared<detail::Window>();
  DWORD requested = desc.style;
  {
    auto lock = lock_table();
    auto& t = table();
    if (desc.parent && !usable_relative(desc.parent)) {
      set_last_error(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    HWND owner = 0;
    if (!desc.parent && desc.owner) {
      if (!usable_relative(desc.owner)) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      // A control can't be an owner: naming a button inside a dialog makes the dialog the owner.
      owner = top_level_of(desc.owner);
    }
    w->handle = next_handle();
    w->thread = detail::this_thread_ptr();
    w->class_name = desc.class_name;
    w->class_style = has_class ? cls.style : 0;
    w->text = desc.text;
    // WS_VISIBLE is held back until WM_CREATE has succeeded, when show_window() is called for it;
    // WS_CHILD is added whenever there is a parent.
    w->style = (requested & ~WS_VISIBLE) | (desc.parent ? WS_CHILD : 0);
    w->ex_style = desc.ex_style;
    w->parent = desc.parent;
    w->owner = owner;
    w->id = desc.id;
    w->rect = {desc.x, desc.y, desc.x + desc.cx, desc.y + desc.cy};
    // A procedure in the description goes before the class's; with neither, w->proc stays null.
    const WindowProc& proc = desc.proc ? desc.proc : cls.proc;
    if (proc) w->proc = std::make_shared<const WindowProc>(proc);
    t.windows[w->handle] = w;
    if (desc.parent)
      t.windows[desc.parent]->children.push_back(w->handle);
    else
      t.top_levels.insert(t.top_levels.begin(), w->handle);
  }
  HWND h = w->handle;
  // Other programs find it from now on, as they do on the platform.
  if (!desc.parent) detail::publish_window(h, detail::ZMove::Front);
  // info lives on this stack frame and points into the strings of desc, so a WM_CREATE handler has
  // to copy what it wants to keep.
  CreateInfo info{desc.create_params, desc.parent, w->owner, desc.id, desc.x, desc.y, desc.cx, desc.cy,
                  w->style, desc.ex_style, desc.text.c_str(), desc.class_name.c_str()};
  if (send_message(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&info)) == -1) {
    destroy_window(h);
    return 0;
  }
  // The WM_CREATE handler may have destroyed the window itself; the caller then gets 0 and not a
  // dead handle.
  if (!is_window(h)) return 0;
  if (requested & WS_VISIBLE) show_window(h, SW_SHOW);
  return h;
}

// Tears down in a fixed order: owned windows, WM_DESTROY to this window, its children,
// WM_NCDESTROY, and last the removal from the table. Handlers of both messages can therefore still
// look the window up, and during WM_DESTROY its children exist too. A call from a thread other
// than the window's own is refused.
bool destroy_window(HWND wnd) {
  auto w = lookup(wnd);
  if (!w) return false;
  std::vector<HWND> owned;
  {
    auto lock = lock_table();
    if (w->destroying || w->thread != detail::this_thread_ptr()) {
      set_last_error(ERROR_ACCESS_DENIED);
      return false;
    }
    // Set before any message goes out, so a handler that calls destroy_window() on the same window
    // is refused instead of recursing.
    w->destroying = true;
    for (HWND h : table().top_levels)
      if (table().windows[h]->owner == wnd) owned.push_back(h);
  }
  detail::withdraw_entry(wnd);
  detail::focus_leaves(wnd);
  for (HWND h : owned) destroy_window(h);
  send_message(wnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    auto lock = lock_table();
    // A copy, because destroying a child removes it from w->children while the loop below runs.
    children = w->children;
  }
  for (HWND c : children) destroy_window(c);
  send_message(wnd, WM_NCDESTROY, 0, 0);
  detail::forget_window_messages(wnd);
  auto lock = lock_table();
  unlink(*w);
  return true;
}

bool is_window(HWND wnd) {
  return wnd == detail::kDesktopWindow || lookup(wnd) != nullptr || detail::foreign_window(wnd);
}

bool is_child(HWND parent, HWND wnd) {
  if (!parent) return false;
  auto lock = lock_table();
  auto& ws = table().windows;
  // Climbs from wnd, so a descendant at any depth counts. A window isn't its own child, and
  // ownership doesn't count as parenthood.
  for (;;) {
    auto it = ws.find(wnd);
    if (it == ws.end() || !it->second->parent) return false;
    if (it->second->parent == parent) return true;
    wnd = it->second->parent;
  }
}

HWND get_parent(HWND wnd) { return get_owner_or_parent(wnd, true); }

HWND get_owner(HWND wnd) { return get_owner_or_parent(wnd, false); }

HWND get_top_level(HWND wnd) {
  {
    auto lock = lock_table();
    if (HWND top = top_level_of(wnd)) return top;
  }
  // Only top-level windows of other programs are known here.
  return detail::foreign_window(wnd) ? wnd : 0;
}

HWND get_window(HWND wnd, UINT relation) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  if (!w) return relation == GW_OWNER ? get_owner(wnd) : 0;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  // Siblings are the parent's children, or the top-level list for a window without a parent. Next
  // and previous are neighbours in that list, with 0 past either end.
  const std::vector<HWND>* siblings = &table().top_levels;
  if (w->parent) siblings = &table().windows[w->parent]->children;
  auto it = std::find(siblings->begin(), siblings->end(), wnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? 0 : *(it - 1);
    default: return 0;
  }
}

std::vector<HWND> child_windows(HWND parent) {
  auto lock = lock_table();
  auto w = lookup(parent);
  return w ? w->children : std::vector<HWND>{};
}

std::vector<HWND> top_level_windows() {
  auto lock = lock_table();
  return table().top_levels;
}

HWND find_window(const char* class_name, const char* title) {
  // A null or empty class name or title matches anything; otherwise the whole string must match,
  // ignoring ASCII case. Windows being destroyed are passed over, and the first match in the order
  // of desktop_windows() wins.
  for (HWND h : desktop_windows()) {
    std::string cls, text;
    {
      auto lock = lock_table();
      if (auto w = lookup(h)) {
        if (w->destroying) continue;
        cls = w->class_name;
        text = w->text;
      } else if (auto other = detail::foreign_window(h)) {
        // A title the table could not hold whole matches no whole title.
        if (other->title_cut && title && *title) continue;
        cls = other->class_name;
        text = other->title;
      } else {
        continue;
      }
    }
    if (class_name && *class_name && !detail::iequals(cls, class_name)) continue;
    if (title && *title && !detail::iequals(text, title)) continue;
    return h;
  }
  return 0;
}

HWND get_dlg_item(HWND parent, int id) {
  auto lock = lock_table();
  auto w = lookup(parent);
  if (!w) return 0;
  // Looks at direct children only, so a deeper control isn't found; of duplicate ids the first in
  // the list wins.
  for (HWND c : w->children)
    if (table().windows[c]->id == id) return c;
  return 0;
}

int get_dlg_ctrl_id(HWND wnd) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  return w ? w->id : 0;
}

std::string get_window_text(HWND wnd) {
  {
    auto lock = lock_table();
    if (auto w = lookup(wnd)) return w->text;
  }
  auto other = detail::foreign_window(wnd);
  return other ? other->title : std::string();
}

bool set_window_text(HWND wnd, const std::string& text) {
  if (!lookup(wnd)) return false;
  // Nothing is stored here: the text changes when the handling of WM_SETTEXT stores it, and the
  // result true just means that the window was found.
  send_message(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

std::string get_class_name(HWND wnd) {
  {
    auto lock = lock_table();
    if (auto w = lookup(wnd)) return w->class_name;
  }
  auto other = detail::foreign_window(wnd);
  return other ? other->class_name : std::string();
}

LONG_PTR get_window_long(HWND wnd, int index) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  if (!w) {
    auto other = detail::foreign_window(wnd);
    if (!other) return 0;
    if (index == GWL_STYLE) return static_cast<LONG_PTR>(other->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG_PTR>(other->ex_style);
    // Of another program's window only the two style words can be read here.
    set_last_error(ERROR_INVALID_INDEX);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWL_ID: return w->id;
    case GWLP_USERDATA: return w->user_data;
    default: set_last_error(ERROR_INVALID_INDEX); return 0;
  }
}

LONG_PTR set_window_long(HWND wnd, int index, LONG_PTR value) {
  LONG_PTR old;
  {
    auto lock = lock_table();
    auto w = lookup(wnd);
    if (!w) return 0;
    old = get_window_long(wnd, index);
    switch (index) {
      case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
      case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
      case GWL_ID: w->id = static_cast<int>(value); break;
      case GWLP_USERDATA: w->user_data = value; break;
      default: set_last_error(ERROR_INVALID_INDEX); return 0;
    }
  }
  // Other programs can read the styles, so a change to them is published, after the table lock is
  // released; the id and user data need no publishing.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) detail::publish_window(wnd);
  return old;
}

WindowProc set_window_proc(HWND wnd, WindowProc proc) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  if (!w) return {};
  WindowProc old = w->proc ? *w->proc : WindowProc{};
  // A new object replaces the pointer and the old function isn't changed in place, so code still
  // holding the earlier shared_ptr can finish with it.
  w->proc = proc ? std::make_shared<const WindowProc>(std::move(proc)) : nullptr;
  return old;
}

WindowProc get_window_proc(HWND wnd) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  return w && w->proc ? *w->proc : WindowProc{};
}

void set_window_data(HWND wnd, WindowSlot slot, std::shared_ptr<void> data) {
  auto lock = lock_table();
  if (auto w = lookup(wnd)) (slot == WindowSlot::Class ? w->class_data : w->host_data) = std::move(data);
}

std::shared_ptr<void> get_window_data(HWND wnd, WindowSlot slot) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  if (!w) return nullptr;
  return slot == WindowSlot::Class ? w->class_data : w->host_data;
}

void invalidate(HWND wnd) {
  std::shared_ptr<detail::ThreadState> thread;
  {
    auto lock = lock_table();
    auto w = lookup(wnd);
    // Requests collapse: until the flag is cleared further calls do nothing, so three in a row ask
    // for one paint.
    if (!w || w->needs_paint) return;
    w->needs_paint = true;
    thread = w->thread;
  }
  // A thread invalidating its own window is running, not waiting, so only another thread needs the
  // wake.
  if (thread != detail::this_thread_ptr()) thread->wake();
}

bool update_window(HWND wnd) {
  {
    auto lock = lock_table();
    auto w = lookup(wnd);
    if (!w) return false;
    if (!w->needs_paint) return true;
    // Cleared before WM_PAINT goes out, so an invalidate() made while painting sets it again and
    // isn't lost.
    w->needs_paint = false;
    ++w->paints;
  }
  send_message(wnd, WM_PAINT, 0, 0);
  return true;
}

void validate(HWND wnd) {
  auto lock = lock_table();
  if (auto w = lookup(wnd)) w->needs_paint = false;
}

bool needs_paint(HWND wnd) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  return w && w->needs_paint;
}

int paint_count(HWND wnd) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  return w ? w->paints : 0;
}

}  // namespace platform::win

namespace platform::win::detail {

// Stores the text first, then publishes the window and asks for a repaint outside the lock, so
// both work from the new text.
void store_window_text(HWND wnd, const std::string& text) {
  {
    auto lock = lock_table();
    auto w = lookup(wnd);
    if (!w) return;
    w->text = text;
  }
  publish_window(wnd);
  invalidate(wnd);
}

}  // namespace platform::win::detail
