/*
 * Exercises the progress box an owner shows during long work: its template, place, bar and Cancel
 * button. The owner sets m_maximum and m_cancel_visible and calls create(); then, for each unit of
 * work, it pumps with MessageQueue, looks at m_interrupted and steps the bar. Scripted input plays
 * the user's click, and the module passed to the constructor decides the template and the size of
 * the text buffer.
 */
#include "common/util/runtime/interrupt_dlg_box.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/util/runtime/message_pump.h"
#include "platform/win/controls/controls.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/test_driver.h"
#include "tests/common/util/runtime/runtime_test_support.h"

namespace pw = platform::win;
namespace rt = yorb::runtime;
using pw::InputScript;
using pw::ScriptedInput;

namespace {

class InterruptDlgBoxTest : public runtimetest::WindowTest {
 protected:
  // The owner's first steps: the box over a fresh 800 x 600 frame.
  std::unique_ptr<CInterruptDlgBox> open_box(DWORD maximum, BYTE cancel_visible) {
    m_owner =
        pw::create_window({.class_name = "Frame", .text = "R7714070", .style = pw::WS_VISIBLE, .cx = 800, .cy = 600});
    auto box = std::make_unique<CInterruptDlgBox>(m_owner, "R7714070", rt::kInterruptDlgYorb32);
    // Both fields are filled in before create(), because the bar's range and the visibility of
    // Cancel are expected to follow them as soon as the box is there.
    box->m_maximum = maximum;
    box->m_cancel_visible = cancel_visible;
    // EXPECT rather than ASSERT: ASSERT returns without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(box->create());
    return box;
  }
  HWND m_owner = 0;
};

LRESULT bar(CInterruptDlgBox& box, UINT msg, WPARAM wp = 0) { return pw::send_message(box.progress(), msg, wp, 0); }

TEST_F(InterruptDlgBoxTest, TemplateHoldsTheInstructionTheBarAndCancel) {
  // ASSERT, because the next line dereferences the result.
  ASSERT_NE(rt::interrupt_dialog_template(138), nullptr);
  const auto& t = *rt::interrupt_dialog_template(138);
  EXPECT_EQ(t.caption, "処理中");
  EXPECT_EQ(t.cx, 216);
  EXPECT_EQ(t.cy, 40);
  EXPECT_EQ(t.font_face, "ＭＳ Ｐゴシック");
  EXPECT_EQ(t.font_points, 9);
  ASSERT_EQ(t.items.size(), 3u);
  EXPECT_EQ(t.items[0].text, "中断する場合は、下記のキャンセルをマウスでクリックして下さい。");
  EXPECT_EQ(t.items[1].class_name, pw::kProgressClass);
  EXPECT_EQ(t.items[1].id, 9001);
  // The other tests find and click Cancel by this id.
  EXPECT_EQ(t.items[2].id, 1010);
  EXPECT_EQ(t.items[2].text, "ｷｬﾝｾﾙ");
}

TEST_F(InterruptDlgBoxTest, PlacedHalfwayToTheParentsFarEdges) {
  // Each coordinate is half of the parent's far edge less the box's size: (800 - 300) / 2 = 250
  // and (600 - 70) / 2 = 265.
  POINT p = rt::interrupt_dialog_position({0, 0, 800, 600}, 300, 70);
  EXPECT_EQ(p.x, 250);
  EXPECT_EQ(p.y, 265);
  // The parent's left and top do not enter: (401 - 100) / 2 = 150.5 gives 150, and (301 - 50) / 2
  // = 125.5 gives 125.
  p = rt::interrupt_dialog_position({100, 100, 401, 301}, 100, 50);  // rounds toward zero
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 125);
}

TEST_F(InterruptDlgBoxTest, CreatedVisibleCentredWithAnEmptyBar) {
  auto owned = open_box(10, 1);
  CInterruptDlgBox& box = *owned;
  EXPECT_TRUE(pw::is_window_visible(box.hwnd()));
  EXPECT_EQ(pw::get_window_text(box.hwnd()), "処理中");
  RECT r{};
  pw::get_window_rect(box.hwnd(), &r);
  EXPECT_EQ(r.left, (800 - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (600 - (r.bottom - r.top)) / 2);
  EXPECT_EQ(bar(box, pw::PBM_GETPOS), 0);
  // With FALSE the bar returns its upper limit, which is m_maximum.
  EXPECT_EQ(pw::send_message(box.progress(), pw::PBM_GETRANGE, FALSE, 0), 10);
  EXPECT_TRUE(pw::is_window_visible(pw::get_dlg_item(box.hwnd(), 1010)));
  // Ten steps lead from 0 to 10, so a step is worth 1 and one unit of work moves the bar by one.
  for (int i = 0; i < 10; ++i) bar(box, pw::PBM_STEPIT);
  EXPECT_EQ(bar(box, pw::PBM_GETPOS), 10);  // full
  bar(box, pw::PBM_STEPIT);
  EXPECT_EQ(bar(box, pw::PBM_GETPOS), 0);  // and round again
  box.destroy();
  EXPECT_FALSE(pw::is_window(box.hwnd()));
}

TEST_F(InterruptDlgBoxTest, CancelHiddenWhenTheOwnerSaysSo) {
  auto box = open_box(5, 0);
  EXPECT_FALSE(pw::is_window_visible(pw::get_dlg_item(box->hwnd(), 1010)));
  EXPECT_TRUE(pw::is_window_visible(box->progress()));
}

TEST_F(InterruptDlgBoxTest, AClickOnCancelStopsTheOwnersLoop) {
  auto owned = open_box(100, 1);
  CInterruptDlgBox& box = *owned;
  const HWND owner = m_owner;
  // Kept apart, because hwnd() is 0 once Cancel has closed the box and the check at the end needs
  // the old handle.
  HWND dlg = box.hwnd();
  // Each unit of work pauses 100 ms; the user clicks Cancel in the third.
  ScriptedInput input(InputScript().advance(100).advance(100).click(1010).advance(100));
  int done = 0;
  for (DWORD unit = 0; unit < box.m_maximum; ++unit) {
    // Pumping comes before the check, so that a click still in the queue is handled and counts
    // before another unit begins.
    MessageQueue(owner);
    if (box.m_interrupted == 1) break;
    char msg[32] = {};
    Timer(owner, "R7714070", msg, 100);
    ++done;
    // A click handled during the pause may have closed the box, and then there is no bar to step.
    if (HWND b = box.progress()) pw::send_message(b, pw::PBM_STEPIT, 0, 0);
  }
  EXPECT_EQ(box.m_interrupted, 1);
  // Units 0, 1 and 2 are counted; the click falls in unit 2, which still runs to its end, and the
  // check in unit 3 leaves the loop.
  EXPECT_EQ(done, 3);
  EXPECT_FALSE(pw::is_window(dlg));  // Cancel closed it at once
  EXPECT_EQ(box.hwnd(), 0u);
}

TEST_F(InterruptDlgBoxTest, WithoutParentTheBoxIsPlacedAgainstTheScreen) {
  CInterruptDlgBox box(0, "c", rt::kInterruptDlgYorb32);
  ASSERT_TRUE(box.create());
  RECT r{};
  pw::get_window_rect(box.hwnd(), &r);
  RECT screen{};
  pw::get_window_rect(pw::get_desktop_window(), &screen);
  EXPECT_EQ(r.left, (screen.right - (r.right - r.left)) / 2);
}

// Each module shows the box on its own template: 4070 133, YORB32 and
// Tabulo32 138, R77140 143, with the text buffer each module gives it.
TEST_F(InterruptDlgBoxTest, EachModuleShowsItOnItsOwnTemplate) {
  struct Case {
    const char* module;
    rt::InterruptDlgModule m;
    int template_id;
    size_t text_size;
  } cases[] = {
      {"YORB32", rt::kInterruptDlgYorb32, 138, 16384},
      {"Tabulo32", rt::kInterruptDlgTabulo32, 138, 16384},
      {"4070", rt::kInterruptDlg4070, 133, 255},
      {"R77140", rt::kInterruptDlgR77140, 143, 255},
  };
  HWND owner = pw::create_window({.class_name = "Frame", .style = pw::WS_VISIBLE, .cx = 800, .cy = 600});
  for (const Case& c : cases) {
    CInterruptDlgBox box(owner, "R7714070", c.m);
    EXPECT_EQ(box.template_id(), c.template_id) << c.module;
    EXPECT_EQ(box.text_size(), c.text_size) << c.module;
    box.m_maximum = 3;
    ASSERT_TRUE(box.create()) << c.module;
    EXPECT_EQ(pw::get_window_text(box.hwnd()), "処理中") << c.module;
    EXPECT_NE(box.progress(), 0u) << c.module;
    EXPECT_NE(pw::get_dlg_item(box.hwnd(), 1010), 0u) << c.module;
    box.destroy();
  }
}

TEST_F(InterruptDlgBoxTest, ATemplateNoModuleCarriesMakesNoBox) {
  EXPECT_EQ(rt::interrupt_dialog_template(128), nullptr);
  // A module is only a template id and a text size, so one with an unknown id can be made up here.
  // create() fails for want of a template and leaves no window.
  CInterruptDlgBox box(0, "c", {128, 255});
  EXPECT_FALSE(box.create());
  EXPECT_EQ(box.hwnd(), 0u);
}

}  // namespace
