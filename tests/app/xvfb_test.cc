// 4070 on a real X server: Xvfb started by this test, the program started
// on a machine of the test's own, driven with real X key events through
// xdotool, and looked at in a screenshot kept for a person
// (build/artifacts/4070_xvfb.png).
#include <gtest/gtest.h>
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::monotonic_ms;
using testsupport::sleep_ms;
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

// Window ids of the server's top-level windows whose name matches.
std::vector<std::string> windows_named(const std::string& display, const std::string& name) {
  std::vector<std::string> ids;
  std::string out = x(display, "search --name '" + name + "'");
  size_t start = 0;
  while (start < out.size()) {
    size_t nl = out.find('\n', start);
    std::string id = out.substr(start, nl - start);
    if (!id.empty()) ids.push_back(id);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return ids;
}

template <class F>
bool wait_for(F done, long limit_ms = 10000) {
  long end = monotonic_ms() + limit_ms;
  while (monotonic_ms() < end) {
    if (done()) return true;
    sleep_ms(100);
  }
  return done();
}

// Pixels of one colour (0xRRGGBB) in a rectangle of the picture.
int count_colour(cairo_surface_t* s, int x0, int y0, int x1, int y1, uint32_t rgb) {
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int xx = x0; xx < x1; ++xx)
      if ((*reinterpret_cast<const uint32_t*>(d + y * stride + xx * 4) & 0xFFFFFF) == rgb) ++n;
  return n;
}

TEST(Xvfb4070, StartsDrivenByRealKeysAndEndsWithHome) {
  testsupport::Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string& d = server.display();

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
  // xdotool speaks UTF-8; the title's tail " 4070" is ASCII.
  const std::string title = reinterpret_cast<const char*>(u8"グリモ32 4070");
  ASSERT_TRUE(wait_for([&] { return !windows_named(d, " 4070$").empty(); })) << "no window";
  std::string frame = windows_named(d, " 4070$")[0];
  std::string geometry = x(d, "getwindowgeometry " + frame);
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 1025x739"), std::string::npos) << geometry;
  EXPECT_EQ(x(d, "getwindowname " + frame), title + "\n");

  // The screenshot: not blank, the bar's prompt and guides in their colours.
  fs::path artifacts = YORB_ARTIFACTS;
  fs::create_directories(artifacts);
  fs::path shot = artifacts / "4070_xvfb.png";
  // The program paints when it is idle: look until the bar is there.
  int guides = 0, prompt = 0;
  size_t distinct = 0;
  for (int attempt = 0; attempt < 20 && (guides <= 2000 || prompt <= 10000); ++attempt) {
    sleep_ms(250);
    run("DISPLAY=" + d + " import -window root -crop 1025x739+0+0 +repage '" + shot.string() + "'");
    cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(png) < 1025) {
      cairo_surface_destroy(png);
      continue;
    }
    cairo_surface_flush(png);
    std::set<uint32_t> colours;
    int stride = cairo_image_surface_get_stride(png);
    const unsigned char* px = cairo_image_surface_get_data(png);
    for (int y = 0; y < 739; y += 3)
      for (int xx = 0; xx < 1025; xx += 3)
        colours.insert(*reinterpret_cast<const uint32_t*>(px + y * stride + xx * 4) & 0xFFFFFF);
    distinct = colours.size();
    // The bar lies below the caption and the menu: guides (colour 17) at
    // the right, the prompt strip (colour 15) over most of the width.
    guides = count_colour(png, 760, 30, 1025, 90, 0xF8F0C8);
    prompt = count_colour(png, 0, 30, 700, 90, 0xE0F0F8);
    cairo_surface_destroy(png);
  }
  EXPECT_GT(distinct, 5u) << "a blank picture";
  EXPECT_GT(guides, 2000) << "guide buttons";
  EXPECT_GT(prompt, 10000) << "prompt strip";

  // The calendar (or, without it, the box that says so) opens from the menu
  // with Alt+I and closes again.
  x(d, "windowfocus --sync " + frame);
  x(d, "key alt+i");
  auto others = [&] {
    auto all = windows_named(d, ".+");
    all.erase(std::remove(all.begin(), all.end(), frame), all.end());
    return all;
  };
  ASSERT_TRUE(wait_for([&] { return !others().empty(); })) << "no calendar";
  fs::path calendar_shot = artifacts / "4070_xvfb_calendar.png";
  run("DISPLAY=" + d + " import -window root -crop 1025x739+0+0 +repage '" + calendar_shot.string() + "'");
  std::string dialog = others()[0];
  x(d, "windowfocus --sync " + dialog);
  x(d, "key Escape");
  if (!wait_for([&] { return others().empty(); }, 3000)) x(d, "key Return");
  EXPECT_TRUE(wait_for([&] { return others().empty(); })) << "the calendar stayed";

  // Home on the frame: the exit command, the program ends.
  x(d, "windowfocus --sync " + frame);
  x(d, "key Home");
  bool ended = wait_for([&] { return ::waitpid(app, &status, WNOHANG) == app; });
  if (!ended) {
    ::kill(app, SIGKILL);
    ::waitpid(app, &status, 0);
  }
  EXPECT_TRUE(ended) << "Home did not end 4070";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::remove_all(root);
}

}  // namespace
