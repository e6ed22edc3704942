/*
 * Checks the clipboard within one process and between forked processes that share it through a
 * section in shared memory. Text can be set and read only while the clipboard is open, and text
 * put there by one process can be read by another. Handles stay with the process that put them,
 * which gets them back through a release callback when they are replaced or emptied. Opening can
 * be made to fail on purpose, to test how callers cope.
 */
#include "platform/win/clipboard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "platform/shm/shared_section.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;

namespace {

class ClipboardTest : public wintest::WinTest {};

TEST_F(ClipboardTest, TextRoundTripNeedsTheClipboardOpen) {
  HWND w = pw::create_window({});
  EXPECT_FALSE(pw::set_clipboard_text("closed"));
  ASSERT_TRUE(pw::open_clipboard(w));
  EXPECT_TRUE(pw::empty_clipboard());
  // With two-byte kanji the 9 bytes are 4 of text, the NUL and 4 of "tail". The text read back
  // below ends before the NUL.
  EXPECT_TRUE(pw::set_clipboard_text(std::string("品番\0tail", 9)));
  EXPECT_TRUE(pw::close_clipboard());
  EXPECT_EQ(pw::get_clipboard_owner(), w);
  EXPECT_TRUE(pw::is_clipboard_format_available(pw::CF_TEXT));
  EXPECT_FALSE(pw::get_clipboard_text().has_value());  // closed
  ASSERT_TRUE(pw::open_clipboard(0));
  EXPECT_EQ(pw::get_clipboard_text().value(), "品番");
  EXPECT_EQ(pw::get_clipboard_handle(pw::CF_BITMAP), 0u);
  EXPECT_TRUE(pw::close_clipboard());
  // A second close fails because the clipboard is no longer open.
  EXPECT_FALSE(pw::close_clipboard());
}

TEST_F(ClipboardTest, InjectedFailuresAndAnotherOpener) {
  HWND w = pw::create_window({});
  // A positive count makes that many opens fail; the third one below succeeds.
  pw::fail_clipboard_open(2);
  EXPECT_FALSE(pw::open_clipboard(w));
  EXPECT_FALSE(pw::open_clipboard(w));
  EXPECT_TRUE(pw::open_clipboard(w));
  bool other_opened = true;
  // It starts as true so that only a refused open can make it false, and the join makes the value
  // ready to read.
  std::thread([&] { other_opened = pw::open_clipboard(0); }).join();
  EXPECT_FALSE(other_opened);
  pw::close_clipboard();
  // A negative count makes opens fail until reset_clipboard.
  pw::fail_clipboard_open(-1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pw::open_clipboard(w));
  pw::reset_clipboard();
  EXPECT_TRUE(pw::open_clipboard(w));
  pw::close_clipboard();
}

TEST_F(ClipboardTest, BitmapHandlesAreReleasedWhenReplacedOrEmptied) {
  std::vector<HANDLE32> released;
  pw::set_clipboard_release([&](UINT format, HANDLE32 h) {
    EXPECT_EQ(format, pw::CF_BITMAP);
    released.push_back(h);
  });
  ASSERT_TRUE(pw::open_clipboard(0));
  pw::set_clipboard_handle(pw::CF_BITMAP, 0x5001);
  // Putting a second handle in the same format releases the first, 0x5001; emptying then releases
  // 0x5002, which gives the order expected below.
  pw::set_clipboard_handle(pw::CF_BITMAP, 0x5002);
  EXPECT_EQ(pw::get_clipboard_handle(pw::CF_BITMAP), 0x5002u);
  pw::empty_clipboard();
  pw::close_clipboard();
  EXPECT_EQ(released, (std::vector<HANDLE32>{0x5001, 0x5002}));
  // The callback refers to the local vector, so it must be removed before the test returns.
  pw::set_clipboard_release(nullptr);
}

// Runs `body` in another process of the session (a forked child); its
// exit code: 0 when body returned true.
int in_another_program(const std::function<bool()>& body) {
  // The child gets a copy of this process's memory, so what the body changes in plain variables is
  // not seen here; only the exit code comes back. A child ended by a signal gives -1.
  pid_t child = fork();
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ClipboardTest, TheProgramsOfTheSessionShareIt) {
  HWND w = pw::create_window({});
  // Another program copies; this one pastes.
  ASSERT_EQ(in_another_program([] {
              return pw::open_clipboard(0) && pw::empty_clipboard() && pw::set_clipboard_text("品番 04465-47060") &&
                     pw::close_clipboard();
            }),
            0);
  EXPECT_TRUE(pw::is_clipboard_format_available(pw::CF_TEXT));
  ASSERT_TRUE(pw::open_clipboard(w));
  EXPECT_EQ(pw::get_clipboard_text().value_or(""), "品番 04465-47060");
  // While this one has it open, another cannot open it.
  EXPECT_EQ(in_another_program([] { return !pw::open_clipboard(0); }), 0);
  ASSERT_TRUE(pw::empty_clipboard());
  ASSERT_TRUE(pw::set_clipboard_text("AN-747WK"));
  ASSERT_TRUE(pw::close_clipboard());
  EXPECT_EQ(in_another_program([] {
              bool ok = pw::open_clipboard(0) && pw::get_clipboard_text().value_or("") == "AN-747WK";
              // The close comes first in the expression so that it also runs when the text did not
              // match.
              return pw::close_clipboard() && ok;
            }),
            0);
  EXPECT_EQ(pw::get_clipboard_owner(), w);
}

TEST_F(ClipboardTest, AProgramThatEndsWithItOpenLeavesItClosed) {
  // The child exits without closing, so the open below works only if the clipboard does not stay
  // held by a process that is gone.
  ASSERT_EQ(in_another_program([] { return pw::open_clipboard(0); }), 0);
  EXPECT_TRUE(pw::open_clipboard(0));
  EXPECT_TRUE(pw::close_clipboard());
}

TEST_F(ClipboardTest, HandleFormatsStayWithTheProgramThatPutThem) {
  ASSERT_TRUE(pw::open_clipboard(0));
  ASSERT_TRUE(pw::empty_clipboard());
  ASSERT_TRUE(pw::set_clipboard_handle(pw::CF_BITMAP, 0x5001));
  ASSERT_TRUE(pw::close_clipboard());
  EXPECT_TRUE(pw::is_clipboard_format_available(pw::CF_BITMAP));
  EXPECT_EQ(in_another_program([] { return !pw::is_clipboard_format_available(pw::CF_BITMAP); }), 0);
  // Emptied by another program: this one's handle is released.
  std::vector<HANDLE32> released;
  pw::set_clipboard_release([&](UINT, HANDLE32 h) { released.push_back(h); });
  // The child's callback would add to the child's own copy of the vector, so the handle expected
  // below can only come from the callback in this process.
  ASSERT_EQ(in_another_program([] { return pw::open_clipboard(0) && pw::empty_clipboard() && pw::close_clipboard(); }),
            0);
  EXPECT_FALSE(pw::is_clipboard_format_available(pw::CF_BITMAP));
  EXPECT_EQ(released, (std::vector<HANDLE32>{0x5001}));
  pw::set_clipboard_release(nullptr);
}

TEST_F(ClipboardTest, OnlyItsOwnerMayOpenIt) {
  pw::is_clipboard_format_available(pw::CF_TEXT);  // maps the section
  struct stat st {};
  // The path from section_path begins with a slash, as shm_open names do, and Linux shows such
  // objects under /dev/shm.
  ASSERT_EQ(stat(("/dev/shm" + platform::shm::section_path("win-clipboard-v1")).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
}

}  // namespace
