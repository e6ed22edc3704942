// Open-file-description byte locks.
#include "platform/btrieve/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace btrieve {
namespace {

// Sets, changes or removes the lock on one byte without waiting; a conflict fails at once. Zeroing
// the struct matters, since these locks require l_pid to be 0.
bool set_lock(int fd, short type, off_t at) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

LockFile::~LockFile() {
  if (m_fd >= 0) ::close(m_fd);
}

int LockFile::open(const std::string& path) {
  m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  m_writable = m_fd >= 0;
  // Only missing write permission leads to the read-only attempt; other errors, such as ENOENT,
  // are returned as they are.
  if (m_fd < 0 && (errno == EACCES || errno == EROFS)) m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return m_fd >= 0 ? 0 : errno;
}

bool LockFile::try_lock(off_t at, bool exclusive) {
  if (exclusive && !m_writable) return false;
  return set_lock(m_fd, exclusive ? F_WRLCK : F_RDLCK, at);
}

void LockFile::unlock(off_t at) { set_lock(m_fd, F_UNLCK, at); }

bool LockFile::held_elsewhere(off_t at) const {
  struct flock fl = {};
  // A read-only descriptor asks with a shared lock, and so learns of exclusive holders only.
  fl.l_type = m_writable ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  if (fcntl(m_fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

void LockFile::close_inherited() {
  if (m_fd >= 0) ::close(m_fd);
  // Keeps the destructor from closing the same number again.
  m_fd = -1;
}

}  // namespace btrieve
