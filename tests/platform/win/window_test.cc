/*
 * Checks the basic behaviour of windows: creation and destruction, parents and owners, message
 * sending, properties, searching, geometry, input method state, text and activation. The tests
 * create real window objects and look at them through the public calls, often with a small
 * procedure that records or alters the messages passing through. The first two tests clear the
 * windows themselves, while the others leave that to the fixture's tear-down.
 */
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/ime.h"
#include "platform/win/messages.h"
#include "platform/win/properties.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;

namespace {

TEST(Window, ParentOfChildAndOfOwnedPopup) {
  HWND frame = pw::create_window({.class_name = "Frame"});
  HWND child = pw::create_window({.class_name = "Edit", .parent = frame, .id = 3001});
  HWND popup = pw::create_window({.class_name = "Dialog", .owner = frame});
  EXPECT_EQ(pw::get_parent(child), frame);
  // For an owned popup the "parent" is its owner, and the popup goes down with the frame just as
  // the child does.
  EXPECT_EQ(pw::get_parent(popup), frame);
  EXPECT_EQ(pw::get_parent(frame), 0u);
  EXPECT_EQ(pw::get_dlg_ctrl_id(child), 3001);
  EXPECT_TRUE(pw::destroy_window(frame));
  EXPECT_FALSE(pw::is_window(child));
  EXPECT_FALSE(pw::is_window(popup));
  pw::reset_windows();
}

TEST(Window, SendIsSynchronousAndMayNest) {
  std::vector<UINT> seen;
  HWND a = 0;
  a = pw::create_window({.proc = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    seen.push_back(m);
    // Command 1 sends command 2 to the same window before it returns. The inner call gives 10 and
    // the outer adds 1, so the caller gets 11, and both commands appear in the log in that order.
    if (m == pw::WM_COMMAND && wp == 1) return pw::send_message(w, pw::WM_COMMAND, 2, 0) + 1;
    return m == pw::WM_COMMAND ? 10 : 0;
  }});
  EXPECT_EQ(pw::send_message(a, pw::WM_COMMAND, 1, 0), 11);
  EXPECT_EQ(seen, (std::vector<UINT>{pw::WM_CREATE, pw::WM_COMMAND, pw::WM_COMMAND}));
  EXPECT_EQ(pw::send_message(0xDEAD, pw::WM_COMMAND, 1, 0), 0);
  pw::reset_windows();
}

}  // namespace

namespace {

class WindowTest : public wintest::WinTest {};

TEST_F(WindowTest, PropertiesBelongToTheirWindow) {
  HWND frame = pw::create_window({.class_name = "Frame"});
  EXPECT_TRUE(pw::set_prop(frame, "Module", 1774070));
  EXPECT_TRUE(pw::set_prop(frame, "IOCSTimer", 123));
  EXPECT_EQ(pw::get_prop(frame, "module"), 1774070u);  // names ignore case
  EXPECT_TRUE(pw::set_prop(frame, "IOCSTimer", 2));
  EXPECT_EQ(pw::get_prop(frame, "IOCSTimer"), 2u);
  // Setting IOCSTimer a second time replaced its value, so there are two properties and not three.
  EXPECT_EQ(pw::enum_props(frame).size(), 2u);
  EXPECT_EQ(pw::remove_prop(frame, "Module"), 1774070u);
  EXPECT_EQ(pw::remove_prop(frame, "Module"), 0u);
  pw::destroy_window(frame);
  EXPECT_EQ(pw::get_prop(frame, "IOCSTimer"), 0u);
  EXPECT_FALSE(pw::set_prop(frame, "IOCSTimer", 1));
}

TEST_F(WindowTest, CreationRefusedByTheProcedure) {
  int destroyed = 0;
  HWND w = pw::create_window({.proc = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == pw::WM_DESTROY) ++destroyed;
    // Answering WM_CREATE with -1 refuses the window. The procedure still gets WM_DESTROY once, so
    // it can release what it set up, and the caller gets handle 0.
    return m == pw::WM_CREATE ? -1 : 0;
  }});
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(pw::top_level_windows().empty());
}

TEST_F(WindowTest, FindTopLevelWindowsByTitleAndZOrder) {
  HWND a = pw::create_window({.class_name = "Afx:4070", .text = "ソルテWeb互換品番検索32", .style = pw::WS_VISIBLE});
  HWND b = pw::create_window({.class_name = "Other", .text = "メモ", .style = pw::WS_VISIBLE});
  // This child has the same title as b and is newer, so a search that included children could
  // return it instead of b.
  pw::create_window({.class_name = "Child", .text = "メモ", .parent = a});
  EXPECT_EQ(pw::find_window(nullptr, "メモ"), b);
  EXPECT_EQ(pw::find_window("afx:4070", nullptr), a);
  EXPECT_EQ(pw::find_window("Child", nullptr), 0u);  // children are not top-level
  EXPECT_EQ(pw::top_level_windows(), (std::vector<HWND>{b, a}));  // newest in front
  pw::bring_window_to_top(a);
  EXPECT_EQ(pw::top_level_windows().front(), a);
}

TEST_F(WindowTest, RectanglesOfACaptionedFrameAndItsChild) {
  HWND frame = pw::create_window({.style = pw::WS_OVERLAPPEDWINDOW, .x = 10, .y = 20, .cx = 300, .cy = 200});
  HWND child = pw::create_window({.style = pw::WS_BORDER, .parent = frame, .x = 5, .y = 6, .cx = 50, .cy = 40});
  RECT r;
  pw::get_client_rect(frame, &r);
  // The frame takes 4 on each side and the caption another 18 at the top, so the client area is
  // 292 by 174.
  EXPECT_EQ(r.right, 300 - 2 * 4);
  EXPECT_EQ(r.bottom, 200 - 2 * 4 - 18);
  pw::get_window_rect(child, &r);
  // A child's position counts from the parent's client area: 10 + 4 + 5 = 19 across and 20 + 4 +
  // 18 + 6 = 48 down.
  EXPECT_EQ(r.left, 10 + 4 + 5);
  EXPECT_EQ(r.top, 20 + 4 + 18 + 6);
  POINT p{0, 0};
  pw::client_to_screen(child, &p);
  // The child's own border of 1 moves its client origin to 20. Seen from the frame, whose client
  // area starts at 14, that is 6.
  EXPECT_EQ(p.x, 10 + 4 + 5 + 1);
  pw::screen_to_client(frame, &p);
  EXPECT_EQ(p.x, 6);
  EXPECT_EQ(pw::get_parent(child), frame);
  // The child was created without WS_CHILD; having a parent is what sets it.
  EXPECT_EQ(pw::get_window_long(child, pw::GWL_STYLE) & pw::WS_CHILD, static_cast<LONG_PTR>(pw::WS_CHILD));
}

TEST_F(WindowTest, PositionChangesCanBeRefusedByTheWindow) {
  std::vector<UINT> seen;
  HWND w = pw::create_window({.proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                seen.push_back(m);
                                // The flags are changed in the caller's structure before the move
                                // is applied, which is how the window keeps its old place and
                                // size.
                                if (m == pw::WM_WINDOWPOSCHANGING)
                                  reinterpret_cast<pw::WINDOWPOS*>(lp)->flags |= pw::SWP_NOMOVE | pw::SWP_NOSIZE;
                                return pw::def_window_proc(h, m, wp, lp);
                              },
                              .cx = 100, .cy = 100});
  // Drops the messages of creation, so that the log below holds those of the move alone.
  seen.clear();
  pw::move_window(w, 50, 50, 10, 10, true);
  RECT r;
  pw::get_window_rect(w, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(seen, (std::vector<UINT>{pw::WM_WINDOWPOSCHANGING, pw::WM_WINDOWPOSCHANGED}));
  // With the procedure gone nothing sets the flags, and the same move now takes effect: left 50,
  // right 50 + 10.
  pw::set_window_proc(w, {});
  pw::move_window(w, 50, 50, 10, 10, true);
  pw::get_window_rect(w, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right, 60);
}

TEST_F(WindowTest, InputMethodStatePerWindow) {
  HWND field = pw::create_window({});
  HWND other = pw::create_window({});
  EXPECT_TRUE(pw::ime_set_open(field, true));
  EXPECT_TRUE(pw::ime_set_conversion(field, pw::IME_CMODE_NATIVE | pw::IME_CMODE_ROMAN, 8));
  DWORD conversion = 0, sentence = 0;
  EXPECT_TRUE(pw::ime_get_conversion(field, &conversion, &sentence));
  // 17 is the native bit, 1, together with the roman bit, 16.
  EXPECT_EQ(conversion, 17u);
  EXPECT_EQ(sentence, 8u);
  EXPECT_FALSE(pw::ime_get_open(other));
  pw::ime_associate(other, false);
  EXPECT_FALSE(pw::ime_set_open(other, true));  // no input context
}

TEST_F(WindowTest, TextThroughMessages) {
  HWND w = pw::create_window({.text = "初め"});
  EXPECT_TRUE(pw::set_window_text(w, "品番検索"));
  // Room for four bytes and the terminator. The text counts two bytes a character, so exactly two
  // characters fit, while the full length is still reported as 8.
  char buf[5];
  EXPECT_EQ(pw::send_message(w, pw::WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "品番");
  EXPECT_EQ(pw::send_message(w, pw::WM_GETTEXTLENGTH, 0, 0), 8);
}

TEST_F(WindowTest, HidingTheActiveWindowActivatesItsOwner) {
  HWND frame = pw::create_window({.style = pw::WS_VISIBLE});
  HWND popup = pw::create_window({.style = pw::WS_VISIBLE | pw::WS_POPUP, .owner = frame});
  EXPECT_EQ(pw::get_active_window(), popup);
  pw::show_window(popup, pw::SW_HIDE);
  // Activation passes to the owner of the hidden popup, and the keyboard focus goes with it.
  EXPECT_EQ(pw::get_active_window(), frame);
  EXPECT_EQ(pw::get_focus(), frame);
}

}  // namespace
