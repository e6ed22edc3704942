// Opening and closing the calendar and the spool dialog many times leaves
// nothing behind: no windows, drawing objects or memory.
#include <unistd.h>

#include <fstream>

#include "common/dialogs/calendar_dialog.h"
#include "common/dialogs/spool_dialog.h"
#include "olec_fixture.h"
#include "platform/gdi/objects.h"
#include "platform/win/keys.h"

namespace olectest {
namespace {

using win::InputScript;

long rss_kb() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Counts {
  size_t windows, pens, brushes, fonts, bitmaps, dcs;
  bool operator==(const Counts&) const = default;
};
Counts counts() {
  using K = g::ObjectKind;
  return {win::top_level_windows().size(), g::live_count(K::Pen), g::live_count(K::Brush), g::live_count(K::Font),
          g::live_count(K::Bitmap), g::live_count(K::Dc)};
}

TEST_F(OlecTest, AThousandCalendarsAndSpoolsLeaveNothingBehind) {
  HWND cell = 0;
  auto calendar = [&] {
    win::ScriptedInput input(InputScript()
                                 .then("cell", [&] { cell = win::find_control(4002); })
                                 .click(1019)
                                 .click(1018));
    Calendar(m_frame, "T", nullptr);
  };
  auto spool = [&] {
    DWORD word = 3u << 16;
    COLORREF colours[21] = {};
    for (int i = 0; i < 21; ++i) colours[i] = 0x0A0A0Au * static_cast<COLORREF>(i);
    win::ScriptedInput input(InputScript().key(platform::win::VK_F3));
    Spool(m_frame, colours, &word);
  };
  // The first rounds settle what is made once (fonts, caches).
  for (int i = 0; i < 10; ++i) calendar(), spool();
  Counts before = counts();
  long rss_before = rss_kb();
  for (int i = 0; i < 500; ++i) calendar(), spool();
  EXPECT_EQ(counts(), before);
  // A closed dialog's controls keep no pixels.
  ASSERT_NE(cell, 0u);
  EXPECT_FALSE(win::is_window(cell));
  EXPECT_EQ(g::window_surface_size(cell).cx, 0);
  EXPECT_LT(rss_kb() - rss_before, 1024);
}

}  // namespace
}  // namespace olectest
