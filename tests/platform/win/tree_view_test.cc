/*
 * Drives the tree view and combo box controls through window messages, as a program using them
 * would, and checks their answers. The tree fixture places the control in a parent window whose
 * procedure records each notification and can veto an expansion, so a test sees both the state of
 * the tree and what the parent was told. The combo box test needs no parent: it works on a made-up
 * set of drives and resets the window system itself.
 */
#include "platform/win/controls/tree_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fs/temp_drives.h"
#include "platform/win/controls/controls.h"
#include "platform/win/controls/dir_fill.h"
#include "platform/win/keys.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;

namespace {

class TreeViewTest : public wintest::WinTest {
 protected:
  // The parent comes first because the tree is created inside it. Its procedure captures this
  // fixture, so the windows have to go before the members do; the inherited tear-down runs while
  // they still exist.
  void SetUp() override {
    m_parent = pw::create_window({.class_name = "Frame",
                                  .proc = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                    if (m == pw::WM_NOTIFY) {
                                      // Each WM_NOTIFY is read as a tree view notification, which
                                      // holds while the tree is the only control in this parent.
                                      auto* nm = reinterpret_cast<pw::NMTREEVIEW*>(lp);
                                      m_notes.push_back({nm->hdr.code, nm->action, nm->itemNew.hItem});
                                      return nm->hdr.code == pw::TVN_ITEMEXPANDING && m_veto;
                                    }
                                    return pw::def_window_proc(w, m, wp, lp);
                                  },
                                  .cx = 300,
                                  .cy = 300});
    m_tree = pw::create_window({.class_name = pw::kTreeViewClass, .style = pw::WS_CHILD | pw::WS_VISIBLE,
                                .parent = m_parent, .id = 7, .cx = 200, .cy = 200});
  }
  // The structure lives on this stack frame, so the pointer in lParam is good only until the
  // synchronous send returns. The mask names the two item fields that are filled.
  pw::HTREEITEM add(pw::HTREEITEM parent, const char* text, LPARAM data = 0) {
    pw::TVINSERTSTRUCT ins;
    ins.hParent = parent;
    ins.item.mask = pw::TVIF_TEXT | pw::TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.lParam = data;
    return static_cast<pw::HTREEITEM>(pw::send_message(m_tree, pw::TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  pw::HTREEITEM next(UINT flag, pw::HTREEITEM item) {
    return static_cast<pw::HTREEITEM>(pw::send_message(m_tree, pw::TVM_GETNEXTITEM, flag, item));
  }
  struct Note {
    int code;
    UINT action;
    pw::HTREEITEM item;
  };
  HWND m_parent = 0, m_tree = 0;
  std::vector<Note> m_notes;
  bool m_veto = false;
};

TEST_F(TreeViewTest, ItemsRelationsExpansionAndSelection) {
  auto a = add(pw::TVI_ROOT, "A:");
  auto b = add(pw::TVI_ROOT, "B:");
  auto child = add(a, "folder", 5);
  EXPECT_EQ(next(pw::TVGN_ROOT, 0), a);
  EXPECT_EQ(next(pw::TVGN_NEXT, a), b);
  EXPECT_EQ(next(pw::TVGN_CHILD, a), child);
  EXPECT_EQ(next(pw::TVGN_PARENT, child), a);
  EXPECT_FALSE(pw::send_message(m_tree, pw::TVM_EXPAND, pw::TVE_EXPAND, b));  // nothing to show
  m_veto = true;
  EXPECT_FALSE(pw::send_message(m_tree, pw::TVM_EXPAND, pw::TVE_EXPAND, a));
  m_veto = false;
  EXPECT_TRUE(pw::send_message(m_tree, pw::TVM_EXPAND, pw::TVE_EXPAND, a));
  // The three notes are the vetoed "expanding", then "expanding" and "expanded" of the successful
  // try; the childless b caused none.
  ASSERT_EQ(m_notes.size(), 3u);
  EXPECT_EQ(m_notes[2].code, pw::TVN_ITEMEXPANDED);
  EXPECT_EQ(m_notes[2].item, a);
  // Rows as a person sees them: A:, folder, B:.
  EXPECT_TRUE(pw::send_message(m_tree, pw::WMX_CHOOSE_ITEM, 1, 0));
  EXPECT_EQ(next(pw::TVGN_CARET, 0), child);
  EXPECT_EQ(m_notes.back().code, pw::TVN_SELCHANGED);
  pw::send_message(m_tree, pw::WM_KEYDOWN, pw::VK_DOWN, 0);
  EXPECT_EQ(next(pw::TVGN_CARET, 0), b);
  // Deleting a takes its child along, which leaves only b in the count and makes the child's
  // handle one that TVM_GETITEM must refuse.
  pw::send_message(m_tree, pw::TVM_DELETEITEM, 0, a);
  EXPECT_EQ(pw::send_message(m_tree, pw::TVM_GETCOUNT, 0, 0), 1);
  pw::TVITEM tv;
  tv.mask = pw::TVIF_PARAM;
  tv.hItem = child;
  EXPECT_FALSE(pw::send_message(m_tree, pw::TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
}

TEST(ComboDirTest, DrivesAsBracketedLowerCaseLetters) {
  platform::fs::TempDrives drives("A:removable;C:fixed;E:fixed");
  HWND combo = pw::create_window({.class_name = pw::kComboBoxClass, .style = pw::CBS_DROPDOWN | pw::CBS_SORT});
  // CB_DIR answers with the index of the last entry, not with a count: three drives give 2.
  EXPECT_EQ(pw::send_message(combo, pw::CB_DIR, pw::DDL_DRIVES | pw::DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*")), 2);
  char text[16];
  std::vector<std::string> entries;
  for (int i = 0; i < 3; ++i) {
    pw::send_message(combo, pw::CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"[-a-]", "[-c-]", "[-e-]"}));
  pw::reset_window_system();
}

}  // namespace
