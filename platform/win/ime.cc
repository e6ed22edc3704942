// Input-method state kept in each window's record.
#include "platform/win/ime.h"

#include "platform/win/window_table.h"

namespace platform::win {

namespace {

// Runs `f` on the window's state when it has an input context.
template <class F>
bool with_context(HWND wnd, F f) {
  // The lock is held while `f` runs, so a callback should only copy values to or from the state it
  // is handed.
  auto lock = detail::lock_table();
  auto w = detail::lookup(wnd);
  // An unknown handle and a window without a context give the same false, and `f` is not run for
  // either.
  if (!w || !w->ime.has_context) return false;
  f(w->ime);
  return true;
}

}  // namespace

bool ime_state(HWND wnd, ImeState* out) {
  auto lock = detail::lock_table();
  auto w = detail::lookup(wnd);
  *out = w ? w->ime : ImeState{};
  return w != nullptr;
}

// This does its own lookup because with_context refuses a window whose context was removed, which
// could then never get one back. The open flag and the modes are left as they were, so a context
// attached again finds its earlier settings.
bool ime_associate(HWND wnd, bool has_context) {
  auto lock = detail::lock_table();
  auto w = detail::lookup(wnd);
  if (!w) return false;
  w->ime.has_context = has_context;
  return true;
}

bool ime_set_open(HWND wnd, bool open) {
  return with_context(wnd, [&](ImeState& s) { s.open = open; });
}

// The result of with_context is dropped: an unknown handle or a missing context reads as closed.
bool ime_get_open(HWND wnd) {
  bool open = false;
  with_context(wnd, [&](ImeState& s) { open = s.open; });
  return open;
}

bool ime_set_conversion(HWND wnd, DWORD conversion, DWORD sentence) {
  return with_context(wnd, [&](ImeState& s) {
    s.conversion = conversion;
    s.sentence = sentence;
  });
}

bool ime_get_conversion(HWND wnd, DWORD* conversion, DWORD* sentence) {
  return with_context(wnd, [&](ImeState& s) {
    if (conversion) *conversion = s.conversion;
    if (sentence) *sentence = s.sentence;
  });
}

}  // namespace platform::win
