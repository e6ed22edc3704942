// The messages win_peer (another program in the cross-process tests)
// answers and sends back.
#pragma once
#include "platform/win/messages.h"

namespace peer {

using platform::win::WM_USER;
inline constexpr UINT kEcho = WM_USER + 101;      // posts kEchoed(wParam, own window) to window lParam
inline constexpr UINT kAsk = WM_USER + 102;       // answers wParam * 2 + lParam
inline constexpr UINT kAskBack = WM_USER + 103;   // sends kAsked(wParam) to window lParam, answers its answer + 1
inline constexpr UINT kQuit = WM_USER + 104;      // destroys its window and ends
inline constexpr UINT kIsWindow = WM_USER + 105;  // answers whether lParam is a window it can see
inline constexpr UINT kEchoed = WM_USER + 111;
inline constexpr UINT kAsked = WM_USER + 112;
inline constexpr UINT kActivated = WM_USER + 113;  // posted to the caller when its window is activated

}  // namespace peer
