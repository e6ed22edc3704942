// The shared count of group commits, mapped from its file.
#include "platform/btrieve/group_counter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace btrieve {
namespace {

constexpr size_t kSize = 4096;

}  // namespace

std::string GroupCounter::path_of(const std::string& file) { return file + "-tx.shm"; }

GroupCounter::~GroupCounter() { unmap(); }

bool GroupCounter::map(const std::string& file, uid_t owner, bool writable) {
  unmap();
  std::string path = path_of(file);
  int fd = ::open(path.c_str(), (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == owner && (st.st_mode & 077) == 0;
  if (ok && static_cast<size_t>(st.st_size) < kSize) ok = writable && ftruncate(fd, kSize) == 0;
  void* at = ok ? mmap(nullptr, kSize, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (at == MAP_FAILED) return false;
  m_count = static_cast<volatile uint64_t*>(at);
  m_writable = writable;
  return true;
}

uint64_t GroupCounter::now() const {
  return __atomic_load_n(const_cast<uint64_t*>(m_count), __ATOMIC_ACQUIRE);
}

void GroupCounter::bump() {
  if (m_count && m_writable) __atomic_fetch_add(const_cast<uint64_t*>(m_count), 1, __ATOMIC_SEQ_CST);
}

void GroupCounter::unmap() {
  if (m_count) munmap(const_cast<uint64_t*>(m_count), kSize);
  m_count = nullptr;
}

}  // namespace btrieve
