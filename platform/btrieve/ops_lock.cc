// Record locks, the transaction byte and waits.
#include <time.h>

#include <algorithm>

#include "platform/btrieve/engine.h"
#include "platform/btrieve/group_commit.h"
#include "platform/btrieve/layouts.h"

namespace btrieve {

bool Engine::pause(uint32_t handle_id, int& tries) {
  long ms = std::min(1 << std::min(tries, 5), 20);
  ++tries;
  m_lock.unlock();
  struct timespec delay = {0, ms * 1000000L};
  nanosleep(&delay, nullptr);
  m_lock.lock();
  return m_c.handles.count(handle_id) > 0;
}

int16_t Engine::touch(Handle& h, bool write, bool wait) {
  SharedFile& f = *h.file;
  if (f.in_transaction || f.plain_write) return kOk;
  Transaction& tx = m_c.tx;
  uint32_t id = h.id;
  int tries = 0;
  auto here = [this](const std::string& p) { return lock_file_here(p); };
  bool enlist = tx.active && (!tx.concurrent || write);
  bool plain = write && !tx.active;
  for (;;) {
    // A look at the folder follows a data folder moved meanwhile.
    if (!settled_since(f.path, f.journals, &f.counter)) follow_file(f);
    // Another process's transaction, or a group commit it is doing or
    // that a dead process left: nothing is read or written before it ends.
    int16_t s = f.locks_fd.held_elsewhere(kTransactionLockByte) ? kFileInUse
                                                                 : settle_groups(f.path, f.journals, &f.counter, here);
    if (s == kFileInUse) {
      if (!wait) return kFileInUse;
      if (!pause(id, tries)) return kFileNotOpen;
      continue;
    }
    if (s != kOk) return s;
    if (!enlist && !plain) return kOk;
    if (enlist && static_cast<int>(tx.files.size()) >= m_c.options.max_transaction_files) return kTransactionMaxFiles;
    // An exclusive transaction keeps every other process off the file until
    // it ends; a concurrent one, and a write outside a transaction, only
    // hold the storage's write lock.
    if (enlist && !tx.concurrent && f.locks_fd.writable()) {
      if (!f.locks_fd.try_lock(kTransactionLockByte, true)) return kFileInUse;
      f.holds_transaction_byte = true;
    }
    s = f.store.begin(!f.store.read_only());
    // A group decided while this one waited for the storage's lock (its
    // writer died holding it) is settled before anything is written over
    // its rows.
    // A write believes the count only while its file is still the one
    // mapped, and no journal folder has come (a count written over from a
    // copy would not show one).
    bool changed = s == kOk && (!unchanged_since_look(f.path, f.journals, &f.counter) ||
                                (f.journals.counted && (!f.counter.still_in_place(f.path) ||
                                                        !journal_folder_as_looked(f.path, f.journals))));
    if (changed) {
      f.store.rollback();
      f.journals.settled = false;
    }
    if (s != kOk || changed) {
      if (f.holds_transaction_byte) f.locks_fd.unlock(kTransactionLockByte);
      f.holds_transaction_byte = false;
      if (!changed) return s;
      if (!pause(id, tries)) return kFileNotOpen;
      continue;
    }
    break;
  }
  if (plain) {
    f.plain_write = true;
    m_plain_writes.push_back(h.file);
    return kOk;
  }
  f.in_transaction = true;
  tx.files.push_back(h.file);
  return kOk;
}

int16_t Engine::finish_plain_writes(int16_t status) {
  for (auto& f : m_plain_writes) {
    f->plain_write = false;
    if (!f->store.in_transaction()) continue;
    int16_t s = f->store.commit();
    if (s != kOk && status == kOk) status = s;
  }
  m_plain_writes.clear();
  // Only now may another process take the record and read what was written.
  for (auto& [f, pos] : m_written_locks) release_record(*f, pos);
  m_written_locks.clear();
  return status;
}

void Engine::release_written(SharedFile& f, int64_t pos) {
  if (f.plain_write) {
    m_written_locks.emplace_back(&f, pos);
  } else {
    release_record(f, pos);
  }
}

bool Engine::locked_by_other(Handle& h, int64_t pos) {
  SharedFile& f = *h.file;
  auto it = f.locks.find(pos);
  if (it != f.locks.end()) return it->second.handle != h.id;
  return f.locks_fd.held_elsewhere(kRecordLockBase + pos);
}

int16_t Engine::lock_record(Handle& h, int64_t pos, int lock_bias, bool& taken) {
  bool multiple = lock_bias >= kMultiWaitLock;
  bool wait = lock_bias == kSingleWaitLock || lock_bias == kMultiWaitLock;
  if (multiple ? h.single_lock != 0 : !h.multi_locks.empty()) return kIncompatibleLockType;
  SharedFile& f = *h.file;
  auto it = f.locks.find(pos);
  if (it != f.locks.end() && it->second.handle == h.id) return kOk;
  if (m_c.lock_count >= m_c.options.max_locks) return kLockError;
  if (!f.locks_fd.writable()) return kAccessDenied;
  uint32_t id = h.id;
  int tries = 0;
  for (;;) {
    // The lock descriptor is the process's: another handle of this process
    // is seen here, not by the kernel, and waiting for it would never end.
    if (f.locks.count(pos)) return wait ? kDeadlockDetected : kRecordInUse;
    if (f.locks_fd.try_lock(kRecordLockBase + pos, true)) break;
    if (!wait) return kRecordInUse;
    if (!pause(id, tries)) return kFileNotOpen;
  }
  taken = true;
  if (!multiple && h.single_lock) release_record(f, h.single_lock);
  f.locks[pos] = RecordLock{id, multiple, m_c.tx.active};
  ++m_c.lock_count;
  if (multiple) {
    h.multi_locks.insert(pos);
  } else {
    h.single_lock = pos;
  }
  return kOk;
}

void Engine::release_record(SharedFile& f, int64_t pos) {
  if (f.locks.erase(pos)) {
    f.locks_fd.unlock(kRecordLockBase + pos);
    --m_c.lock_count;
  }
}

void Engine::release_locks(Handle& h) {
  if (h.single_lock) release_record(*h.file, h.single_lock);
  h.single_lock = 0;
  for (int64_t pos : h.multi_locks) release_record(*h.file, pos);
  h.multi_locks.clear();
}

// Locks taken inside a transaction end with it.
void Engine::release_transaction_locks() {
  for (auto& [id, hp] : m_c.handles) {
    Handle& h = *hp;
    SharedFile& f = *h.file;
    auto taken_in_tx = [&](int64_t pos) {
      auto it = f.locks.find(pos);
      return it != f.locks.end() && it->second.in_transaction;
    };
    if (h.single_lock && taken_in_tx(h.single_lock)) {
      release_record(f, h.single_lock);
      h.single_lock = 0;
    }
    for (auto p = h.multi_locks.begin(); p != h.multi_locks.end();) {
      if (taken_in_tx(*p)) {
        release_record(f, *p);
        p = h.multi_locks.erase(p);
      } else {
        ++p;
      }
    }
  }
}

int16_t Engine::begin_transaction(Call& call) {
  if (m_c.tx.active) return kBeginTransactionError;
  m_c.tx.active = true;
  m_c.tx.concurrent = call.concurrent;
  return kOk;
}

int16_t Engine::end_transaction(bool commit) {
  Transaction& tx = m_c.tx;
  if (!tx.active) return kEndAbortError;
  int16_t result = kOk;
  // Writes to more than one file commit as one; a single file commits alone.
  std::vector<SharedFile*> written;
  for (auto& f : tx.files)
    if (!f->touched.empty()) written.push_back(f.get());
  bool grouped = commit && written.size() > 1;
  if (grouped) result = commit_group(written);
  for (auto& f : tx.files) {
    if (f->store.in_transaction()) {
      int16_t s = (commit && result == kOk) ? f->store.commit() : f->store.rollback();
      // A file the transaction did not write has nothing to commit: only
      // the one written file's commit (when it wrote one alone) decides.
      if (commit && !grouped && !f->touched.empty() && s != kOk && result == kOk) result = s;
    }
    f->touched.clear();
    f->in_transaction = false;
  }
  // Other processes wait for the transaction byte: it goes once every file is done.
  for (auto& f : tx.files) {
    if (f->holds_transaction_byte) f->locks_fd.unlock(kTransactionLockByte);
    f->holds_transaction_byte = false;
  }
  release_transaction_locks();
  std::vector<std::shared_ptr<SharedFile>> files = std::move(tx.files);
  tx = Transaction{};
  for (auto& f : files) drop_if_unused(f);
  return result;
}

}  // namespace btrieve
