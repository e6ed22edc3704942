// Message pumping for long operations and modeless waits on the one
// user-interface thread: every wait keeps the thread's windows working by
// dispatching their messages, and sleeps on the queue while it is empty.
//
// A quit message met by any of these pumps ends the pump (or the wait) and
// is posted again, so the application's own loop still ends.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Empties the queue once. With an owner, a WM_COMMAND whose whole first
// parameter is 64 (the interrupt command) is taken without dispatching it:
// the owner is enabled and the result is TRUE, later messages stay queued.
// Without an owner that command is dispatched like any other. FALSE when
// the queue ran empty.
YORB_EXPORT BOOL MessageQueue(HWND owner);

// Pumps while bit 0 of *flag is set (tested before the first pass).
YORB_EXPORT void Waiting1(BYTE* flag);
// Pumps until a WM_USER (0x400) message is taken, which is not dispatched.
YORB_EXPORT void Waiting2(void);
// Pumps while *word is not 0 (tested before the first pass).
YORB_EXPORT void Waiting3(WORD* word);
// As Waiting3, but each message is first offered to `wnd`'s pre-translation
// hook: it is sent to `wnd` as WM_FORWARDMSG (0x37F) with lParam pointing
// at the message; a nonzero answer means the window handled it, and it is
// not dispatched again.
YORB_EXPORT void Waiting4(HWND wnd, WORD* word);

// Waits `ms` milliseconds on a timer of `owner`, pumping meanwhile. The
// wait's state is the owner's window property "IOCSTimer" (the timer id
// while it runs, 2 once it has fired). No timer left: "Too many Timer" is
// copied into `msg_buf` (15 bytes) and shown with OkMessageBox. The
// property gone (window destroyed): a "GetProp Fault" box, and the wait ends.
YORB_EXPORT void Timer(HWND owner, const char* caption, char* msg_buf, WORD ms);
