// The writes through which SQLite lengthens its shared index.
//
// The reservation goes through SQLite's own descriptor: a descriptor of
// our own on the index, once closed, would drop the process's POSIX locks
// on it, SQLite's among them.
#include "platform/btrieve/index_reserve.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <type_traits>

namespace btrieve {
namespace {

constexpr off_t kPage = 4096;

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using Write = ssize_t (*)(int, const void*, size_t);

Pwrite g_pwrite = nullptr;
Pwrite g_pwrite64 = nullptr;
Write g_write = nullptr;

// A one-byte write at the end of a page: the page is reserved first.
bool reserve(int fd, size_t n, off_t at) {
  if (n != 1 || at % kPage != kPage - 1) return true;
  int e = posix_fallocate(fd, at - (kPage - 1), kPage);
  if (e == 0 || e == EOPNOTSUPP || e == EINVAL) return true;
  errno = e;
  return false;
}

ssize_t pwrite_reserving(int fd, const void* buf, size_t n, off_t at) {
  return reserve(fd, n, at) ? g_pwrite(fd, buf, n, at) : -1;
}

ssize_t pwrite64_reserving(int fd, const void* buf, size_t n, off_t at) {
  return reserve(fd, n, at) ? g_pwrite64(fd, buf, n, at) : -1;
}

ssize_t write_reserving(int fd, const void* buf, size_t n) {
  if (n == 1) {
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && !reserve(fd, n, at)) return -1;
  }
  return g_write(fd, buf, n);
}

}  // namespace

void reserve_index_pages() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* unix_vfs = sqlite3_vfs_find("unix");
    if (!unix_vfs || unix_vfs->iVersion < 3 || !unix_vfs->xSetSystemCall) return;
    auto take = [&](const char* name, auto& saved, sqlite3_syscall_ptr ours) {
      sqlite3_syscall_ptr now = unix_vfs->xGetSystemCall(unix_vfs, name);
      if (!now) return;
      saved = reinterpret_cast<std::remove_reference_t<decltype(saved)>>(now);
      unix_vfs->xSetSystemCall(unix_vfs, name, ours);
    };
    take("pwrite", g_pwrite, reinterpret_cast<sqlite3_syscall_ptr>(pwrite_reserving));
    take("pwrite64", g_pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(pwrite64_reserving));
    take("write", g_write, reinterpret_cast<sqlite3_syscall_ptr>(write_reserving));
  });
}

}  // namespace btrieve
