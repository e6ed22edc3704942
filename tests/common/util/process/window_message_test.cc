/*
 * Checks how PostingMsg and SendingMsg find a window by a part of its title, returning 0 if there
 * is one and 1 if not. The fixture's windows share a procedure that logs kHello in m_got, so a
 * test sees which window got it and when. A posted message appears there only after pump_messages,
 * one sent to a window of the same thread before the call returns.
 */
#include "common/util/process/window_message.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace {

constexpr UINT kHello = pw::WM_USER + 20;

class WindowMessageTest : public ::testing::Test {
 protected:
  // The window procedures hold this, so the windows must go before the fixture does.
  void TearDown() override { pw::reset_window_system(); }

  // The defaults make a window that can be found: visible and without owner.
  HWND window(const char* title, DWORD style = pw::WS_VISIBLE, HWND owner = 0) {
    return pw::create_window({.class_name = "Frame",
                              .text = title,
                              .style = style,
                              .owner = owner,
                              .proc = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                if (m == kHello) m_got.push_back({h, wp, lp});
                                return pw::def_window_proc(h, m, wp, lp);
                              }});
  }
  struct Got {
    HWND hwnd;
    WPARAM wp;
    LPARAM lp;
  };
  std::vector<Got> m_got;
};

TEST_F(WindowMessageTest, PostsToTheFirstVisibleUnownedWindowWhoseTitleHoldsTheText) {
  HWND main = window("ソルテWeb互換品番検索32 - R7714070");
  // The next two titles hold the text as well, but one window is hidden and the other has an
  // owner, so only main qualifies.
  window("ソルテWeb互換品番検索32 hidden", 0);
  window("ソルテWeb互換品番検索32 popup", pw::WS_VISIBLE | pw::WS_POPUP, main);
  window("");
  EXPECT_EQ(PostingMsg("互換品番", kHello, 0xFFFF, -5), 0);
  EXPECT_TRUE(m_got.empty());  // posted, not yet taken
  pw::pump_messages();
  ASSERT_EQ(m_got.size(), 1u);
  EXPECT_EQ(m_got[0].hwnd, main);
  EXPECT_EQ(m_got[0].wp, 0xFFFFu);  // widened, not sign-extended
  EXPECT_EQ(m_got[0].lp, -5);
}

TEST_F(WindowMessageTest, NoWindowHoldingTheTextMeansOne) {
  window("R7714070");
  window("ソ");  // 0x83 0x5C: its trail byte is no match for a backslash
  EXPECT_EQ(PostingMsg("R7714071", kHello, 0, 0), 1);
  EXPECT_EQ(PostingMsg("\\", kHello, 0, 0), 1);
  // A plain search finds the empty string in every title, yet here it must find no window.
  EXPECT_EQ(PostingMsg("", kHello, 0, 0), 1);
  EXPECT_EQ(SendingMsg("nobody", kHello, 0, 0), 1);
  pw::pump_messages();
  EXPECT_TRUE(m_got.empty());
}

TEST_F(WindowMessageTest, SendingRunsTheOwnThreadsWindowAtOnce) {
  window("R7714070");
  EXPECT_EQ(SendingMsg("7714", kHello, 3, 4), 0);
  ASSERT_EQ(m_got.size(), 1u);
  EXPECT_EQ(m_got[0].wp, 3u);
}

TEST_F(WindowMessageTest, SendingToAProgramThatNeverAnswersDoesNotHang) {
  std::promise<HWND> created;
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  int got = 0;
  std::thread other([&] {
    HWND h = pw::create_window({.class_name = "Frame",
                                .text = "他のプログラム",
                                .style = pw::WS_VISIBLE,
                                .proc = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                  if (m == kHello) ++got;
                                  return pw::def_window_proc(w, m, wp, lp);
                                }});
    created.set_value(h);
    {
      // Busy: takes no message until told.
      std::unique_lock lock(mutex);
      // The condition is checked under the lock, so a release that comes before the wait is not
      // missed.
      cv.wait(lock, [&] { return release; });
    }
    pw::pump_messages();
    pw::destroy_window(h);
  });
  // Waits until the window exists; a search made earlier would find no title and return 1.
  created.get_future().get();
  // The result is 0 because the window was found, although no answer came.
  EXPECT_EQ(SendingMsg("他のプログラム", kHello, 0, 0), 0);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_one();
  // got is a plain int written by the other thread; it may be read only after the join.
  other.join();
  EXPECT_EQ(got, 1);  // it still gets the message once it looks
}

}  // namespace
