// A test fixture for talking to win_peer: a visible caller window of this
// process that logs the peer messages it gets (and answers kAsked with ten
// times its wParam), pumping until a condition holds (with a generous
// real-time limit), and the reset.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/win/desktop.h"
#include "platform/win/message_queue.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/win/peer_messages.h"
#include "tests/platform/win/peer_process.h"

namespace peer {

class CallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace pw = platform::win;
    m_wnd = pw::create_window({.class_name = "Caller",
                               .text = "呼び出し元",
                               .style = pw::WS_VISIBLE,
                               .proc = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m >= pw::WM_USER) m_got.push_back({m, wp, lp});
                                 if (m == kAsked) return static_cast<LRESULT>(wp) * 10;
                                 return pw::def_window_proc(h, m, wp, lp);
                               }});
    // Sends to a working peer must not give up because a busy machine runs
    // it late; the tests of the time-out set their own.
    pw::set_default_send_timeout(kPatienceMs);
  }
  void TearDown() override { platform::win::reset_window_system(); }

  // Pumps this thread's messages until `done` holds; false when it does
  // not within `ms`.
  bool pump_until(const std::function<bool()>& done, int ms = kPatienceMs) {
    for (uint64_t until = real_ms() + ms; !done();) {
      uint64_t now = real_ms();
      if (now >= until) return false;
      platform::win::pump_one(static_cast<DWORD>(until - now));
    }
    return true;
  }
  size_t count(UINT msg) const {
    return static_cast<size_t>(std::count_if(m_got.begin(), m_got.end(), [&](auto& g) { return g.msg == msg; }));
  }
  // The wParams of the messages `msg` got, in order.
  std::vector<WPARAM> params_of(UINT msg) const {
    std::vector<WPARAM> out;
    for (auto& g : m_got)
      if (g.msg == msg) out.push_back(g.wp);
    return out;
  }

  struct Got {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  HWND m_wnd = 0;
  std::vector<Got> m_got;
};

}  // namespace peer
