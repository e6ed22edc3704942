#include "platform/fs/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform::fs {
namespace {

std::atomic<unsigned> g_serial{0};

}  // namespace

WholeFile::WholeFile(int dir, std::string name, mode_t mode) : m_dir(dir), m_name(std::move(name)) {
  // A short name of its own beside the final one, so that a final name of
  // the longest length still gets a temporary name.
  size_t slash = m_name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : m_name.substr(0, slash + 1);
  for (int tries = 0; tries < 100 && m_fd < 0; ++tries) {
    m_temp = folder + ".~part-" + std::to_string(::getpid()) + "-" + std::to_string(g_serial++);
    m_fd = ::openat(m_dir, m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (m_fd < 0 && errno != EEXIST) break;
  }
  if (m_fd < 0) {
    m_error = errno;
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

bool WholeFile::commit() {
  if (m_fd < 0) return false;
  bool ok = !m_failed;
  if (::close(m_fd) != 0 && ok) ok = false, m_error = errno;
  m_fd = -1;
  if (ok && ::renameat(m_dir, m_temp.c_str(), m_dir, m_name.c_str()) == 0) {
    m_temp.clear();
    return true;
  }
  if (ok) m_error = errno;
  discard();
  return false;
}

void WholeFile::discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temp.empty()) ::unlinkat(m_dir, m_temp.c_str(), 0);
  m_temp.clear();
}

}  // namespace platform::fs
