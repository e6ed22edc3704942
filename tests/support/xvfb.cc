#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/x_windows.h"

extern char** environ;

namespace testsupport {

namespace {

// However busy the machine, a server that has not answered in this time
// is not coming.
constexpr long kStartLimitMs = 60000;

}  // namespace

Xvfb::Xvfb(const std::string& screen) {
  // The server picks a free display itself and writes its number to the
  // pipe once it accepts connections: test programs side by side never
  // race for a display, and nobody guesses when the server is ready.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const int child_fd = std::max(fds[0], fds[1]) + 1;  // dup2 clears close-on-exec there
  const std::string fd_text = std::to_string(child_fd);
  const char* argv[] = {"Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                        nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], child_fd);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return;
  }
  std::string number;
  const long end = monotonic_ms() + kStartLimitMs;
  bool ended = false;
  while (number.find('\n') == std::string::npos && !ended) {
    long left = end - monotonic_ms();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[32];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0)
      number.append(buf, static_cast<size_t>(n));
    else
      ended = true;  // the server closed the pipe: it ended without a display
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return;
  }
  m_pid = pid;
  m_display = ":" + number.substr(0, number.find('\n'));
}

Xvfb::~Xvfb() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
}

void Xvfb::kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

XClient::XClient(const std::string& display, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> env_store = {"DISPLAY=" + display};
  env_store.insert(env_store.end(), env.begin(), env.end());
  auto named = [&](const std::string& kv) {
    for (const auto& e : env_store)
      if (kv.compare(0, kv.find('=') + 1, e, 0, e.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!named(*e)) env_store.push_back(*e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0) m_pid = pid;
}

void XClient::kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

void XClient::signal(int sig) {
  if (m_pid > 0) ::kill(m_pid, sig);
}

WindowManager::WindowManager(const std::string& display, NewWindows new_windows) {
  std::vector<std::string> args = {"openbox", "--sm-disable"};
  // Its log goes to the cache folder: ours, never the user's home.
  char tmpl[] = "/tmp/openboxXXXXXX";
  if (!::mkdtemp(tmpl)) return;
  m_config_dir = tmpl;
  if (new_windows == NewWindows::Unfocused) {
    std::ofstream(m_config_dir + "/rc.xml") << "<?xml version=\"1.0\"?>\n"
                                               "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                                               "  <focus><focusNew>no</focusNew><followMouse>no</followMouse></focus>\n"
                                               "</openbox_config>\n";
    args.insert(args.end(), {"--config-file", m_config_dir + "/rc.xml"});
  }
  // Openbox names itself on the root early in its start-up, before it has
  // read its settings; a window mapped then may wait unhandled until some
  // other event wakes it. It runs the start-up command right before its
  // event loop, so the file that command makes is the sign it is ready.
  const std::string started = m_config_dir + "/started";
  args.insert(args.end(), {"--startup", "touch " + started});
  m_client = std::make_unique<XClient>(display, args, std::vector<std::string>{"XDG_CACHE_HOME=" + m_config_dir});
  m_ready = m_client->started() && wait_until([&] { return std::filesystem::exists(started); }, kStartLimitMs);
}

WindowManager::~WindowManager() {
  m_client.reset();
  if (!m_config_dir.empty()) std::filesystem::remove_all(m_config_dir);
}

std::string shell_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  for (size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (p) ::pclose(p);
  return out;
}

long monotonic_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

}  // namespace testsupport
