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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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

TEST(Xvfb4070, StartsDrivenByRealKeysAndEndsWithHome) {
  testsupport::Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string& d = server.display();
  XWindows screen(d);
  ASSERT_TRUE(screen.connected()) << d;

  char tmpl[] = "/tmp/x4070XXXXXX";
  fs::path root = ::mkdtemp(tmpl);
  fs::path data = root / "drives" / "C" / "R77140" / "DATA";
  fs::create_directories(data);
  fs::create_directories(root / "drives" / "A");
  fs::copy_file(YORB_SAMPLE_PALETTE, data / "PALETTE");
  fs::path settings = root / "settings.conf";
  std::ofstream(settings) << "DriveRoot=" << (root / "drives").string() << "\nDrives=A:removable;C:fixed\n"
                          << "RegistryFile=" << (root / "REGISTRY.DAT").string() << "\nComputerName=T01\n";
  std::vector<std::string> env = {"R77140_SETTINGS=" + settings.string(), "DISPLAY=" + d};
  pid_t reg = spawn({YORB_REGISTER_TOOL}, env);
  int status = -1;
  ASSERT_GT(reg, 0);
  ::waitpid(reg, &status, 0);
  ASSERT_EQ(status, 0);

  pid_t app = spawn({YORB_4070}, env);
  ASSERT_GT(app, 0);
  // However the test ends, the program does not outlive it.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (::kill(pid, 0) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reaper{app};
  const std::string title = reinterpret_cast<const char*>(u8"グリモ32 4070");
  uint32_t frame = 0;
  ASSERT_TRUE(wait_until([&] { return (frame = screen.find(title)) != 0; }, kLimitMs)) << "no 4070 window; "
                                                                                      << screen.titles();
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
  ASSERT_TRUE(press(screen, d, frame, "alt+i"));
  const std::string calendar_title = reinterpret_cast<const char*>(u8"カレンダー");
  uint32_t calendar = 0;
  ASSERT_TRUE(wait_until([&] { return (calendar = screen.find(calendar_title)) != 0; }, kLimitMs))
      << "no calendar after Alt+I; " << screen.titles();
  int silver = 0;
  bool calendar_painted = wait_until(
      [&] {
        cairo_surface_t* shot = screen.picture(calendar);
        silver = count_colour(shot, 0, 0, 1 << 16, 1 << 16, 0xC0C0C0);
        if (shot) cairo_surface_destroy(shot);
        return silver > 10000;
      },
      kLimitMs);
  EXPECT_TRUE(calendar_painted) << "the calendar was not painted: " << silver << " silver pixels";
  if (cairo_surface_t* all = screen.picture()) {
    cairo_surface_write_to_png(all, (artifacts / "4070_xvfb_calendar.png").c_str());
    cairo_surface_destroy(all);
  }
  ASSERT_TRUE(press(screen, d, calendar, "Escape"));
  ASSERT_TRUE(wait_until([&] { return !screen.viewable(calendar); }, kLimitMs))
      << "the calendar stayed after Escape; " << screen.titles();

  // Home on the frame: the exit command, the program ends.
  ASSERT_TRUE(press(screen, d, frame, "Home"));
  bool ended = wait_until([&] { return ::waitpid(app, &status, WNOHANG) == app; }, kLimitMs);
  if (!ended) {
    ::kill(app, SIGKILL);
    ::waitpid(app, &status, 0);
  }
  EXPECT_TRUE(ended) << "Home did not end 4070; " << screen.titles();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::remove_all(root);
}

}  // namespace
