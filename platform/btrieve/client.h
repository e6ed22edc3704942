// The manager's state in this process: the open files (one per file
// identity, shared by every handle on it), the handles behind the callers'
// position blocks with their positions and record locks, the transaction
// and the start options. One client per process; a forked child starts
// with an empty one.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/btrieve/group_counter.h"
#include "platform/btrieve/journals.h"
#include "platform/btrieve/lock_file.h"
#include "platform/btrieve/position_set.h"
#include "platform/btrieve/store.h"

namespace btrieve {

struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// A record lock of this process: which handle holds it and how.
struct RecordLock {
  uint32_t handle = 0;
  bool multiple = false;
  bool in_transaction = false;
};

// One data file as this process has it open: the storage connection, the
// lock descriptor and the record locks of all its handles. Locks are kept
// per file identity because the lock descriptor belongs to the process.
struct SharedFile {
  FileIdentity id;
  std::string path;
  LockFile locks_fd;
  Store store;
  int handles = 0;
  bool exclusive = false;      // opened exclusively (then by one handle)
  bool in_transaction = false;  // enlisted in this process's transaction
  bool holds_transaction_byte = false;
  std::unordered_map<int64_t, RecordLock> locks;
  PositionSet touched;  // positions written in the transaction
  JournalWatch journals;  // group commits beside it, as last found settled
  GroupCounter counter;   // of group commits, shared with the other processes
  // A write outside a transaction holds the storage's write lock from its
  // look at the journals to its end (a storage transaction of its own).
  bool plain_write = false;
};

// Where a handle stands. Logical: on a key path, at a (sort form,
// sequence) pair, or before the first / after the last entry. Physical: at
// a position, or before the first / after the last record.
struct Currency {
  // kGap: at a deleted entry, whose neighbours next and previous still find.
  enum class Logical { kNone, kOn, kGap, kBeforeFirst, kAfterLast };
  enum class Physical { kNone, kOn, kGap, kBeforeFirst, kAfterLast };
  Logical logical = Logical::kNone;
  int key = -1;
  std::string sort;
  int64_t seq = 0;
  Physical physical = Physical::kNone;
  int64_t pos = 0;
  // A record was read (or written) and may be updated or deleted; false
  // after a delete, a key-only read or a read past the end.
  bool current = false;
  int64_t ver = 0;
};

struct Handle {
  uint32_t id = 0;
  std::shared_ptr<SharedFile> file;
  int8_t mode = 0;
  bool read_only = false;
  Currency cur;
  int64_t single_lock = 0;  // position, 0 = none
  std::set<int64_t> multi_locks;
};

// Limits from the start options.
struct Options {
  int max_files = 255;          // /F: open handles
  int max_locks = 255;          // /L: record locks of the client
  int max_transaction_files = 18;  // /N
  int max_page_size = 16384;    // /P
  std::string transaction_file;  // /T: (kept for reference; SQLite keeps the log)
};

struct Transaction {
  bool active = false;
  bool concurrent = false;
  std::vector<std::shared_ptr<SharedFile>> files;
};

struct ClientState {
  std::mutex mutex;
  pid_t pid = 0;  // position blocks carry it: a forked child's are not its own
  std::unordered_map<uint32_t, std::unique_ptr<Handle>> handles;
  uint32_t next_handle = 1;
  std::map<FileIdentity, std::shared_ptr<SharedFile>> files;
  Transaction tx;
  Options options;
  int lock_count = 0;
  std::string current_directory;  // set directory; relative names start here
};

// The client of this process.
ClientState& client();

}  // namespace btrieve
