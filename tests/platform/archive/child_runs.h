// Archiver commands run by archive_child, a program of their own: several
// at one moment through a gate, and part files watched for as they appear
// so that a child can be stopped or killed while it writes.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixture.h"

extern char** environ;

namespace archivetest {

// Where a command writes a file under a temporary name.
inline bool is_part_name(const std::string& name) { return name.rfind(".~part-", 0) == 0; }

inline std::vector<std::string> part_files(const fsys::path& dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (fsys::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (is_part_name(it->path().filename().string())) v.push_back(it->path().filename().string());
  return v;
}

// Part files that already hold data: their writer is past making them.
inline std::vector<std::string> written_part_files(const fsys::path& dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (const auto& name : part_files(dir))
    if (fsys::file_size(dir / name, ec) > 0 && !ec) v.push_back(name);
  return v;
}

struct Child {
  pid_t pid = -1;
  fsys::path out, err;
};

// Starts `archive_child` on drive folder `c` with `line`; with `gate` (the
// read end of a pipe) it waits for that pipe to close.
inline Child start_child(const fsys::path& c, const std::string& line, const fsys::path& logs, int gate = -1) {
  static int serial = 0;
  Child ch;
  ch.out = logs / ("child-" + std::to_string(++serial) + ".out");
  ch.err = logs / ("child-" + std::to_string(serial) + ".err");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, ch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, ch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ARCHIVE_CHILD_GATE=", 0) != 0) env.push_back(*e);
  if (gate >= 0) env.push_back("ARCHIVE_CHILD_GATE=" + std::to_string(gate));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = ARCHIVE_CHILD_PATH, folder = c.string(), command = line;
  char* argv[] = {program.data(), folder.data(), command.data(), nullptr};
  if (posix_spawn(&ch.pid, program.c_str(), &fa, nullptr, argv, envp.data()) != 0) ch.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return ch;
}

// The archiver's result of an ended child; -signal when a signal ended it.
inline int finish_child(Child& ch) {
  int status = 0;
  while (::waitpid(ch.pid, &status, 0) < 0 && errno == EINTR) {
  }
  ch.pid = -1;
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  std::string err = read_file(ch.err);
  return err.empty() ? -1000 : static_cast<int>(std::strtol(err.c_str(), nullptr, 16));
}

// Watches a folder for new part files (inotify), so that a child writing
// one is caught while it does.
class PartWatch {
 public:
  explicit PartWatch(const fsys::path& dir) : m_dir(dir), m_fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (m_fd >= 0) inotify_add_watch(m_fd, dir.c_str(), IN_CREATE | IN_MODIFY);
  }
  ~PartWatch() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // Waits until a part file in the folder holds data or `pid` has ended
  // (false then), at most `limit_ms`.
  bool wait(pid_t pid, int limit_ms = 120000) {
    for (int waited = 0; waited < limit_ms; waited += 50) {
      if (!written_part_files(m_dir).empty()) return true;
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
        return !written_part_files(m_dir).empty();
      struct pollfd p = {m_fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char buf[4096];
        while (::read(m_fd, buf, sizeof buf) > 0) {
        }
      }
    }
    return false;
  }

 private:
  fsys::path m_dir;
  int m_fd;
};

}  // namespace archivetest
