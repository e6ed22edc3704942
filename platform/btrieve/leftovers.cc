// Removing what dead writers left beside a data file.
#include "platform/btrieve/leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

namespace btrieve {

void (*g_create_probe)(int step) = nullptr;

namespace {

// A decimal number at the start of `s` (taken off it); false when there is none.
bool take_number(std::string_view& s, long& out) {
  size_t n = 0;
  out = 0;
  while (n < s.size() && n < 10 && s[n] >= '0' && s[n] <= '9') out = out * 10 + (s[n++] - '0');
  if (n == 0 || (n < s.size() && s[n] >= '0' && s[n] <= '9')) return false;
  s.remove_prefix(n);
  return true;
}

bool take(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// Whether a create (of this machine or another sharing the folder) is
// still writing the new file `stem`.
bool being_written(const std::string& stem) {
  LockFile f;
  if (int e = f.open(stem)) return e != ENOENT;
  return !f.try_lock(kWritingLockByte, true);
}

}  // namespace

bool writer_gone(long pid, const std::string& leftover) {
  if (pid <= 0 || pid > INT_MAX || pid == getpid()) return false;
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return false;
  if (errno == ESRCH) return true;
  // The pid is now another account's process: a leftover of this account
  // was not written by it.
  struct stat st;
  return errno == EPERM && ::lstat(leftover.c_str(), &st) == 0 && st.st_uid == geteuid();
}

void remove_dead_writers_leftovers(const std::string& path, const LockFile* data) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    if (std::string_view(e->d_name).substr(0, base.size()) == base) names.emplace_back(e->d_name);
  }
  ::closedir(d);

  for (const std::string& name : names) {
    std::string full = dir + "/" + name;
    std::string_view rest = std::string_view(name).substr(base.size());
    long pid = 0, n = 0;
    if (take(rest, ".new-")) {
      // A create's new file "<file>.new-<pid>-<n>", its log and index.
      if (!take_number(rest, pid) || !take(rest, "-") || !take_number(rest, n)) continue;
      if (!rest.empty() && rest != "-wal" && rest != "-shm" && rest != "-journal") continue;
      std::string stem = full.substr(0, full.size() - rest.size());
      if (writer_gone(pid, full) && !being_written(stem)) ::unlink(full.c_str());
    } else if (take(rest, "-tx.new-")) {
      // A commit journal being written; its writer holds the commit byte
      // of the data file.
      if (!take_number(rest, pid) || !rest.empty()) continue;
      if (writer_gone(pid, full) && !(data && data->held_elsewhere(kCommitLockByte))) ::unlink(full.c_str());
    }
  }
}

}  // namespace btrieve
