// Temporary file beside the destination, renamed into place at the end.
#include "common/util/file/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace yorb::file {
namespace {

constexpr const char* kTemporaryHead = ".~yorb-";
constexpr size_t kUniqueTail = 6;  // mkstemp's XXXXXX
// Room for the head, the tail and the separator within a file name.
constexpr size_t kNameInTemporary = 200;

// ".~yorb-<destination's name>-": the temporary files of one destination.
std::string temporary_prefix(const std::filesystem::path& destination) {
  return std::string(kTemporaryHead) + destination.filename().string().substr(0, kNameInTemporary) + "-";
}

// A writer holds its temporary file locked until it is renamed or removed;
// a file of this destination that nobody holds was left by a writer that
// died, and goes.
void remove_abandoned(const std::filesystem::path& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    const size_t length = std::strlen(e->d_name);
    if (length != prefix.size() + kUniqueTail || std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const std::filesystem::path path = folder / e->d_name;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

bool PendingFile::open() {
  discard();
  auto native = native_path(m_destination);
  if (!native || !native->has_filename()) return false;
  m_native = *native;
  const std::string prefix = temporary_prefix(m_native);
  remove_abandoned(m_native.parent_path(), prefix);
  // A sweep of another writer may take the file between its creation and
  // its lock: a file found unlinked under the lock is made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string name = (m_native.parent_path() / (prefix + std::string(kUniqueTail, 'X'))).string();
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    struct stat st {};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    // mkstemp makes the file private; give it the mode a new file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_lock < 0) {
      ::unlink(name.c_str());
      ::close(fd);
      return false;
    }
    m_temporary = name;
    m_handle = fd;
    return true;
  }
  return false;
}

bool PendingFile::close() {
  if (m_handle == HFILE_ERROR) return true;
  HFILE file = m_handle;
  m_handle = HFILE_ERROR;
  return close_file(file);
}

bool PendingFile::commit() {
  if (m_temporary.empty()) return false;
  if (!close()) {
    discard();
    return false;
  }
  if (::rename(m_temporary.c_str(), m_native.c_str()) != 0) {
    discard();
    return false;
  }
  m_temporary.clear();
  release_lock();
  return true;
}

void PendingFile::discard() {
  close();
  if (!m_temporary.empty()) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
  }
  release_lock();
}

void PendingFile::release_lock() {
  if (m_lock >= 0) ::close(m_lock);
  m_lock = -1;
}

}  // namespace yorb::file
