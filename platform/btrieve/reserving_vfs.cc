// The file layer that reserves SQLite's shared index before it is mapped.
#include "platform/btrieve/reserving_vfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

namespace btrieve {
namespace {

// One wrapped SQLite file system. vfs points back into this object (zName to name, pAppData to the
// object itself), and open files point to io, so a Layer must stay at its address once it is in
// use.
struct Layer {
  sqlite3_vfs vfs{};
  sqlite3_vfs* base = nullptr;
  std::string name;
  sqlite3_io_methods io{};
};

// What SQLite sees as one open file. self has to stay the first member, because SQLite's pointer
// is cast to File and back; the wrapped layer's own file object lies in memory right behind it.
struct File {
  sqlite3_file self;
  sqlite3_file* real;
  const char* name;  // of a main database, else null
};

sqlite3_vfs* base(sqlite3_vfs* v) { return static_cast<Layer*>(v->pAppData)->base; }
sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
const sqlite3_io_methods* io(sqlite3_file* f) { return inner(f)->pMethods; }

// Maps the region once the index file holds it whole with its blocks.
int map_reserved(sqlite3_file* f, int region, int size, int extend, void volatile** pp) {
  // Shared-memory methods exist from version 2 of the method table on; in an older table the field
  // must not even be read.
  if (io(f)->iVersion < 2 || !io(f)->xShmMap) return SQLITE_IOERR_SHMMAP;
  // Asks first without extending. SQLITE_OK with a null *pp means the region does not exist yet; a
  // region already there is returned as it is, with nothing to reserve.
  int rc = io(f)->xShmMap(inner(f), region, size, 0, pp);
  const char* name = reinterpret_cast<File*>(f)->name;
  if (rc != SQLITE_OK || *pp || !extend || !name) return rc;
  // If the index file cannot be opened here, or its name is a symbolic link, the reservation is
  // skipped and the wrapped layer extends the file in its own way.
  int fd = ::open((std::string(name) + "-shm").c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // Covers the file from its start to the end of this region: region 2 with a size of 32768 asks
    // for 98304 bytes. A mapped page without a disk block would raise SIGBUS when written on a
    // full disk; here the shortage shows up as an error code. posix_fallocate returns that code
    // and does not set errno.
    int e = posix_fallocate(fd, 0, static_cast<off_t>(region + 1) * size);
    ::close(fd);
    if (e == ENOSPC || e == EDQUOT || e == EFBIG) return SQLITE_FULL;
    // EOPNOTSUPP and EINVAL can come from a file system that cannot reserve blocks; the work then
    // goes on without a reservation.
    if (e != 0 && e != EOPNOTSUPP && e != EINVAL) return SQLITE_IOERR_SHMSIZE;
  }
  return io(f)->xShmMap(inner(f), region, size, extend, pp);
}

// Fills the one table that all files of a layer share. It claims version 3 whatever the wrapped
// file offers, so the methods added in versions 2 and 3 have to check the real table before they
// forward.
void set_up_io(sqlite3_io_methods& m) {
  m.iVersion = 3;
  m.xClose = [](sqlite3_file* f) {
    int rc = inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
  };
  m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return io(f)->xRead(inner(f), b, n, at); };
  m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) { return io(f)->xWrite(inner(f), b, n, at); };
  m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return io(f)->xTruncate(inner(f), s); };
  m.xSync = [](sqlite3_file* f, int fl) { return io(f)->xSync(inner(f), fl); };
  m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return io(f)->xFileSize(inner(f), s); };
  m.xLock = [](sqlite3_file* f, int l) { return io(f)->xLock(inner(f), l); };
  m.xUnlock = [](sqlite3_file* f, int l) { return io(f)->xUnlock(inner(f), l); };
  m.xCheckReservedLock = [](sqlite3_file* f, int* o) { return io(f)->xCheckReservedLock(inner(f), o); };
  m.xFileControl = [](sqlite3_file* f, int op, void* a) { return io(f)->xFileControl(inner(f), op, a); };
  m.xSectorSize = [](sqlite3_file* f) { return io(f)->xSectorSize(inner(f)); };
  m.xDeviceCharacteristics = [](sqlite3_file* f) { return io(f)->xDeviceCharacteristics(inner(f)); };
  m.xShmMap = map_reserved;
  m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
    return io(f)->iVersion >= 2 ? io(f)->xShmLock(inner(f), o, n, fl) : SQLITE_IOERR_SHMLOCK;
  };
  m.xShmBarrier = [](sqlite3_file* f) {
    if (io(f)->iVersion >= 2) io(f)->xShmBarrier(inner(f));
  };
  m.xShmUnmap = [](sqlite3_file* f, int d) { return io(f)->iVersion >= 2 ? io(f)->xShmUnmap(inner(f), d) : SQLITE_OK; };
  m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
    // For a wrapped file without memory mapping, a null pointer with SQLITE_OK tells SQLite to use
    // xRead instead.
    if (io(f)->iVersion >= 3) return io(f)->xFetch(inner(f), at, n, p);
    *p = nullptr;
    return SQLITE_OK;
  };
  m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
    return io(f)->iVersion >= 3 ? io(f)->xUnfetch(inner(f), at, p) : SQLITE_OK;
  };
}

// SQLite provides szOsFile bytes at f, which make_layer sized for a File plus the wrapped layer's
// object. The name is kept as a pointer: SQLite keeps it valid until the file is closed.
int open_file(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  File* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->name = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
  f->pMethods = nullptr;
  int rc = base(v)->xOpen(base(v), name, file->real, flags, out);
  // The forwarding methods go through the real file's table, so they are attached just when the
  // open succeeded and that table is there.
  if (rc == SQLITE_OK && file->real->pMethods) f->pMethods = &static_cast<Layer*>(v->pAppData)->io;
  return rc;
}

Layer* make_layer(sqlite3_vfs* over, int n) {
  Layer* l = new Layer;  // registered for the life of the process
  l->base = over;
  l->name = "yorb-reserving-" + std::to_string(n);
  // Starts from a copy, so fields not set below, such as the longest path name, stay those of the
  // wrapped layer.
  l->vfs = *over;
  // Takes the lower of the two versions: over a version 2 layer the result stays 2, and the
  // system-call methods below are not installed.
  l->vfs.iVersion = over->iVersion < 3 ? over->iVersion : 3;
  l->vfs.zName = l->name.c_str();
  l->vfs.pAppData = l;
  l->vfs.pNext = nullptr;
  // Must match the layout open_file uses; a smaller value would let the wrapped layer write past
  // SQLite's allocation.
  l->vfs.szOsFile = static_cast<int>(sizeof(File)) + over->szOsFile;
  l->vfs.xOpen = open_file;
  l->vfs.xDelete = [](sqlite3_vfs* v, const char* n, int s) { return base(v)->xDelete(base(v), n, s); };
  l->vfs.xAccess = [](sqlite3_vfs* v, const char* n, int fl, int* o) { return base(v)->xAccess(base(v), n, fl, o); };
  l->vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int s, char* o) {
    return base(v)->xFullPathname(base(v), n, s, o);
  };
  l->vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return base(v)->xDlOpen(base(v), n); };
  l->vfs.xDlError = [](sqlite3_vfs* v, int s, char* o) { base(v)->xDlError(base(v), s, o); };
  l->vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) { return base(v)->xDlSym(base(v), h, n); };
  l->vfs.xDlClose = [](sqlite3_vfs* v, void* h) { base(v)->xDlClose(base(v), h); };
  l->vfs.xRandomness = [](sqlite3_vfs* v, int s, char* o) { return base(v)->xRandomness(base(v), s, o); };
  l->vfs.xSleep = [](sqlite3_vfs* v, int us) { return base(v)->xSleep(base(v), us); };
  l->vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) { return base(v)->xCurrentTime(base(v), t); };
  l->vfs.xGetLastError = [](sqlite3_vfs* v, int s, char* o) { return base(v)->xGetLastError(base(v), s, o); };
  if (l->vfs.iVersion >= 2) {
    l->vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) { return base(v)->xCurrentTimeInt64(base(v), t); };
  }
  if (l->vfs.iVersion >= 3) {
    l->vfs.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
      return base(v)->xSetSystemCall(base(v), n, p);
    };
    l->vfs.xGetSystemCall = [](sqlite3_vfs* v, const char* n) { return base(v)->xGetSystemCall(base(v), n); };
    l->vfs.xNextSystemCall = [](sqlite3_vfs* v, const char* n) { return base(v)->xNextSystemCall(base(v), n); };
  }
  set_up_io(l->io);
  return l;
}

}  // namespace

// Wraps whatever file system is SQLite's default at the time of the call, once for each such
// default. The lock covers lookup and registration together, so two threads cannot register two
// layers over the same one. The result is null when there is no default or registration fails.
const char* reserving_vfs_name() {
  static std::mutex mutex;
  static std::map<sqlite3_vfs*, Layer*> layers;
  std::lock_guard<std::mutex> lock(mutex);
  sqlite3_vfs* current = sqlite3_vfs_find(nullptr);
  if (!current) return nullptr;
  // The default is already one of these layers, known by its open function; wrapping it again
  // would reserve twice.
  if (current->xOpen == open_file) return current->zName;
  auto it = layers.find(current);
  if (it != layers.end()) return it->second->name.c_str();
  Layer* l = make_layer(current, static_cast<int>(layers.size()));
  // The 0 leaves the default unchanged, so just connections that ask for this name go through the
  // layer.
  if (sqlite3_vfs_register(&l->vfs, 0) != SQLITE_OK) {
    delete l;
    return nullptr;
  }
  layers[current] = l;
  // Stays valid after the return, because a registered layer is not freed.
  return l->name.c_str();
}

}  // namespace btrieve
