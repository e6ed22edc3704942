// The shared count of group commits, mapped from its file.
#include "platform/btrieve/group_counter.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/btrieve/journals.h"
#include "platform/btrieve/layouts.h"
#include "platform/btrieve/mapping_guard.h"

namespace btrieve {
namespace {

constexpr size_t kSize = 4096;
// How long an opener waits for another that is making or joining the count.
constexpr int kSetupTries = 200;

off_t inode_byte(ino_t ino) { return kCounterInodeBase + static_cast<off_t>(ino & 0xffffffffu); }

bool no_room(int e) { return e == ENOSPC || e == EDQUOT || e == EFBIG; }

int16_t status_of(int e) { return no_room(e) ? kDiskFull : kIoError; }

bool take_setup_byte(LockFile& data) {
  for (int tries = 0; tries < kSetupTries; ++tries) {
    if (data.try_lock(kCounterSetupByte, true)) return true;
    struct timespec delay = {0, 1000000L};
    nanosleep(&delay, nullptr);
  }
  return false;
}

const char* kShared = "the processes that have the data file open share another count";

}  // namespace

std::string GroupCounter::path_of(const std::string& file) { return file + "-tx.shm"; }

GroupCounter::~GroupCounter() { unmap(); }

int16_t GroupCounter::map(const std::string& file, LockFile& data) {
  unmap();
  struct stat st;
  // Only the data file's own account makes or shares the count (its file
  // is no other account's to read); a descriptor that cannot write the
  // data file cannot tell who shares one.
  if (!data.writable() || fstat(data.fd(), &st) != 0 || st.st_uid != geteuid()) return kOk;
  if (!take_setup_byte(data)) return kOk;
  m_data = &data;
  std::string path = path_of(file);
  int16_t s = data.held_elsewhere(kCounterLockByte) ? join(path) : make(path);
  data.unlock(kCounterSetupByte);
  if (!mapped()) m_data = nullptr;
  return s;
}

int16_t GroupCounter::join(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  const char* why = nullptr;
  if (fd < 0) {
    why = errno == ENOENT ? "gone while the data file is open" : std::strerror(errno);
  } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
             static_cast<size_t>(st.st_size) < kSize || !m_data->held_elsewhere(inode_byte(st.st_ino))) {
    why = kShared;
  }
  if (why) {
    if (fd >= 0) ::close(fd);
    std::string text = std::string(why) + "; group commits over the file wait until they have all closed it";
    journal_message(path, text.c_str());
    return kOk;
  }
  int16_t s = take(fd, false);
  ::close(fd);
  return s;
}

int16_t GroupCounter::make(const std::string& path) {
  // Whatever is in the way is not shared by anyone now: the account's own
  // goes, another account's is named.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (st.st_uid != geteuid()) {
      std::string text = "of " + account_name(st.st_uid) +
                         ", which only that account or the administrator may remove; group commits over the file "
                         "are refused until it is gone";
      journal_message(path, text.c_str());
      return kOk;
    }
    if ((S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0 && errno != ENOENT) {
      std::string text = std::string("cannot be removed (") + std::strerror(errno) +
                         "); group commits over the file are refused until it is gone";
      journal_message(path, text.c_str());
      return kOk;
    }
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A folder this account may not write keeps no count: the file is
    // served without one.
    if (errno == EACCES || errno == EPERM || errno == EROFS) return kOk;
    return status_of(errno);
  }
  // Its space is reserved and written before it is mapped: no access
  // through the mapping needs a block the disk may not have.
  static const char zeros[kSize] = {};
  int e = posix_fallocate(fd, 0, kSize);
  if (e == 0 && pwrite(fd, zeros, kSize, 0) != static_cast<ssize_t>(kSize)) e = errno ? errno : EIO;
  int16_t s = e == 0 ? take(fd, true) : status_of(e);
  ::close(fd);
  if (!mapped()) ::unlink(path.c_str());
  return s;
}

int16_t GroupCounter::take(int fd, bool made) {
  struct stat st;
  if (fstat(fd, &st) != 0) return made ? kIoError : kOk;
  void* at = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (at == MAP_FAILED) return made ? status_of(errno) : kOk;
  int guard = guard_page(at);
  if (guard < 0 || !m_data->try_lock(kCounterLockByte, false) || !m_data->try_lock(inode_byte(st.st_ino), false)) {
    unguard_page(guard);
    munmap(at, kSize);
    m_data->unlock(kCounterLockByte);
    return made ? kIoError : kOk;
  }
  m_count = static_cast<volatile uint64_t*>(at);
  m_guard = guard;
  m_dev = st.st_dev;
  m_ino = st.st_ino;
  return kOk;
}

bool GroupCounter::read(uint64_t& out) {
  if (!m_count) return false;
  uint64_t v = __atomic_load_n(const_cast<uint64_t*>(m_count), __ATOMIC_ACQUIRE);
  if (page_lost(m_guard)) {
    unmap();
    return false;
  }
  out = v;
  return true;
}

bool GroupCounter::bump() {
  if (!m_count) return false;
  __atomic_fetch_add(const_cast<uint64_t*>(m_count), 1, __ATOMIC_SEQ_CST);
  if (page_lost(m_guard)) {
    unmap();
    return false;
  }
  return true;
}

bool GroupCounter::still_in_place(const std::string& file) {
  if (!m_count) return false;
  struct stat st;
  if (::lstat(path_of(file).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == m_dev && st.st_ino == m_ino &&
      static_cast<size_t>(st.st_size) >= kSize) {
    return true;
  }
  unmap();
  return false;
}

void GroupCounter::unmap() {
  if (!m_count) return;
  unguard_page(m_guard);
  munmap(const_cast<uint64_t*>(m_count), kSize);
  m_count = nullptr;
  m_guard = -1;
  if (m_data && m_data->fd() >= 0) {
    m_data->unlock(kCounterLockByte);
    m_data->unlock(inode_byte(m_ino));
  }
  m_data = nullptr;
}

void GroupCounter::remove(const std::string& file) {
  if (!m_count) return;
  std::string path = path_of(file);
  struct stat st;
  bool mine = ::lstat(path.c_str(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino;
  unmap();
  if (mine) ::unlink(path.c_str());
}

}  // namespace btrieve
