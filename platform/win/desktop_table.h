// Internal: the table of top-level windows that every process of the user's
// session shares (a named shared section, owner only), and the blocks of
// window handles that keep a handle unique across those processes, so that
// a handle from another program can be recognised.
//
// Entries of a process that has ended (or whose id another program now
// has) are ignored and reaped. Lock order: the window table's mutex, then
// this table's; nothing here takes the window table's mutex except
// publish_window and foreign_window, which take it first.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform::win::detail {

// What other processes know of a top-level window.
struct DesktopEntry {
  HWND handle = 0;
  pid_t pid = 0;
  uint64_t started = 0;  // the owner's start time: its id alone may be reused
  uint32_t nonce = 0;    // names the owner's message socket (process_link.h)
  HWND owner = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  int64_t z = 0;  // larger is nearer the front
  std::string class_name;
  std::string title;
  bool title_cut = false;  // longer than the table keeps; `title` is its start
};

// Where a published window goes in the z-order of the desktop.
enum class ZMove {
  Keep,   // where it was (a new entry goes to the front)
  Front,  // before every window
  Back,   // behind every window
  Below,  // just behind `after` (ties are put in order by the owning process)
};

// A fresh window handle: the first use takes a block of handles for this
// process from the shared table. Without the table (it cannot be mapped)
// handles are counted in this process alone.
HWND allocate_window_handle();
// True when the handle came from this process's own blocks.
bool own_handle(HWND handle);

// Writes the entry of one of this process's top-level windows (pid, start
// and socket are filled in here). False when the table is missing or full.
bool publish_entry(DesktopEntry entry, ZMove move = ZMove::Keep, HWND after = 0);
void withdraw_entry(HWND handle);
// Removes every entry of this process (the test reset).
void withdraw_own_entries();

// The live entries, frontmost first.
std::vector<DesktopEntry> desktop_entries();
// The live entry of a window of another process.
std::optional<DesktopEntry> foreign_entry(HWND handle);

// This process as the table names it (again after a fork).
pid_t own_pid();

// Between the window table and this one (desktop.cc).
// Brings the entry of a window of this process up to date: published while
// it is a top-level window that is not being destroyed, else withdrawn.
void publish_window(HWND wnd, ZMove move = ZMove::Keep, HWND after = 0);
// The entry of `wnd` when it is no window of this process but a live one
// of another.
std::optional<DesktopEntry> foreign_window(HWND wnd);

}  // namespace platform::win::detail
