// The record pickers' tests: a role of the test's own on the cluster with
// the master tables, a work area connected on connection 1, the form
// controls registered, an owner window and the name caches emptied.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/module_exports.h"
#include "olec_fixture.h"
#include "platform/com/containment.h"
#include "platform/gdi/gdi.h"
#include "platform/win/reset.h"
#include "product/pickers/name_caches.h"
#include "tests/product/dispatch/dispatch_fixture.h"

namespace pickertest {

namespace pw = platform::win;

// A test inserts its rows through maker() and member(), scripts the user's input and places look()
// in that script. Assertions run after the picker has returned, so look() copies what the dialog
// showed into title, lines, selected and kana_button_visible while it is still open.
class PickerDb : public dispatchtest::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    platform::gdi::reset_gdi();
    // This setting lives outside the fixture object, so TearDown switches it off again for the
    // tests that follow.
    platform::gdi::set_fixed_metrics(true);
    ASSERT_EQ(DllRegisterServer(), platform::com::S_OK);
    platform::com::enable_control_containment();
    work = std::make_unique<productdb::WorkArea>();
    ASSERT_EQ(work->connect(), 0);
    // member() inserts into file 2 and maker() into 3 or 4, so these tables must exist before a
    // test adds its rows.
    for (int file : {2, 3, 4, 7}) create_table(*work, file);
    std::strcpy(pcc()->MsgCaption, "R7714070");
    owner = pw::create_window({.class_name = "Frame",
                               .style = pw::WS_VISIBLE,
                               .proc = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 // Keeps the low word only, which is the command's id; the high
                                 // word is dropped.
                                 if (m == pw::WM_COMMAND) commands.push_back(LOWORD(wp));
                                 return pw::def_window_proc(w, m, wp, lp);
                               },
                               .cx = 800,
                               .cy = 600});
    // Both values go back to 0 together: a switch left at 1 beside a count of 0 makes the picker
    // take the empty cache as loaded and list nothing.
    for (auto c : {pickers::NameCache::Car, pickers::NameCache::Part}) {
      pickers::NameCacheLock hold;
      pickers::cache_set_count(c, 0);
      pickers::cache_set_switch(c, 0);
    }
  }
  void TearDown() override {
    // The work area goes before the base fixture is torn down, the reverse of the order in SetUp.
    work.reset();
    pw::reset_window_system();
    platform::gdi::set_fixed_metrics(false);
    platform::gdi::reset_gdi();
    ServerTest::TearDown();
  }

  PCC* pcc() const { return work->pcc(); }
  RecordArea& area() const { return work->area(1); }

  // Any file but 3 takes the File04 branch while the insert still uses the number given, so only 3
  // and 4 fit. A failed insert ends this helper and marks the test failed, but the calling test
  // runs on.
  void maker(int file, uint16_t code, const char* name, const char* kana) {
    if (file == 3) {
      // The area is reused from insert to insert; a fresh record keeps the previous row's fields
      // out of this one.
      area().File03.Record = F030Record{};
      area().File03.Record.f03001 = code;
      std::snprintf(area().File03.Record.f03002, sizeof area().File03.Record.f03002, "%s", name);
      std::snprintf(area().File03.Record.f03003, sizeof area().File03.Record.f03003, "%s", kana);
      area().File03.Key.f03001 = code;
    } else {
      area().File04.Record = F040Record{};
      area().File04.Record.f04001 = code;
      std::snprintf(area().File04.Record.f04002, sizeof area().File04.Record.f04002, "%s", name);
      std::snprintf(area().File04.Record.f04003, sizeof area().File04.Record.f04003, "%s", kana);
      area().File04.Key.f04001 = code;
    }
    ASSERT_EQ(work->call(rec::B_INSERT, file), 0);
  }
  void member(uint16_t code, const char* name, const char* kana, const char* name2) {
    area().File02.Record = F020Record{};
    area().File02.Record.f02001 = code;
    std::snprintf(area().File02.Record.f02002, sizeof area().File02.Record.f02002, "%s", name);
    std::snprintf(area().File02.Record.f02003, sizeof area().File02.Record.f02003, "%s", kana);
    std::snprintf(area().File02.Record.f02005, sizeof area().File02.Record.f02005, "%s", name2);
    // The text is made from the code, so member 11 gets "M11" and member 12 "M12".
    std::snprintf(area().File02.Record.f02010, sizeof area().File02.Record.f02010, "M%u", code);
    area().File02.Key.f02001 = code;
    ASSERT_EQ(work->call(rec::B_INSERT, 2), 0);
  }

  // The list's lines and selection as the dialog shows them.
  pw::InputScript& look(pw::InputScript& s, int list_id) {
    // The step runs when the script reaches it, not when look() is called. Its place in the chain
    // decides what is recorded: ahead of VK_DOWN it sees the row selected at opening.
    return s.then("look", [this, list_id] {
      HWND list = pw::find_control(list_id);
      HWND dlg = pw::get_parent(list);
      title = pw::get_window_text(dlg);
      lines.clear();
      int n = static_cast<int>(pw::send_message(list, pw::LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        // LB_GETTEXT is given no buffer size, so a row must stay under 128 bytes with its
        // terminator.
        char buf[128] = {};
        pw::send_message(list, pw::LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
        lines.push_back(dispatchtest::trimmed(buf));
      }
      // LB_GETCURSEL answers -1 when no row is selected, the same value the member starts with.
      selected = static_cast<int>(pw::send_message(list, pw::LB_GETCURSEL, 0, 0));
      kana_button_visible = pw::is_window_visible(pw::get_dlg_item(dlg, 1007));
    });
  }

  olectest::TempStore store;
  std::unique_ptr<productdb::WorkArea> work;
  HWND owner = 0;
  std::vector<int> commands;
  std::string title;
  std::vector<std::string> lines;
  int selected = -1;
  bool kana_button_visible = false;
};

}  // namespace pickertest
