// posix_spawn, waiting by process descriptor, and late reaping.
#include "platform/proc/spawn.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <utility>

#include "platform/codepage/sjis.h"
#include "platform/proc/last_error.h"

// Starts programs with posix_spawn and collects their exit status with waitpid. start hands out a
// Process, whose waiting and status calls all go through reap, which records the code once. A
// Process destroyed while its program runs puts the id on a mutex-guarded list shared by the whole
// process, and the next start collects those that have ended. split_command_line stands apart and
// turns a command line into the argument list start takes.
extern char** environ;

namespace platform::proc {
namespace {

namespace cp = platform::codepage;

// Children dropped while still running, reaped when they have ended.
struct Orphans {
  std::mutex mutex;
  std::vector<pid_t> pids;
};

Orphans& orphans() {
  static Orphans o;
  return o;
}

void reap_orphans() {
  auto& o = orphans();
  std::lock_guard lock(o.mutex);
  // waitpid gives 0 while the child runs. Its id (now collected) or -1 (nothing left to wait for)
  // both take the entry off the list.
  std::erase_if(o.pids, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  // A kernel without this call makes it fail; the -1 then returned sends wait_for to plain
  // sleeping.
  long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) return static_cast<int>(fd);
#endif
  return -1;
}

DWORD code_of(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return static_cast<DWORD>(128 + WTERMSIG(status));
  return STILL_ACTIVE;
}

void sleep_ms(int ms) {
  // nanosleep writes the remaining time back into ts, so a sleep cut short by a signal goes on for
  // the rest only.
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  auto blank = [&](size_t at) { return at < s.size() && (s[at] == ' ' || s[at] == '\t'); };
  // The program name: up to the next blank, or between quotes.
  while (blank(i)) ++i;
  if (i >= s.size()) return out;
  std::string word;
  bool quoted = false;
  while (i < s.size() && (quoted || !blank(i))) {
    size_t n = cp::char_length(s, i);
    if (n == 1 && s[i] == '"') {
      quoted = !quoted;
    } else {
      word.append(s.substr(i, n));
    }
    i += n;
  }
  out.push_back(std::move(word));
  for (;;) {
    while (blank(i)) ++i;
    if (i >= s.size()) break;
    word.clear();
    quoted = false;
    while (i < s.size() && (quoted || !blank(i))) {
      size_t n = cp::char_length(s, i);
      if (n == 1 && s[i] == '\\') {
        // Counts the whole run, since its meaning depends on what follows. Two backslashes and a
        // quote add one backslash and leave the quote for the next pass to toggle; three add one
        // backslash and a literal quote. Without a quote all are kept.
        size_t count = 0;
        while (i < s.size() && s[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < s.size() && s[i] == '"') {
          word.append(count / 2, '\\');
          if (count % 2) {
            word += '"';
            ++i;
          }
        } else {
          word.append(count, '\\');
        }
        continue;
      }
      if (n == 1 && s[i] == '"') {
        if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          word += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      word.append(s.substr(i, n));
      i += n;
    }
    out.push_back(std::move(word));
  }
  return out;
}

Process::Process(pid_t pid) : m_pid(pid), m_pidfd(open_pidfd(pid)) {}

Process::Process(Process&& o) noexcept : m_pid(o.m_pid), m_pidfd(o.m_pidfd), m_done(o.m_done), m_code(o.m_code) {
  // With -1 in both fields the source's destructor neither waits nor closes.
  o.m_pid = -1;
  o.m_pidfd = -1;
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    Process old(std::move(*this));  // reaped or handed to the orphans as it goes
    m_pid = std::exchange(o.m_pid, -1);
    m_pidfd = std::exchange(o.m_pidfd, -1);
    m_done = o.m_done;
    m_code = o.m_code;
  }
  return *this;
}

Process::~Process() {
  // The test for a positive id matters: waitpid with -1, the id of a moved-from object, would
  // collect any child.
  if (m_pid > 0 && !m_done && !reap(false)) {
    auto& o = orphans();
    std::lock_guard lock(o.mutex);
    o.pids.push_back(m_pid);
  }
  if (m_pidfd >= 0) ::close(m_pidfd);
}

std::optional<Process> Process::start(const std::vector<std::string>& argv, int* error, const SpawnOptions& options) {
  reap_orphans();
  if (argv.empty() || argv[0].empty()) {
    platform::set_last_error_from_errno(ENOENT);
    if (error) *error = ENOENT;
    return std::nullopt;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these actions out in order. The copy of input_fd to 0 must come before
  // everything from 3 up is closed, or the source descriptor would already be gone.
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  if (options.input_fd >= 0) posix_spawn_file_actions_adddup2(&actions, options.input_fd, 0);
  if (options.quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  int rc = argv[0].find('/') == std::string::npos
               ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
               : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) {
    platform::set_last_error_from_errno(rc);
    if (error) *error = rc;
    return std::nullopt;
  }
  return Process(pid);
}

bool Process::reap(bool block) {
  // Once collected, the id may belong to another process, so it is not waited for again.
  if (m_done) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  m_done = true;
  // On a waitpid error, such as a child already collected elsewhere, the program counts as ended
  // with code 0.
  m_code = r == m_pid ? code_of(status) : 0;
  return true;
}

DWORD Process::exit_code() {
  reap(false);
  return m_code;
}

DWORD Process::wait() {
  reap(true);
  return m_code;
}

std::optional<DWORD> Process::wait_for(int timeout_ms) {
  if (reap(false)) return m_code;
  if (m_pidfd >= 0) {
    // The descriptor turns readable when the program ends, which wakes poll early; the status
    // itself is still collected by the reap below.
    pollfd p{m_pidfd, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
  } else {
    sleep_ms(timeout_ms);
  }
  if (reap(false)) return m_code;
  return std::nullopt;
}

DWORD Process::wait_pumping(const std::function<void()>& pump, int interval_ms) {
  for (;;) {
    if (pump) pump();
    if (auto code = wait_for(interval_ms)) {
      if (pump) pump();  // what arrived while the program ended
      return *code;
    }
  }
}

DWORD platform_error(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
    case EAGAIN:
      return 8;
    case ENOEXEC:
      return 193;
    case ENOSPC:
      return 112;
    case EEXIST:
      return 183;
    default:
      return 31;
  }
}

}  // namespace platform::proc
