// An Xvfb server of the test's own on a free display (the server picks
// it), ready for clients once made and stopped with the object; and small
// helpers of the display tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class Xvfb {
 public:
  // `screen` as Xvfb takes it: "1280x1024x24". display() is empty when
  // the server could not start.
  explicit Xvfb(const std::string& screen = "1280x1024x24");
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return m_display; }
  // Ends the server at once (SIGKILL: as if it crashed) and reaps it.
  void kill();

 private:
  int m_pid = -1;
  std::string m_display;
};

// A program of the test's own on its display (an input method server, a
// window manager), ended by kill() or with the object.
class XClient {
 public:
  // `env` entries ("NAME=value") are added to this process's environment.
  XClient(const std::string& display, const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ~XClient() { kill(); }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool started() const { return m_pid > 0; }
  // Ends it at once (SIGKILL: as if it crashed) and reaps it.
  void kill();
  // Sends it a signal (SIGSTOP: it hangs).
  void signal(int sig);

 private:
  int m_pid = -1;
};

// A window manager (openbox) on the display, ready once it handles
// events (its start-up is over); ended with the object. It keeps its log (and, when it gives new
// windows no focus, its settings) in a folder of its own, removed with it.
class WindowManager {
 public:
  enum class NewWindows { Focused, Unfocused };
  explicit WindowManager(const std::string& display, NewWindows new_windows = NewWindows::Focused);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // Started and handling the windows mapped from now on.
  bool ready() const { return m_ready; }

 private:
  std::string m_config_dir;
  std::unique_ptr<XClient> m_client;
  bool m_ready = false;
};

// A shell command's standard output.
std::string shell_output(const std::string& command);
// The monotonic clock in milliseconds.
long monotonic_ms();

}  // namespace testsupport
