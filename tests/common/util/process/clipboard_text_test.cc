/*
 * Sends text through the simulated clipboard with SetClipboardText and GetClipboardText, and
 * covers the cut at the block size, a clipboard that cannot be opened and one without text. Each
 * test gets a new owner window, and the window system is reset afterwards.
 */
#include "common/util/process/clipboard_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/clipboard.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/window.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;

namespace {

class ClipboardTextTest : public ::testing::Test {
 protected:
  void SetUp() override { m_owner = pw::create_window({.class_name = "Frame"}); }
  void TearDown() override { pw::reset_window_system(); }
  HWND m_owner = 0;
};

TEST_F(ClipboardTextTest, TextGoesAndComesBack) {
  SetClipboardText(m_owner, "品番 A-001");
  // GetClipboardText is given no buffer size, so the caller must provide kClipboardTextSize bytes.
  std::vector<char> buf(kClipboardTextSize);
  EXPECT_NE(GetClipboardText(m_owner, buf.data()), FALSE);
  EXPECT_STREQ(buf.data(), "品番 A-001");
}

TEST_F(ClipboardTextTest, LongTextIsCutToTheBlockWithoutSplittingACharacter) {
  // 2 + 2 × 8,190 = 16,382 bytes. One more character would end at 16,384 and leave no room for the
  // NUL.
  std::string text = "ab";
  while (text.size() < 20000) text += "表";
  SetClipboardText(m_owner, text.c_str());
  std::vector<char> buf(16384 + 64, 'z');
  GetClipboardText(m_owner, buf.data());
  const size_t n = std::strlen(buf.data());
  // The block holds 16,384 bytes with the NUL: "ab" and whole two-byte
  // characters up to 16,382.
  EXPECT_EQ(n, 16382u);
  EXPECT_EQ(std::string(buf.data(), n), text.substr(0, n));
}

TEST_F(ClipboardTextTest, AClipboardThatCannotBeOpenedStaysAsItWas) {
  SetClipboardText(m_owner, "before");
  // One failure is used up by SetClipboardText, which shows no box, the other by the first
  // GetClipboardText. The third open succeeds and finds the old text.
  pw::fail_clipboard_open(2);
  SetClipboardText(m_owner, "after");
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  char buf[kClipboardTextSize] = "kept";
  EXPECT_EQ(GetClipboardText(m_owner, buf), FALSE);
  EXPECT_STREQ(buf, "kept");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "OpenClipboard() fault");
  EXPECT_EQ(boxes.shown()[0].caption, "1");
  EXPECT_NE(GetClipboardText(m_owner, buf), FALSE);
  EXPECT_STREQ(buf, "before");
}

TEST_F(ClipboardTextTest, NoTextOnTheClipboard) {
  pw::open_clipboard(m_owner);
  pw::empty_clipboard();
  pw::close_clipboard();
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  char buf[kClipboardTextSize] = "kept";
  // The result only tells that the clipboard could be opened; the missing text is reported by the
  // box, and the buffer stays unchanged.
  EXPECT_NE(GetClipboardText(m_owner, buf), FALSE);
  EXPECT_STREQ(buf, "kept");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "hText NULL");
}

TEST_F(ClipboardTextTest, EditBoxCheckCopiesTheText) {
  char out[64];
  EditBoxCheck("ｶﾅ入力", 1, 2, 3, 4, out);
  EXPECT_STREQ(out, "ｶﾅ入力");
  EditBoxCheck(nullptr, 0, 0, 0, 0, out);
  EXPECT_STREQ(out, "");
}

}  // namespace
