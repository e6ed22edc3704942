#include "platform/archive/archive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace platform::archive {
namespace {

// <chrono> cannot be compiled for code page 932 (its micro sign), so POSIX.
int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void pause_ms(int64_t ms) {
  struct timespec ts = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool same_content_stamp(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Read and write where the file allows it: file systems that keep these
// locks as record locks give an exclusive one only to a writer. An archive
// without write permission is still replaced by the rename.
int open_archive(const std::filesystem::path& archive) {
  int fd = ::open(archive.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EISDIR || errno == EPERM))
    fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  return fd;
}

}  // namespace

ArchiveLock::~ArchiveLock() { release(); }

void ArchiveLock::release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

ArchiveLock::State ArchiveLock::take(const std::filesystem::path& archive, int wait_ms) {
  release();
  const int64_t deadline = now_ms() + wait_ms;
  int64_t pause = 1;
  for (;;) {
    m_fd = open_archive(archive);
    if (m_fd < 0) return errno == ENOENT ? State::absent : State::failed;
    int r;
    while ((r = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0 && errno == EWOULDBLOCK) {
      // Another update holds it: look again a little later.
      release();
      if (now_ms() >= deadline) return State::busy;
      pause_ms(pause);
      pause = std::min<int64_t>(pause * 2, 100);
      continue;
    }
    // A file system without these locks: the check before the rename
    // (unchanged()) is all there is.
    struct stat by_name;
    if (::fstat(m_fd, &m_taken) != 0) {
      release();
      return State::failed;
    }
    if (::stat(archive.c_str(), &by_name) == 0 && same_file(m_taken, by_name)) return State::locked;
    // The update we waited for renamed its new archive over the name: that
    // one is the archive now.
    release();
    if (now_ms() >= deadline) return State::busy;
  }
}

bool ArchiveLock::unchanged(const std::filesystem::path& archive) const {
  struct stat now, by_name;
  return m_fd >= 0 && ::fstat(m_fd, &now) == 0 && ::stat(archive.c_str(), &by_name) == 0 &&
         same_file(m_taken, by_name) && same_file(now, m_taken) && same_content_stamp(now, m_taken);
}

}  // namespace platform::archive
