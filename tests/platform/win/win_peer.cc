// Another program of the session for the cross-process window tests: makes
// one top-level window of class "Peer" with the given title, says
// "ready <handle>" on its standard output and then, by mode:
//   pump   - runs a message loop, answering the peer messages below;
//   hidden - the same with the window hidden;
//   deaf   - takes no message at all (a program that hangs).
// Usage: win_peer <mode> <title> <caller window handle>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/desktop.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/win/peer_messages.h"

namespace pw = platform::win;

namespace {

HWND g_caller = 0;

LRESULT peer_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case peer::kEcho:
      // Back to the window named in lParam, with this window as lParam.
      pw::post_message(static_cast<HWND>(lp), peer::kEchoed, wp, static_cast<LPARAM>(wnd));
      return 0;
    case peer::kAsk:
      return static_cast<LRESULT>(wp) * 2 + lp;
    case peer::kAskBack:
      // A send back into the caller while it waits for this one.
      return pw::send_message(static_cast<HWND>(lp), peer::kAsked, wp, 0) + 1;
    case peer::kIsWindow:
      return pw::is_window(static_cast<HWND>(lp));
    case peer::kQuit:
      pw::destroy_window(wnd);
      return 0;
    case pw::WM_ACTIVATE:
      if (LOWORD(wp) != pw::WA_INACTIVE && g_caller)
        pw::post_message(g_caller, peer::kActivated, 0, static_cast<LPARAM>(wnd));
      return pw::def_window_proc(wnd, msg, wp, lp);
    case pw::WM_DESTROY:
      pw::post_quit_message(0);
      return 0;
    default:
      return pw::def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: win_peer pump|hidden|deaf <title> <caller window>\n");
    return 2;
  }
  const std::string mode = argv[1];
  g_caller = static_cast<HWND>(std::strtoul(argv[3], nullptr, 10));
  HWND wnd = pw::create_window({.class_name = "Peer",
                                .text = argv[2],
                                .style = mode == "hidden" ? 0u : pw::WS_VISIBLE,
                                .proc = peer_proc,
                                .cx = 200,
                                .cy = 100});
  if (!wnd) return 1;
  std::printf("ready %u\n", wnd);
  std::fflush(stdout);
  if (mode == "deaf") {
    for (;;) pause();
  }
  pw::MSG m;
  while (pw::get_message(&m)) {
    pw::translate_message(m);
    pw::dispatch_message(m);
  }
  return 0;
}
