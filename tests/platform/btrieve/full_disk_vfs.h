// An SQLite file layer over the default one, made the default for the test
// process, whose writes to chosen files fail as on a full disk: a full file
// system for one data file (its log) at a time, without mounting one.
#pragma once
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace btrtest {

// Puts itself between SQLite and the default file layer, passing calls on but answering writes to
// files with a chosen name prefix with SQLITE_FULL. get() has to run before a test opens its
// connections, because a connection takes its file layer when it opens. From then on open() gives
// each file the method table m_io, whose functions find the real file through inner() and io().
// The prefix is one setting for the whole process and is looked up at each write, so fill() and
// clear() also act on files already open.
class FullDiskVfs {
 public:
  // The layer of this process, made the default at the first call; it
  // passes everything through until fill() is called.
  static FullDiskVfs& get() {
    static FullDiskVfs* vfs = new FullDiskVfs;  // connections may outlive any scope
    return *vfs;
  }
  // Writes to files whose names start with `prefix` fail (SQLITE_FULL).
  void fill(const std::string& prefix) { m_full = prefix; }
  // An empty prefix means no failures. The write function tests for that first, since comparing
  // zero characters would match every name.
  void clear() { m_full.clear(); }

 private:
  struct File {
    // Must come first: SQLite knows only a sqlite3_file pointer, which is cast to File and back.
    sqlite3_file base;
    sqlite3_file* real;
    // Borrowed, not copied: SQLite keeps the name given to xOpen valid until the file is closed.
    const char* name;
  };

  FullDiskVfs() {
    m_real = sqlite3_vfs_find(nullptr);
    // Copying the whole structure keeps the limits and version of the real layer; the fields that
    // must differ are replaced below.
    m_vfs = *m_real;
    m_vfs.zName = "btrtest-full-disk";
    m_vfs.pAppData = this;
    // SQLite allocates this many bytes per open file, so there is room for File and, right behind
    // it, the real layer's own file object.
    m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
    m_vfs.xOpen = &FullDiskVfs::open;
    // The real function gets its own sqlite3_vfs, not this one, because it may use fields such as
    // pAppData, which here points to this class. The forwarders below do the same.
    m_vfs.xDelete = [](sqlite3_vfs* v, const char* n, int s) { return real(v)->xDelete(real(v), n, s); };
    m_vfs.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* o) { return real(v)->xAccess(real(v), n, f, o); };
    m_vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int s, char* o) {
      return real(v)->xFullPathname(real(v), n, s, o);
    };
    m_vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return real(v)->xDlOpen(real(v), n); };
    m_vfs.xDlError = [](sqlite3_vfs* v, int s, char* o) { real(v)->xDlError(real(v), s, o); };
    m_vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) { return real(v)->xDlSym(real(v), h, n); };
    m_vfs.xDlClose = [](sqlite3_vfs* v, void* h) { real(v)->xDlClose(real(v), h); };
    m_vfs.xRandomness = [](sqlite3_vfs* v, int s, char* o) { return real(v)->xRandomness(real(v), s, o); };
    m_vfs.xSleep = [](sqlite3_vfs* v, int us) { return real(v)->xSleep(real(v), us); };
    m_vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) { return real(v)->xCurrentTime(real(v), t); };
    m_vfs.xGetLastError = [](sqlite3_vfs* v, int s, char* o) { return real(v)->xGetLastError(real(v), s, o); };
    m_vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) { return real(v)->xCurrentTimeInt64(real(v), t); };
    m_vfs.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
      return real(v)->xSetSystemCall(real(v), n, p);
    };
    m_vfs.xGetSystemCall = [](sqlite3_vfs* v, const char* n) { return real(v)->xGetSystemCall(real(v), n); };
    m_vfs.xNextSystemCall = [](sqlite3_vfs* v, const char* n) { return real(v)->xNextSystemCall(real(v), n); };

    m_io = {};
    // Version 3 tells SQLite that the shared memory methods, which a write-ahead log needs, and
    // xFetch and xUnfetch are present.
    m_io.iVersion = 3;
    m_io.xClose = [](sqlite3_file* f) {
      // The real file is closed only if its open left a method table behind.
      int rc = inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
      f->pMethods = nullptr;
      return rc;
    };
    m_io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return io(f)->xRead(inner(f), b, n, at); };
    m_io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
      // A lambda without captures is needed for a plain C function pointer, so the prefix is
      // reached through get().
      const std::string& full = get().m_full;
      const char* name = reinterpret_cast<File*>(f)->name;
      // The prefix "/tmp/x/F.DBX" also matches "/tmp/x/F.DBX-wal", so writes to the log fail as
      // well. Temporary files, which SQLite opens with a null name, are written as usual.
      if (!full.empty() && name && std::strncmp(name, full.c_str(), full.size()) == 0) return SQLITE_FULL;
      return io(f)->xWrite(inner(f), b, n, at);
    };
    m_io.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return io(f)->xTruncate(inner(f), s); };
    m_io.xSync = [](sqlite3_file* f, int fl) { return io(f)->xSync(inner(f), fl); };
    m_io.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return io(f)->xFileSize(inner(f), s); };
    m_io.xLock = [](sqlite3_file* f, int l) { return io(f)->xLock(inner(f), l); };
    m_io.xUnlock = [](sqlite3_file* f, int l) { return io(f)->xUnlock(inner(f), l); };
    m_io.xCheckReservedLock = [](sqlite3_file* f, int* o) { return io(f)->xCheckReservedLock(inner(f), o); };
    m_io.xFileControl = [](sqlite3_file* f, int op, void* a) { return io(f)->xFileControl(inner(f), op, a); };
    m_io.xSectorSize = [](sqlite3_file* f) { return io(f)->xSectorSize(inner(f)); };
    m_io.xDeviceCharacteristics = [](sqlite3_file* f) { return io(f)->xDeviceCharacteristics(inner(f)); };
    m_io.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
      return io(f)->xShmMap(inner(f), r, s, e, p);
    };
    m_io.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return io(f)->xShmLock(inner(f), o, n, fl); };
    m_io.xShmBarrier = [](sqlite3_file* f) { io(f)->xShmBarrier(inner(f)); };
    m_io.xShmUnmap = [](sqlite3_file* f, int d) { return io(f)->xShmUnmap(inner(f), d); };
    m_io.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return io(f)->xFetch(inner(f), at, n, p); };
    m_io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) { return io(f)->xUnfetch(inner(f), at, p); };
    // Comes last, when both tables are filled in. SQLite keeps the pointer, so the object must
    // live as long as the process; the 1 makes it the default.
    sqlite3_vfs_register(&m_vfs, 1);
  }

  static sqlite3_vfs* real(sqlite3_vfs* v) { return static_cast<FullDiskVfs*>(v->pAppData)->m_real; }
  static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static const sqlite3_io_methods* io(sqlite3_file* f) { return inner(f)->pMethods; }

  static int open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    File* file = reinterpret_cast<File*>(f);
    // The real file object begins straight after File, in the extra bytes requested through
    // szOsFile.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->name = name;
    // SQLite calls xClose only when pMethods is set, so it stays null until the real open has
    // succeeded.
    f->pMethods = nullptr;
    int rc = real(v)->xOpen(real(v), name, file->real, flags, out);
    if (rc == SQLITE_OK && file->real->pMethods) f->pMethods = &static_cast<FullDiskVfs*>(v->pAppData)->m_io;
    return rc;
  }

  sqlite3_vfs* m_real = nullptr;
  sqlite3_vfs m_vfs{};
  sqlite3_io_methods m_io{};
  std::string m_full;
};

}  // namespace btrtest
