#include "platform/fs/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform::fs {
namespace {

std::atomic<unsigned> g_serial{0};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `dir` is still the file open as `fd`.
bool still_named(int dir, const std::string& name, int fd) {
  struct stat by_fd, by_name;
  return ::fstat(fd, &by_fd) == 0 && ::fstatat(dir, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(by_fd, by_name);
}

int lock(int fd, int how) {
  int r;
  while ((r = ::flock(fd, how)) != 0 && errno == EINTR) {
  }
  return r;
}

// No file system answers these for a folder sync it cannot do.
bool sync_unsupported(int error) { return error == EINVAL || error == EROFS || error == ENOTSUP || error == EBADF; }

}  // namespace

WholeFile::WholeFile(int dir, std::string name, mode_t mode, Temp temp)
    : m_dir(dir), m_name(std::move(name)), m_held(temp.held) {
  // A short name of its own beside the final one, so that a final name of
  // the longest length still gets a temporary name.
  size_t slash = m_name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : m_name.substr(0, slash + 1);
  int error = EEXIST;
  for (int tries = 0; tries < 100 && m_fd < 0; ++tries) {
    m_temp = folder + temp.prefix + std::to_string(::getpid()) + "-" + std::to_string(g_serial++);
    // Read and write when held: file systems that keep these locks as
    // record locks give an exclusive one only to a writer.
    int fd = ::openat(m_dir, m_temp.c_str(), (m_held ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode);
    if (fd < 0) {
      error = errno;
      if (error == EEXIST) continue;
      break;
    }
    if (m_held) {
      // Held until the file is renamed or removed; a file system without
      // these locks leaves it unheld, and no sweep removes an unheld file
      // there either (its own lock fails the same way). A sweep may have
      // found it unheld before the lock was taken and removed it: then
      // another name.
      if (lock(fd, LOCK_EX) != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
        error = errno;
        ::unlinkat(m_dir, m_temp.c_str(), 0);
        ::close(fd);
        break;
      }
      if (!still_named(m_dir, m_temp, fd)) {
        ::close(fd);
        continue;
      }
    }
    m_fd = fd;
  }
  if (m_fd < 0) {
    m_error = error;
    m_temp.clear();
  }
}

WholeFile::~WholeFile() { discard(); }

bool WholeFile::write(const void* data, size_t size) {
  if (m_fd < 0 || m_failed) return false;
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(m_fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_error = n < 0 ? errno : ENOSPC;
      m_failed = true;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

WholeFile::Placed WholeFile::place(bool replace, bool durable) {
  if (m_fd < 0) return Placed::failed;
  auto failed = [&](int error) {
    m_error = error;
    discard();
    return Placed::failed;
  };
  if (m_failed) return failed(m_error);
  if (durable && ::fsync(m_fd) != 0) return failed(errno);
  // A held file stays open, and so locked, until it has its final name;
  // any other is closed first so that an error the close reports counts.
  if (!m_held) {
    int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) return failed(errno);
  }
  const char* from = m_temp.c_str();
  const char* to = m_name.c_str();
  if (replace) {
    if (::renameat(m_dir, from, m_dir, to) != 0) return failed(errno);
  } else if (::renameat2(m_dir, from, m_dir, to, RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) {
      discard();
      return Placed::name_taken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failed(errno);
    // A file system without the no-replace rename: a link fails just as
    // well when the name is taken.
    if (::linkat(m_dir, from, m_dir, to, 0) == 0) {
      ::unlinkat(m_dir, from, 0);
    } else if (errno == EEXIST) {
      discard();
      return Placed::name_taken;
    } else {
      // No links either: the name is looked at just before the rename.
      struct stat st;
      if (::fstatat(m_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        discard();
        return Placed::name_taken;
      }
      if (::renameat(m_dir, from, m_dir, to) != 0) return failed(errno);
    }
  }
  m_temp.clear();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (durable) {
    // The rename itself reaches the disk with the folder.
    size_t slash = m_name.rfind('/');
    int folder = slash == std::string::npos
                     ? (m_dir == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : ::dup(m_dir))
                     : ::openat(m_dir, m_name.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return failed(errno);
    bool synced = ::fsync(folder) == 0 || sync_unsupported(errno);
    int error = errno;
    ::close(folder);
    if (!synced) return failed(error);
  }
  return Placed::ok;
}

void WholeFile::discard() {
  // Removed while still held, so no sweep takes it for a file left behind.
  if (!m_temp.empty()) ::unlinkat(m_dir, m_temp.c_str(), 0);
  m_temp.clear();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void remove_unheld_temps(int dir, const char* prefix) {
  size_t prefix_size = std::strlen(prefix);
  int copy = ::dup(dir);
  if (copy < 0) return;
  DIR* d = ::fdopendir(copy);
  if (!d) {
    ::close(copy);
    return;
  }
  ::rewinddir(d);
  while (struct dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, prefix, prefix_size) != 0) continue;
    int fd = ::openat(dir, e->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Nobody holds it: its writer is gone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock(fd, LOCK_EX | LOCK_NB) == 0 &&
        still_named(dir, e->d_name, fd))
      ::unlinkat(dir, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace platform::fs
