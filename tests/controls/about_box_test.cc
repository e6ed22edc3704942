// The About dialog and the module's string table.
#include "controls/about_box.h"

#include "controls/control_classes.h"
#include "olec_fixture.h"

namespace olectest {
namespace {

// Opens the About box through the control's dispatch interface while scripted input reads its
// caption and version line and then presses OK. The script has to exist before the invoke, because
// the box is open only during that call; the strings it captured are compared afterwards. The
// template and the string table are also queried directly, without a window.
TEST_F(OlecTest, AboutBoxNamesTheControlAndClosesWithOk) {
  HWND f = add(Kind::Input1, 3001);
  std::string caption, line;
  win::ScriptedInput input(win::InputScript()
                               .then("read the box",
                                     [&] {
                                       HWND box = win::get_active_window();
                                       caption = win::get_window_text(box);
                                       for (HWND c : win::child_windows(box))
                                         if (win::get_window_text(c).find("Version") != std::string::npos)
                                           line = win::get_window_text(c);
                                     })
                               .click(win::IDOK));
  com::invoke(com::dispatch_of(f), com::DISPID_ABOUTBOX);
  EXPECT_EQ(caption, "About YorbOLECInput1 Control");
  EXPECT_EQ(line, "YorbOLECInput1 Control, Version 1.0");
  auto t = yorbolec::about_box_template(Kind::Action);
  EXPECT_EQ(t.cx, 260);
  EXPECT_EQ(t.cy, 55);
  EXPECT_EQ(t.font_face, "ＭＳ Ｐゴシック");
  // The method takes no arguments, so a single extra one must raise a dispatch error.
  EXPECT_THROW(com::invoke(com::dispatch_of(f), com::DISPID_ABOUTBOX, {com::Variant::i2(1)}), com::DispatchError);
}

TEST(StringTable, TypeStringsAndPageCaptions) {
  EXPECT_EQ(yorbolec::load_string(1), "YorbOLECAction Control");
  EXPECT_EQ(yorbolec::load_string(4), "YorbOLECCmd Property Page");
  EXPECT_EQ(yorbolec::load_string(16), "YorbOLECInput1 Property Page");
  EXPECT_EQ(yorbolec::load_string(100), "General");
  EXPECT_EQ(yorbolec::load_string(107), "General");
  // An id without an entry gives an empty string, not an error.
  EXPECT_EQ(yorbolec::load_string(17), "");
}

}  // namespace
}  // namespace olectest
