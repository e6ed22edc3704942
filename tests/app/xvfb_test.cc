// 4070 on a real X server: Xvfb started by this test, the program started
// on a machine of the test's own, driven with real X key events through
// xdotool, and looked at in pictures kept for a person
// (build/artifacts/4070_xvfb*.png). Every step waits for what it needs on
// the server (a window of its title mapped, painted, focused), so a busy
// machine only makes it slower.
#include <gtest/gtest.h>
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/other_client.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::count_colour;
using testsupport::wait_until;
using testsupport::XWindows;
std::string run(const std::string& command) { return testsupport::shell_output(command); }

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool replaced = false;
    for (const auto& x : extra_env)
      if (kv.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env_store.push_back(kv);
  }
  for (const auto& x : extra_env) env_store.push_back(x);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
  return rc == 0 ? pid : -1;
}

std::string x(const std::string& display, const std::string& args) {
  return run("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null");
}

// However busy the machine, what has not happened in this time will not.
constexpr long kLimitMs = 60000;

// A key (xdotool's name) pressed once `window` is shown and has the input
// focus.
::testing::AssertionResult press(XWindows& screen, const std::string& display, uint32_t window, const std::string& key) {
  screen.give_focus(window);
  if (!wait_until([&] { return screen.viewable(window) && screen.focus() == window; }, kLimitMs))
    return ::testing::AssertionFailure() << "no input focus for " << key << "; " << screen.titles();
  x(display, "key " + key);
  return ::testing::AssertionSuccess();
}

// Distinct colours of a picture, every third pixel each way.
size_t distinct_colours(cairo_surface_t* s) {
  std::set<uint32_t> colours;
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  for (int y = 0; y < cairo_image_surface_get_height(s); y += 3)
    for (int xx = 0; xx < cairo_image_surface_get_width(s); xx += 3)
      colours.insert(*reinterpret_cast<const uint32_t*>(px + y * stride + xx * 4) & 0xFFFFFF);
  return colours.size();
}

// Alt+I on the frame: the calendar, known by its title (0: it did not come).
uint32_t open_calendar(XWindows& screen, const std::string& d, uint32_t frame) {
  if (!press(screen, d, frame, "alt+i")) return 0;
  const std::string calendar_title = reinterpret_cast<const char*>(u8"カレンダー");
  uint32_t calendar = 0;
  wait_until([&] { return (calendar = screen.find(calendar_title)) != 0; }, kLimitMs);
  return calendar;
}

// The calendar painted (the weekday labels and day cells on silver, where
// the window starts white), with no click.
::testing::AssertionResult calendar_painted(XWindows& screen, uint32_t calendar) {
  int silver = 0;
  bool painted = wait_until(
      [&] {
        cairo_surface_t* shot = screen.picture(calendar);
        silver = count_colour(shot, 0, 0, 1 << 16, 1 << 16, 0xC0C0C0);
        if (shot) cairo_surface_destroy(shot);
        return silver > 10000;
      },
      kLimitMs);
  if (painted) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the calendar was not painted: " << silver << " silver pixels";
}

// A window's picture, kept for a person to look at, once it is painted
// (not the white of a window not yet drawn).
void save_picture(XWindows& screen, uint32_t window, const std::string& name) {
  wait_until(
      [&] {
        cairo_surface_t* shot = screen.picture(window);
        if (!shot) return false;
        int w = cairo_image_surface_get_width(shot), h = cairo_image_surface_get_height(shot);
        int white = count_colour(shot, 0, 0, w, h, 0xFFFFFF);
        cairo_surface_destroy(shot);
        return white < w * h / 2;
      },
      kLimitMs);
  fs::path artifacts = YORB_ARTIFACTS;
  fs::create_directories(artifacts);
  if (cairo_surface_t* shot = screen.picture(window)) {
    cairo_surface_write_to_png(shot, (artifacts / name).c_str());
    cairo_surface_destroy(shot);
  }
}

// Shift+F11 on the frame opens the hard copy dialog; Escape closes it and
// the frame is shown again.
::testing::AssertionResult hard_copy_dialog_opens_and_closes(XWindows& screen, const std::string& d, uint32_t frame) {
  if (auto pressed = press(screen, d, frame, "shift+F11"); !pressed) return pressed;
  const std::string copy_title = reinterpret_cast<const char*>(u8"画面コピー");
  uint32_t copy = 0;
  if (!wait_until([&] { return (copy = screen.find(copy_title)) != 0; }, kLimitMs))
    return ::testing::AssertionFailure() << "no hard copy dialog after Shift+F11; " << screen.titles();
  save_picture(screen, copy, "4070_xvfb_hard_copy.png");
  if (auto pressed = press(screen, d, copy, "Escape"); !pressed) return pressed;
  if (!wait_until([&] { return !screen.viewable(copy) && screen.viewable(frame); }, kLimitMs))
    return ::testing::AssertionFailure() << "after Escape in the hard copy dialog; " << screen.titles();
  return ::testing::AssertionSuccess();
}

// 4070 started on a display, on a machine of its own (a fresh data folder
// with the sample PALETTE, YORBOLEC registered); killed with the object
// if it is still running.
class Program4070 {
 public:
  Program4070(XWindows& screen, const std::string& display) : m_screen(screen) {
    char tmpl[] = "/tmp/x4070XXXXXX";
    m_root = ::mkdtemp(tmpl);
    fs::path data = m_root / "drives" / "C" / "R77140" / "DATA";
    fs::create_directories(data);
    fs::create_directories(m_root / "drives" / "A");
    fs::copy_file(YORB_SAMPLE_PALETTE, data / "PALETTE");
    // A folder printer declared as the run command declares it, so the
    // print commands reach their dialogs.
    fs::create_directories(m_root / "drives" / "C" / "PRINTED");
    fs::path win_ini = m_root / "WIN.INI";
    std::ofstream(win_ini, std::ios::binary) << "[windows]\r\ndevice=Folder Printer,YPDF,C:\\PRINTED\\\r\n"
                                             << "[devices]\r\nFolder Printer=YPDF,C:\\PRINTED\\\r\n";
    std::ofstream(data / "R77140.INI", std::ios::binary)
        << "[0000]\r\nprinter=Folder Printer,YPDF,C:\\PRINTED\\\r\npaper=2\r\n";
    fs::path settings = m_root / "settings.conf";
    std::ofstream(settings) << "DriveRoot=" << (m_root / "drives").string() << "\nDrives=A:removable;C:fixed\n"
                            << "RegistryFile=" << (m_root / "REGISTRY.DAT").string() << "\nComputerName=T01\n"
                            << "WinIniPath=" << win_ini.string() << "\n";
    std::vector<std::string> env = {"R77140_SETTINGS=" + settings.string(), "DISPLAY=" + display};
    pid_t reg = spawn({YORB_REGISTER_TOOL}, env);
    int status = -1;
    if (reg <= 0 || ::waitpid(reg, &status, 0) != reg || status != 0) return;
    m_pid = spawn({YORB_4070}, env);
  }
  ~Program4070() {
    if (m_pid > 0 && ::kill(m_pid, 0) == 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    fs::remove_all(m_root);
  }
  pid_t pid() const { return m_pid; }
  // The frame's X window once shown (0: it did not come).
  uint32_t wait_frame() {
    uint32_t frame = 0;
    wait_until([&] { return (frame = m_screen.find(kTitle)) != 0; }, kLimitMs);
    return frame;
  }
  // Whether it ended (and how) within the limit.
  bool ended(int* status) {
    bool done = wait_until([&] { return ::waitpid(m_pid, status, WNOHANG) == m_pid; }, kLimitMs);
    if (done) m_pid = -1;
    return done;
  }
  static inline const std::string kTitle = reinterpret_cast<const char*>(u8"グリモ32 4070");

 private:
  XWindows& m_screen;
  fs::path m_root;
  pid_t m_pid = -1;
};

// An Xvfb of the test's own and the test's look at it. start() is called
// through ASSERT_NO_FATAL_FAILURE: it fails the test where either did not come.
class OwnScreen {
 public:
  OwnScreen() = default;
  explicit OwnScreen(const std::string& size) : m_server(size) {}
  void start() {
    ASSERT_FALSE(m_server.display().empty()) << "Xvfb did not start";
    m_screen = std::make_unique<XWindows>(m_server.display());
    ASSERT_TRUE(m_screen->connected()) << m_server.display();
  }
  const std::string& display() const { return m_server.display(); }
  XWindows& screen() { return *m_screen; }

 private:
  testsupport::Xvfb m_server;
  std::unique_ptr<XWindows> m_screen;
};

// A test over cases, each on an Xvfb of its own (`own`, started before
// the test's body runs).
template <class Case>
class OwnScreenTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(own.start()); }
  OwnScreen own;
};

// 4070 started and its frame come (`frame`); called through
// ASSERT_NO_FATAL_FAILURE.
void await_frame(Program4070& app, XWindows& screen, uint32_t& frame) {
  ASSERT_GT(app.pid(), 0) << "4070 did not start";
  frame = app.wait_frame();
  ASSERT_NE(frame, 0u) << "no 4070 window; " << screen.titles();
}

// The frame's guide buttons painted in their colour: it has been shown and
// reads keys.
bool guides_painted(XWindows& screen, uint32_t frame) {
  return wait_until(
      [&] {
        cairo_surface_t* shot = screen.picture(frame);
        int guides = count_colour(shot, 760, 30, 1025, 90, 0xF8F0C8);
        if (shot) cairo_surface_destroy(shot);
        return guides > 2000;
      },
      kLimitMs);
}

TEST(Xvfb4070, StartsDrivenByRealKeysAndEndsWithHome) {
  OwnScreen own;
  ASSERT_NO_FATAL_FAILURE(own.start());
  const std::string& d = own.display();
  XWindows& screen = own.screen();
  Program4070 app(screen, d);
  uint32_t frame = 0;
  ASSERT_NO_FATAL_FAILURE(await_frame(app, screen, frame));
  const std::string& title = Program4070::kTitle;
  const std::string frame_id = std::to_string(frame);
  std::string geometry = x(d, "getwindowgeometry " + frame_id);
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 1025x739"), std::string::npos) << geometry;
  EXPECT_EQ(x(d, "getwindowname " + frame_id), title + "\n");

  // The picture: not blank, the bar's prompt and guides in their colours.
  // The bar lies below the caption and the menu: guides (colour 17) at the
  // right, the prompt strip (colour 15) over most of the width.
  fs::path artifacts = YORB_ARTIFACTS;
  fs::create_directories(artifacts);
  int guides = 0, prompt = 0;
  size_t distinct = 0;
  bool painted = wait_until(
      [&] {
        cairo_surface_t* shot = screen.picture(frame);
        if (!shot) return false;
        distinct = distinct_colours(shot);
        guides = count_colour(shot, 760, 30, 1025, 90, 0xF8F0C8);
        prompt = count_colour(shot, 0, 30, 700, 90, 0xE0F0F8);
        cairo_surface_destroy(shot);
        return guides > 2000 && prompt > 10000;
      },
      kLimitMs);
  if (cairo_surface_t* shot = screen.picture(frame)) {
    cairo_surface_write_to_png(shot, (artifacts / "4070_xvfb.png").c_str());
    cairo_surface_destroy(shot);
  }
  EXPECT_TRUE(painted) << "the frame was not painted";
  EXPECT_GT(distinct, 5u) << "a blank picture";
  EXPECT_GT(guides, 2000) << "guide buttons";
  EXPECT_GT(prompt, 10000) << "prompt strip";

  // The calendar, known by its title, opens from the menu with Alt+I, is
  // painted (the weekday labels and day cells on silver, where the window
  // starts white) and closes with Escape.
  uint32_t calendar = open_calendar(screen, d, frame);
  ASSERT_NE(calendar, 0u) << "no calendar after Alt+I; " << screen.titles();
  EXPECT_TRUE(calendar_painted(screen, calendar));
  if (cairo_surface_t* all = screen.picture()) {
    cairo_surface_write_to_png(all, (artifacts / "4070_xvfb_calendar.png").c_str());
    cairo_surface_destroy(all);
  }
  ASSERT_TRUE(press(screen, d, calendar, "Escape"));
  ASSERT_TRUE(wait_until([&] { return !screen.viewable(calendar); }, kLimitMs))
      << "the calendar stayed after Escape; " << screen.titles();

  EXPECT_TRUE(hard_copy_dialog_opens_and_closes(screen, d, frame));

  // The printer set-up (Alt+P), looked at and cancelled.
  ASSERT_TRUE(press(screen, d, frame, "alt+p"));
  const std::string setup_title = reinterpret_cast<const char*>(u8"印刷設定");
  uint32_t setup = 0;
  ASSERT_TRUE(wait_until([&] { return (setup = screen.find(setup_title)) != 0; }, kLimitMs))
      << "no printer set-up after Alt+P; " << screen.titles();
  save_picture(screen, setup, "4070_xvfb_printer_setup.png");
  ASSERT_TRUE(press(screen, d, setup, "Escape"));
  ASSERT_TRUE(wait_until([&] { return !screen.viewable(setup); }, kLimitMs)) << screen.titles();

  // Home on the frame: the exit command, the program ends.
  ASSERT_TRUE(press(screen, d, frame, "Home"));
  int status = -1;
  EXPECT_TRUE(app.ended(&status)) << "Home did not end 4070; " << screen.titles();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}


// The frame's size follows the screen (the size rule: height (R + 1) ×
// 740 / 1024, width (B + 1) × 1024 / 768 of the desktop's right and
// bottom edges, 1025 × 739 from 1024 × 768 up), and the spool dialog's
// prompt fits its strip on every screen.
struct ScreenCase {
  const char* screen;
  const char* frame;  // "WIDTHxHEIGHT" as xdotool prints it
};

// Failure output names the case.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.screen; }

// The bounds of dark pixels (text) in a rectangle of a picture.
struct Ink {
  bool found = false;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

Ink dark_ink(cairo_surface_t* s, int x0, int y0, int x1, int y1) {
  Ink ink;
  if (!s) return ink;
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  for (int y = y0; y < std::min(y1, cairo_image_surface_get_height(s)); ++y)
    for (int xx = x0; xx < std::min(x1, cairo_image_surface_get_width(s)); ++xx) {
      uint32_t p = *reinterpret_cast<const uint32_t*>(px + y * stride + xx * 4);
      int lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
      if (lum >= 90) continue;
      ink.found = true;
      ink.left = std::min(ink.left, xx);
      ink.right = std::max(ink.right, xx);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

class Xvfb4070Screens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Xvfb4070Screens, FrameSizeAndSpoolPrompt) {
  const ScreenCase& c = GetParam();
  OwnScreen own(std::string(c.screen) + "x24");
  ASSERT_NO_FATAL_FAILURE(own.start());
  const std::string& d = own.display();
  XWindows& screen = own.screen();
  Program4070 app(screen, d);
  uint32_t frame = 0;
  ASSERT_NO_FATAL_FAILURE(await_frame(app, screen, frame));
  std::string geometry = x(d, "getwindowgeometry " + std::to_string(frame));
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find(std::string("Geometry: ") + c.frame + "\n"), std::string::npos) << geometry;

  // Ctrl+P: the spool dialog asks whether to print.
  ASSERT_TRUE(press(screen, d, frame, "ctrl+p"));
  const std::string spool_title = reinterpret_cast<const char*>(u8"スプール制御");
  uint32_t spool = 0;
  ASSERT_TRUE(wait_until([&] { return (spool = screen.find(spool_title)) != 0; }, kLimitMs))
      << "no spool dialog after Ctrl+P; " << screen.titles();
  // The prompt strip, from the dialog's template (346 x 38 units, the
  // strip at (2, 2), 156 x 20, 12-point font: units of 2 pixels each way,
  // fewer across where the screen is narrower than the dialog) inside a
  // modal frame of 3 pixels and a caption of 18.
  int at_x = -1, at_y = -1, width = 0, height = 0;
  std::string spool_geometry = x(d, "getwindowgeometry " + std::to_string(spool));
  std::sscanf(spool_geometry.c_str() + std::min(spool_geometry.size(), spool_geometry.find("Position: ") + 10), "%d,%d",
              &at_x, &at_y);
  std::sscanf(spool_geometry.c_str() + std::min(spool_geometry.size(), spool_geometry.find("Geometry: ") + 10), "%dx%d",
              &width, &height);
  int screen_w = 0, screen_h = 0;
  std::sscanf(c.screen, "%dx%d", &screen_w, &screen_h);
  EXPECT_GE(at_x, 0) << "the dialog is off the screen: " << spool_geometry;
  EXPECT_GE(at_y, 0) << "the dialog is off the screen: " << spool_geometry;
  EXPECT_LE(at_x + width, screen_w) << "the dialog runs off the screen: " << spool_geometry;
  EXPECT_LE(at_y + height, screen_h) << "the dialog runs off the screen: " << spool_geometry;
  const double across = std::min(2.0, (width - 6) / 346.0);
  const int left = at_x + 3 + static_cast<int>(2 * across), top = at_y + 3 + 18 + 4;
  const int right = left + static_cast<int>(156 * across), bottom = top + 40;
  Ink ink;
  bool prompted = wait_until(
      [&] {
        cairo_surface_t* shot = screen.picture();
        ink = dark_ink(shot, left + 3, top + 3, right - 3, bottom - 3);
        if (shot) cairo_surface_destroy(shot);
        return ink.found && ink.right - ink.left > 150;
      },
      kLimitMs);
  fs::path artifacts = YORB_ARTIFACTS;
  fs::create_directories(artifacts);
  if (cairo_surface_t* all = screen.picture()) {
    cairo_surface_write_to_png(all, (artifacts / ("4070_xvfb_spool_" + std::string(c.screen) + ".png")).c_str());
    cairo_surface_destroy(all);
  }
  ASSERT_TRUE(prompted) << "no prompt drawn";
  // The text ends before the strip does: nothing of "取消=9)" is cut
  // off. (A desktop 1024 pixels wide asks for a 20-pixel caption, which
  // at 96 dpi is wider than this strip: there the prompt must be smaller.)
  EXPECT_LT(ink.bottom - ink.top + 1, 18) << "the prompt is drawn in a font too large for its strip";
  EXPECT_LE(ink.right, right - 3 - 5) << "the prompt runs to the strip's end";
  ASSERT_TRUE(press(screen, d, spool, "Escape"));
  ASSERT_TRUE(wait_until([&] { return !screen.viewable(spool); }, kLimitMs)) << screen.titles();
  ASSERT_TRUE(press(screen, d, frame, "Home"));
  int status = -1;
  EXPECT_TRUE(app.ended(&status)) << "Home did not end 4070; " << screen.titles();
}

INSTANTIATE_TEST_SUITE_P(Screens, Xvfb4070Screens,
                         ::testing::Values(ScreenCase{"640x480", "641x463"}, ScreenCase{"800x600", "801x578"},
                                           ScreenCase{"1024x768", "1025x739"}, ScreenCase{"1280x1024", "1025x739"}),
                         [](const auto& info) { return std::string("Screen") + info.param.screen; });

// A window on the screen, as xdotool tells it: its place.
struct Place {
  int x = -1, y = -1;
};
Place position_of(const std::string& display, uint32_t window) {
  std::string g = x(display, "getwindowgeometry " + std::to_string(window));
  Place p;
  size_t at = g.find("Position: ");
  if (at != std::string::npos) std::sscanf(g.c_str() + at + 10, "%d,%d", &p.x, &p.y);
  return p;
}

// 4070 under a window manager (openbox): the frame stays at (0, 0) when
// the window manager moves it, the calendar is painted without a click and
// belongs to the frame, the window manager can minimise and restore the
// frame, Shift+F11 opens the hard copy dialog, Home ends the program.
TEST(Xvfb4070, UnderAWindowManager) {
  OwnScreen own;
  ASSERT_NO_FATAL_FAILURE(own.start());
  const std::string& d = own.display();
  XWindows& screen = own.screen();
  testsupport::WindowManager wm(d);
  ASSERT_TRUE(wm.ready()) << "openbox did not take the screen";
  Program4070 app(screen, d);
  uint32_t frame = 0;
  ASSERT_NO_FATAL_FAILURE(await_frame(app, screen, frame));
  ASSERT_TRUE(wait_until([&] { return screen.viewable(frame); }, kLimitMs));
  std::string geometry = x(d, "getwindowgeometry " + std::to_string(frame));
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 1025x739"), std::string::npos) << geometry;

  // The window manager moves the frame: it comes back to (0, 0). (The
  // calendar opened after the move shows that 4070 has read it.)
  x(d, "windowmove " + std::to_string(frame) + " 120 90");
  uint32_t calendar = open_calendar(screen, d, frame);
  ASSERT_NE(calendar, 0u) << "no calendar after Alt+I; " << screen.titles();
  EXPECT_TRUE(wait_until(
      [&] {
        Place p = position_of(d, frame);
        return p.x == 0 && p.y == 0;
      },
      kLimitMs))
      << "the frame stayed where the window manager moved it: " << x(d, "getwindowgeometry " + std::to_string(frame));
  // Painted on its own (no click), and it belongs to the frame.
  EXPECT_TRUE(calendar_painted(screen, calendar));
  fs::path artifacts = YORB_ARTIFACTS;
  fs::create_directories(artifacts);
  if (cairo_surface_t* all = screen.picture()) {
    cairo_surface_write_to_png(all, (artifacts / "4070_xvfb_openbox_calendar.png").c_str());
    cairo_surface_destroy(all);
  }
  char frame_hex[32];
  std::snprintf(frame_hex, sizeof frame_hex, "0x%x", frame);
  EXPECT_NE(run("DISPLAY=" + d + " xprop -id " + std::to_string(calendar) + " WM_TRANSIENT_FOR").find(frame_hex),
            std::string::npos)
      << "the calendar does not belong to the frame";
  ASSERT_TRUE(press(screen, d, calendar, "Escape"));
  ASSERT_TRUE(wait_until([&] { return !screen.viewable(calendar); }, kLimitMs)) << screen.titles();

  // Minimised and restored by the window manager.
  x(d, "windowminimize " + std::to_string(frame));
  EXPECT_TRUE(wait_until([&] { return !screen.viewable(frame); }, kLimitMs)) << "not minimised";
  x(d, "windowactivate " + std::to_string(frame));
  EXPECT_TRUE(wait_until([&] { return screen.viewable(frame); }, kLimitMs)) << "not restored";

  EXPECT_TRUE(hard_copy_dialog_opens_and_closes(screen, d, frame));

  ASSERT_TRUE(press(screen, d, frame, "Home"));
  int status = -1;
  EXPECT_TRUE(app.ended(&status)) << "Home did not end 4070; " << screen.titles();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

// Keys typed ahead, at 0 ms between keys, with no click and nobody giving
// the focus: without a window manager (as the run command's display runs)
// and under one that gives new windows no focus. The frame takes the
// focus itself; the calendar opened and closed in one burst leaves the
// frame answering; Ctrl+P, 9, Enter, Home in one burst opens the spool
// dialog, cancels it and ends the program.
struct BurstCase {
  const char* name;
  bool window_manager;
};

void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class Xvfb4070Bursts : public OwnScreenTest<BurstCase> {};

TEST_P(Xvfb4070Bursts, KeysTypedAheadReachTheirWindowsWhole) {
  const std::string& d = own.display();
  XWindows& screen = own.screen();
  std::unique_ptr<testsupport::WindowManager> wm;
  if (GetParam().window_manager) {
    wm = std::make_unique<testsupport::WindowManager>(d, testsupport::WindowManager::NewWindows::Unfocused);
    ASSERT_TRUE(wm->ready()) << "openbox did not take the screen";
  }
  Program4070 app(screen, d);
  uint32_t frame = 0;
  ASSERT_NO_FATAL_FAILURE(await_frame(app, screen, frame));
  // Nobody gives the frame the focus: it takes it.
  ASSERT_TRUE(wait_until([&] { return screen.focus() == frame; }, kLimitMs))
      << "the frame has no input focus: " << screen.focus();
  // (The frame painted: the program reads keys.)
  ASSERT_TRUE(guides_painted(screen, frame));

  // The calendar opened and closed at once; the frame has the focus again.
  x(d, "key --delay 0 alt+i Escape");
  const std::string calendar_title = reinterpret_cast<const char*>(u8"カレンダー");
  const std::string spool_title = reinterpret_cast<const char*>(u8"スプール制御");
  EXPECT_TRUE(wait_until([&] { return screen.focus() == frame && screen.find(calendar_title) == 0; }, kLimitMs))
      << "after the calendar's burst: " << screen.titles();

  // The spool dialog opened, cancelled with 9 and Enter, and Home.
  x(d, "key --delay 0 ctrl+p 9 Return Home");
  int status = -1;
  bool ended = app.ended(&status);
  EXPECT_TRUE(ended) << "the burst did not end 4070; " << screen.titles();
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Focus, Xvfb4070Bursts,
                         ::testing::Values(BurstCase{"NoWindowManager", false}, BurstCase{"OpenboxWithoutNewFocus", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A burst of 300 keys at 0 ms into the frame (letters, which the frame
// ignores), then Alt+I: the calendar comes within seconds of the end of
// typing, also when the program was stopped all the while the burst was
// typed (busy: every key waiting at once).
struct TypedAheadCase {
  const char* name;
  bool stopped;
};

void PrintTo(const TypedAheadCase& c, std::ostream* os) { *os << c.name; }

class Xvfb4070TypedAhead : public OwnScreenTest<TypedAheadCase> {};

TEST_P(Xvfb4070TypedAhead, ABurstOf300KeysIsAnsweredAtOnce) {
  const std::string& d = own.display();
  XWindows& screen = own.screen();
  Program4070 app(screen, d);
  uint32_t frame = 0;
  ASSERT_NO_FATAL_FAILURE(await_frame(app, screen, frame));
  ASSERT_TRUE(wait_until([&] { return screen.focus() == frame; }, kLimitMs)) << "the frame has no input focus";
  ASSERT_TRUE(guides_painted(screen, frame));
  std::string letters;
  for (int i = 0; i < 300; ++i) letters += static_cast<char>('a' + i * 7 % 26);
  if (GetParam().stopped) ::kill(app.pid(), SIGSTOP);
  const long started = testsupport::monotonic_ms();
  x(d, "type --delay 0 " + letters);
  x(d, "key --delay 0 alt+i");
  const long typed = testsupport::monotonic_ms();
  if (GetParam().stopped) ::kill(app.pid(), SIGCONT);
  const std::string calendar_title = reinterpret_cast<const char*>(u8"カレンダー");
  uint32_t calendar = 0;
  EXPECT_TRUE(wait_until([&] { return (calendar = screen.find(calendar_title)) != 0; }, kLimitMs))
      << "no calendar after the burst; " << screen.titles();
  std::printf("%s: typed in %ld ms, the calendar %ld ms after\n", GetParam().name, typed - started,
              testsupport::monotonic_ms() - typed);
  ASSERT_NE(calendar, 0u);
  ASSERT_TRUE(press(screen, d, calendar, "Escape"));
  ASSERT_TRUE(wait_until([&] { return !screen.viewable(calendar); }, kLimitMs)) << screen.titles();
  ASSERT_TRUE(press(screen, d, frame, "Home"));
  int status = -1;
  EXPECT_TRUE(app.ended(&status)) << "Home did not end 4070; " << screen.titles();
}

INSTANTIATE_TEST_SUITE_P(Bursts, Xvfb4070TypedAhead,
                         ::testing::Values(TypedAheadCase{"Running", false}, TypedAheadCase{"StoppedWhileTyped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// 4070 started while another program has the keyboard: its first window
// takes the keyboard only when that program started it (a window of its
// parent process, as a terminal's), never from a program the person has
// gone on typing in. Without a window manager, where nothing else decides.
struct StarterCase {
  const char* name;
  bool started_from_it;
};

void PrintTo(const StarterCase& c, std::ostream* os) { *os << c.name; }

class Xvfb4070FirstFocus : public OwnScreenTest<StarterCase> {};

TEST_P(Xvfb4070FirstFocus, TheFirstWindowTakesTheKeyboardOnlyFromItsStarter) {
  const std::string& d = own.display();
  XWindows& screen = own.screen();
  testsupport::OtherClient other(d);
  ASSERT_TRUE(other.connected());
  ASSERT_TRUE(wait_until([&] { return other.shown(); }, kLimitMs));
  // A terminal names its process on its window; this test process starts 4070.
  if (GetParam().started_from_it)
    run("DISPLAY=" + d + " xprop -id " + std::to_string(other.window()) + " -f _NET_WM_PID 32c -set _NET_WM_PID " +
        std::to_string(::getpid()));
  other.take_focus();
  ASSERT_TRUE(wait_until([&] { return screen.focus() == other.window(); }, kLimitMs));
  Program4070 app(screen, d);
  uint32_t frame = 0;
  ASSERT_NO_FATAL_FAILURE(await_frame(app, screen, frame));
  // Painted: the frame has been shown and the focus decided.
  ASSERT_TRUE(guides_painted(screen, frame));
  if (GetParam().started_from_it) {
    EXPECT_TRUE(wait_until([&] { return screen.focus() == frame; }, kLimitMs)) << "the frame took no keyboard";
  } else {
    EXPECT_EQ(screen.focus(), other.window()) << "the frame took the keyboard from the other program";
    // Its caption is not drawn active meanwhile.
    save_picture(screen, frame, "4070_xvfb_without_keyboard.png");
    other.forget_typed();
    x(d, "type --delay 0 abc");
    EXPECT_TRUE(wait_until([&] { return other.typed() == "abc"; }, kLimitMs)) << other.typed();
  }
  screen.give_focus(frame);
  ASSERT_TRUE(press(screen, d, frame, "Home"));
  int status = -1;
  EXPECT_TRUE(app.ended(&status)) << "Home did not end 4070; " << screen.titles();
}

INSTANTIATE_TEST_SUITE_P(Starters, Xvfb4070FirstFocus,
                         ::testing::Values(StarterCase{"StartedFromTheFocusedProgram", true},
                                           StarterCase{"AnotherProgramTypedIn", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
