// File operations: open, close, create, stat, owner, version, directories,
// reset; and the dispatch of a call.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/btrieve/engine.h"
#include "platform/btrieve/group_commit.h"
#include "platform/btrieve/layouts.h"
#include "platform/btrieve/leftovers.h"
#include "platform/btrieve/paths.h"

namespace btrieve {
namespace {

constexpr char kPosMagic[4] = {'Y', 'B', 'P', 'B'};

// A NUL-terminated text of at most `max` bytes.
std::string text_of(const uint8_t* p, size_t max) {
  if (!p) return {};
  size_t n = 0;
  while (n < max && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The owner name a caller sends: up to 8 bytes, NUL-terminated.
std::string owner_of(const uint8_t* p, uint32_t length) {
  return text_of(p, length < kOwnerNameMax ? length : kOwnerNameMax);
}

int16_t status_from_errno(int e, int16_t otherwise) {
  switch (e) {
    case EACCES:
    case EPERM:
      return kPermissionError;
    case ENOSPC:
      return kDiskFull;
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case ENAMETOOLONG:
      return kInvalidFileName;
    default:
      return otherwise;
  }
}

void write_pos_block(uint8_t* pos, uint32_t id, pid_t pid) {
  std::memset(pos, 0, kPositionBlockSize);
  std::memcpy(pos, kPosMagic, 4);
  uint32_t p = static_cast<uint32_t>(pid);
  std::memcpy(pos + 4, &id, 4);
  std::memcpy(pos + 8, &p, 4);
}

// Gives `from`, on the disk already, the name `path`, whose old file is held
// against openers; the folder is flushed after. Returns errno, else 0.
int take_name(const std::string& from, const std::string& path) {
  // A log left by the old file would be replayed into the new one.
  ::unlink((path + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
  ::unlink((path + "-tx").c_str());
  ::unlink(GroupCounter::path_of(path).c_str());
  if (g_create_probe) g_create_probe(2);
  if (::rename(from.c_str(), path.c_str()) != 0) return errno;
  std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

}  // namespace

int16_t Engine::run(Call& call) {
  return finish_plain_writes(dispatch(call));
}

int16_t Engine::dispatch(Call& call) {
  try {
    switch (call.base) {
      case kOpen: return open(call);
      case kClose: return close(call);
      case kInsert: return insert(call);
      case kUpdate: return update(call);
      case kDelete: return remove(call);
      case kGetEqual: case kGetNext: case kGetPrevious: case kGetGreater: case kGetGreaterOrEqual:
      case kGetLessThan: case kGetLessThanOrEqual: case kGetFirst: case kGetLast:
        return get(call);
      case kCreate: return create(call);
      case kStat: return stat(call);
      case kSetDirectory: return set_directory(call);
      case kGetDirectory: return get_directory(call);
      case kBeginTransaction: return begin_transaction(call);
      case kEndTransaction: return end_transaction(true);
      case kAbortTransaction: return end_transaction(false);
      case kGetPosition: return get_position(call);
      case kGetDirect: return get_direct(call);
      case kStepNext: case kStepFirst: case kStepLast: case kStepPrevious:
        return step(call);
      case kStop: case kReset:
        reset();
        return kOk;
      case kVersion: return version(call);
      case kUnlock: return unlock(call);
      case kSetOwner: return set_owner(call);
      case kClearOwner: return clear_owner(call);
      case kGetNextExtended: case kGetPreviousExtended: case kStepNextExtended: case kStepPreviousExtended:
        return get_extended(call);
      case kInsertExtended: return insert_extended(call);
      default:
        // Extend, supplemental indexes and the later operations are not kept.
        return kInvalidOperation;
    }
  } catch (const std::bad_alloc&) {
    // A write outside a transaction that stopped half way goes back.
    for (auto& f : m_plain_writes)
      if (f->store.in_transaction()) f->store.rollback();
    return kIoError;
  }
}

Handle* Engine::handle_of(const uint8_t* pos) {
  if (!pos || std::memcmp(pos, kPosMagic, 4) != 0) return nullptr;
  uint32_t id = 0, pid = 0;
  std::memcpy(&id, pos + 4, 4);
  std::memcpy(&pid, pos + 8, 4);
  if (pid != static_cast<uint32_t>(m_c.pid)) return nullptr;
  auto it = m_c.handles.find(id);
  return it == m_c.handles.end() ? nullptr : it->second.get();
}

namespace {

// A file of its own account that was made before files were kept to their
// owner loses other accounts' access when it is brought up to date, with
// its log and index beside it.
void keep_to_owner(const std::string& path, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) == 0) return;
  fchmod(fd, 0600);
  for (const char* beside : {"-wal", "-shm"}) {
    int other = ::open((path + beside).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other < 0) continue;
    if (fstat(other, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) fchmod(other, 0600);
    ::close(other);
  }
}

// The open byte; taken again for a moment when the last process to close
// the file, or one bringing it up to date, holds it alone just then.
bool take_open_byte(LockFile& f, bool exclusive) {
  constexpr int kTries = 20;
  for (int tries = 0; tries < kTries; ++tries) {
    if (f.try_lock(kOpenLockByte, exclusive)) return true;
    struct timespec delay = {0, 1000000L};
    nanosleep(&delay, nullptr);
  }
  return false;
}

// The last process to close the file takes its count away, as SQLite its
// index: no other process has the file open while the byte is ours alone.
void let_go_of_count(SharedFile& f) {
  if (f.counter.mapped() && f.locks_fd.try_lock(kOpenLockByte, true)) {
    follow_file(f);
    f.counter.remove(f.path);
  }
}

}  // namespace

int16_t Engine::open(Call& call) {
  if (!call.pos) return kPositionBlockError;
  int8_t mode = call.key_no;
  if (mode > kOpenNormal || mode < kOpenExclusive) return kModeError;
  bool exclusive = mode == kOpenExclusive;
  if (static_cast<int>(m_c.handles.size()) >= m_c.options.max_files) return kFileTableFull;
  std::string path = native_path(text_of(call.key, call.key_length), m_c.current_directory);
  if (path.empty()) return kInvalidFileName;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return status_from_errno(errno, kFileNotFound);
  if (S_ISDIR(st.st_mode)) return kInvalidFileName;

  std::shared_ptr<SharedFile> f;
  auto it = m_c.files.find(FileIdentity{st.st_dev, st.st_ino});
  if (it != m_c.files.end()) {
    f = it->second;
    if (f->exclusive || (exclusive && f->handles > 0)) return kFileInUse;
    if (exclusive && !f->locks_fd.try_lock(kOpenLockByte, true)) return kFileInUse;
  } else {
    f = std::make_shared<SharedFile>();
    f->path = path;
    if (int e = f->locks_fd.open(path)) return status_from_errno(e, kIoError);
    struct stat fst;
    if (fstat(f->locks_fd.fd(), &fst) != 0) return kIoError;
    f->id = FileIdentity{fst.st_dev, fst.st_ino};
    if (!take_open_byte(f->locks_fd, exclusive)) return kFileInUse;
    // The count is mapped while the open byte is held: the last process to
    // close the file removes it only when it can take that byte alone.
    // No room for it is answered (with nothing left behind); without it
    // the file is served, looking at its journal folder each time.
    if (int16_t s = f->counter.map(path, f->locks_fd)) return s;
    // A commit over several files that a dead process left half done is
    // finished (or undone) before anyone reads the file; a live one's
    // journals are waited for when the file is touched.
    if (int16_t s = settle_groups(path, f->journals, &f->counter,
                                  [this](const std::string& p) { return lock_file_here(p); })) {
      if (s != kFileInUse) {
        let_go_of_count(*f);
        return s;
      }
    }
    remove_dead_writers_leftovers(path, &f->locks_fd);
    if (int16_t s = f->store.open(path, !f->locks_fd.writable())) {
      let_go_of_count(*f);
      return s;
    }
    m_c.files[f->id] = f;
  }

  auto refuse = [&](int16_t status) {
    if (exclusive && f->handles == 0) f->locks_fd.try_lock(kOpenLockByte, false);
    drop_if_unused(f);
    return status;
  };
  if (f->store.def().page_size > m_c.options.max_page_size) return refuse(kPageSizeError);
  bool owner_read_only = false;
  if (f->store.has_owner() && !f->store.check_owner(owner_of(call.data, *call.length))) {
    // Reading without the name is allowed where the mode says so, but
    // sealed records cannot be read without it.
    int mode_of_owner = f->store.owner_mode();
    bool readable = mode_of_owner == kOwnerReadOnlyFree || (mode_of_owner == kOwnerReadOnlyEncrypted && !f->store.sealed());
    if (!readable) return refuse(kInvalidOwner);
    owner_read_only = true;
  }

  if (f->handles == 0 && !f->in_transaction) {
    if (int16_t s = bring_up_to_date(*f, owner_read_only ? std::string() : owner_of(call.data, *call.length), exclusive)) {
      return refuse(s);
    }
  }

  auto h = std::make_unique<Handle>();
  h->id = m_c.next_handle++;
  if (m_c.next_handle == 0) m_c.next_handle = 1;
  h->file = f;
  h->mode = mode;
  h->read_only = mode == kOpenReadOnly || owner_read_only || f->store.read_only();
  f->handles++;
  if (exclusive) f->exclusive = true;
  write_pos_block(call.pos, h->id, m_c.pid);
  m_c.handles[h->id] = std::move(h);
  return kOk;
}

// A file of an older layout takes the current one, and an owner kept in the
// clear its hash (with sealed records where its mode asks), while no other
// process has the file open.
int16_t Engine::bring_up_to_date(SharedFile& f, const std::string& owner, bool exclusive) {
  Store& store = f.store;
  bool clear_owner = store.has_owner() && !store.owner_hashed() && !owner.empty();
  if (!store.outdated() && !clear_owner) return kOk;
  if (!f.locks_fd.writable() || !f.locks_fd.try_lock(kOpenLockByte, true)) return kOk;
  int16_t s = store.upgrade();
  if (s == kOk && clear_owner) s = store.set_owner(owner, store.owner_mode());
  if (s == kOk) keep_to_owner(f.path, f.locks_fd.fd());
  if (!exclusive) f.locks_fd.try_lock(kOpenLockByte, false);
  return s;
}

int16_t Engine::close(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  close_handle(h->id);
  std::memset(call.pos, 0, 4);
  return kOk;
}

void Engine::close_handle(uint32_t id) {
  auto it = m_c.handles.find(id);
  if (it == m_c.handles.end()) return;
  Handle& h = *it->second;
  release_locks(h);
  std::shared_ptr<SharedFile> f = h.file;
  f->handles--;
  if (h.mode == kOpenExclusive) {
    f->exclusive = false;
    // A transaction may still keep the file: back to a shared open.
    f->locks_fd.try_lock(kOpenLockByte, false);
  }
  m_c.handles.erase(it);
  drop_if_unused(f);
}

LockFile* Engine::lock_file_here(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  auto it = m_c.files.find(FileIdentity{st.st_dev, st.st_ino});
  return it == m_c.files.end() ? nullptr : &it->second->locks_fd;
}

void Engine::drop_if_unused(const std::shared_ptr<SharedFile>& f) {
  if (f->handles > 0 || f->in_transaction) return;
  auto it = m_c.files.find(f->id);
  if (it == m_c.files.end() || it->second != f) return;
  let_go_of_count(*f);
  m_c.files.erase(it);
}

void Engine::reset() {
  if (m_c.tx.active) end_transaction(false);
  std::vector<uint32_t> ids;
  for (auto& [id, h] : m_c.handles) ids.push_back(id);
  for (uint32_t id : ids) close_handle(id);
}

int16_t Engine::hold_unopened(const std::string& path, const struct stat& st, LockFile& held, int16_t io_error) {
  if (S_ISDIR(st.st_mode)) return kInvalidFileName;
  if (m_c.files.count(FileIdentity{st.st_dev, st.st_ino})) return kFileInUse;
  if (int e = held.open(path)) return status_from_errno(e, io_error);
  if (!held.try_lock(kOpenLockByte, true)) return kFileInUse;
  return kOk;
}

int16_t Engine::hold_data_file(const std::string& path, const struct stat& st, LockFile& held, int16_t io_error) {
  if (int16_t s = hold_unopened(path, st, held, io_error)) return s;
  // The other files of a group commit it took part in get their part.
  JournalWatch watch;
  return settle_groups(path, watch, nullptr, [this](const std::string& p) { return lock_file_here(p); });
}

int16_t Engine::create(Call& call) {
  std::string path = native_path(text_of(call.key, call.key_length), m_c.current_directory);
  if (path.empty()) return kInvalidFileName;
  FileDef def;
  if (int16_t s = parse_file_def(call.data, *call.length, def)) return s;
  if (def.page_size > m_c.options.max_page_size) return kPageSizeError;

  // The file being replaced must be open nowhere.
  LockFile old;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (call.key_no == -1) return kFileAlreadyExists;
    if (int16_t s = hold_data_file(path, st, old, kCreateIoError)) return s;
  } else if (errno != ENOENT) {
    return status_from_errno(errno, kCreateIoError);
  }
  remove_dead_writers_leftovers(path, old.fd() >= 0 ? &old : nullptr);

  static std::atomic<unsigned> counter{0};
  std::string tmp = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  LockFile writing;
  int16_t s = Store::create(tmp, def, writing);
  if (s != kOk) {
    ::unlink(tmp.c_str());
    ::unlink((tmp + "-wal").c_str());
    ::unlink((tmp + "-shm").c_str());
    return s == kFileNotFound ? kCreateIoError : s;
  }
  int tfd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (tfd >= 0) {
    fsync(tfd);
    ::close(tfd);
  }
  if (int e = take_name(tmp, path)) {
    ::unlink(tmp.c_str());
    return status_from_errno(e, kCreateIoError);
  }
  return kOk;
}

int16_t Engine::replace(const std::string& new_file, const std::string& data_file) {
  std::string from = native_path(new_file, m_c.current_directory);
  std::string path = native_path(data_file, m_c.current_directory);
  if (from.empty() || path.empty()) return kInvalidFileName;
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) return status_from_errno(errno, kFileNotFound);
  // Both open nowhere, held so until the new file has the name: an opener
  // of the data file meanwhile waits, then finds the new one.
  LockFile fresh, old;
  if (int16_t s = hold_unopened(from, st, fresh, kIoError)) return s;
  if (::stat(path.c_str(), &st) == 0) {
    if (int16_t s = hold_data_file(path, st, old, kIoError)) return s;
  } else if (errno != ENOENT) {
    return status_from_errno(errno, kIoError);
  }
  // A log of the new file is folded into it (its last connection does
  // that as it closes); then it is on the disk before it takes the name.
  if (::access((from + "-wal").c_str(), F_OK) == 0) {
    Store fold;
    if (int16_t s = fold.open(from, false)) return s;
  }
  ::unlink((from + "-shm").c_str());
  int nfd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (nfd < 0 || fsync(nfd) != 0) {
    int e = errno;
    if (nfd >= 0) ::close(nfd);
    return status_from_errno(e, kIoError);
  }
  ::close(nfd);
  if (int e = take_name(from, path)) return status_from_errno(e, kIoError);
  return kOk;
}

int16_t Engine::stat(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  if (int16_t s = touch(*h, false, false)) return s;
  const FileDef& def = h->file->store.def();
  size_t need = def.stat_size();
  if (!call.data || *call.length < need) return kDataBufferTooShort;
  uint32_t records = 0;
  std::vector<uint32_t> uniques;
  if (int16_t s = h->file->store.count(records, uniques)) return s;
  def.write_stat(call.data, records, uniques);
  *call.length = static_cast<uint32_t>(need);
  return kOk;
}

int16_t Engine::set_owner(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  if (h->read_only) return kAccessDenied;
  if (m_c.tx.active) return kOperationNotAllowed;
  std::string name = owner_of(call.data, *call.length);
  if (name.empty() || name != text_of(call.key, call.key_length < kOwnerNameMax ? call.key_length : kOwnerNameMax)) {
    return kInvalidOwner;
  }
  if (call.key_no < kOwnerAllAccess || call.key_no > kOwnerReadOnlyEncrypted) return kInvalidOperation;
  if (h->file->store.has_owner()) return kOwnerAlreadySet;
  // Sealing rewrites every record: no other process may have the file open
  // with the records in their old form.
  bool seal = call.key_no == kOwnerAllEncrypted || call.key_no == kOwnerReadOnlyEncrypted;
  if (seal && h->file->locks_fd.held_elsewhere(kOpenLockByte)) return kFileInUse;
  return h->file->store.set_owner(name, call.key_no);
}

int16_t Engine::clear_owner(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  if (h->read_only) return kAccessDenied;
  if (m_c.tx.active) return kOperationNotAllowed;
  if (!h->file->store.has_owner()) return kOk;
  if (h->file->store.sealed() && h->file->locks_fd.held_elsewhere(kOpenLockByte)) return kFileInUse;
  return h->file->store.set_owner({}, 0);
}

int16_t Engine::version(Call& call) {
  if (!call.data || *call.length < 5) return kDataBufferTooShort;
  const uint8_t reply[5] = {6, 0, 15, 0, 'N'};
  std::memcpy(call.data, reply, sizeof reply);
  *call.length = sizeof reply;
  return kOk;
}

int16_t Engine::set_directory(Call& call) {
  std::string path = native_path(text_of(call.key, call.key_length), m_c.current_directory);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDirectoryError;
  m_c.current_directory = path;
  return kOk;
}

int16_t Engine::get_directory(Call& call) {
  std::string dir = m_c.current_directory;
  if (dir.empty()) {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return kDirectoryError;
    dir = buf;
  }
  if (!call.key || dir.size() + 1 > call.key_length) return kKeyBufferTooShort;
  std::memcpy(call.key, dir.c_str(), dir.size() + 1);
  return kOk;
}

}  // namespace btrieve
