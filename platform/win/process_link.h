// Internal: messages between processes. Every process that has published a
// top-level window listens on a socket of its own (an abstract AF_UNIX
// name made of the user id, its process id and a random number kept in
// the desktop table). A request carries values only (handle, message, two
// parameters), never a pointer; it is taken from the socket by whichever
// thread of the process waits or peeks, and handed to the queue of the
// thread that owns the window. Only processes of the same user are
// answered or called (the peer's credentials are checked on both sides).
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/desktop_table.h"
#include "platform/win/types.h"

namespace platform::win::detail {

enum class LinkKind : uint16_t {
  Post = 1,      // queue the message; no answer
  Send = 2,      // run the window procedure, answer its result
  Show = 3,      // show_window(hwnd, wParam), answer whether it was visible
  Activate = 4,  // set_foreground_window(hwnd)
};

// The number in this process's socket name; opens the socket on the first
// call. 0 when no socket could be made (the process can still call others).
uint32_t link_nonce();

// Descriptors a waiting loop adds to its poll; when one is ready it calls
// link_receive().
void link_descriptors(std::vector<int>* out);
// Takes every request waiting on the socket without blocking and hands it
// to the owning thread's queue. Runs no window procedure.
void link_receive();

// Whether a message may go to another process: its parameters must be
// values. Messages of the system whose parameters point at memory (text,
// create and position records, the controls' buffers) may not.
bool crosses_processes(UINT msg, LPARAM lp);

// Hands the message to the queue of the process that owns `target`. False
// when that process cannot be reached or takes no more.
bool link_post(const DesktopEntry& target, UINT msg, WPARAM wp, LPARAM lp);
// Asks the owning process and waits for its answer at most `timeout_ms`
// (real time, whatever clock the window system runs on). While waiting,
// messages sent to the calling thread by other threads and processes are
// run, so two programs sending to each other do not lock up. nullopt on
// time-out, refusal, or when the process is gone.
std::optional<LRESULT> link_call(const DesktopEntry& target, LinkKind kind, UINT msg, WPARAM wp, LPARAM lp,
                                 DWORD timeout_ms);

// Drops half-received requests (the test reset); the socket stays open.
void reset_link();

}  // namespace platform::win::detail
