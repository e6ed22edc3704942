// Group commits over several data files and their recovery.
//
// Each file of the group gets a journal of the group beside it naming the
// group, its files and the first of them (the deciding file), and holding
// the rows the transaction left in that file with the version each row had
// before. The deciding file commits first and records the group in the same
// commit: from then on the group is committed. The other files commit next,
// each recording the group too; then the journals go. Whoever touches a file
// of a group whose process died before its journals went finishes every file
// of it from the journals when the deciding file holds the group, and drops
// the journals when not.
#include "platform/btrieve/group_commit.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <memory>

#include "platform/btrieve/layouts.h"
#include "platform/btrieve/lock_file.h"

namespace btrieve {

void (*g_group_commit_probe)(int step) = nullptr;

namespace {

constexpr size_t kTidSize = 16;
// How long a commit waits for a recovery of another process to let go.
constexpr int kCommitLockTries = 500;

void probe(int& step) {
  if (g_group_commit_probe) g_group_commit_probe(step);
  ++step;
}

std::string full_path(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

bool lock_commit_byte(LockFile& f) {
  for (int tries = 0; tries < kCommitLockTries; ++tries) {
    if (f.try_lock(kCommitLockByte, true)) return true;
    struct timespec delay = {0, 10 * 1000000L};
    nanosleep(&delay, nullptr);
  }
  return false;
}

// Finishes or undoes the group of journal `j`, found at `found` beside
// `file`. kFileInUse while a live commit holds it.
int16_t recover(const std::string& file, const std::string& found, const Journal& j,
                const std::function<LockFile*(const std::string&)>& open_here) {
  // The commit bytes, released again on every way out.
  std::vector<std::unique_ptr<LockFile>> own;
  std::vector<LockFile*> taken;
  struct Release {
    std::vector<LockFile*>& taken;
    ~Release() {
      for (LockFile* f : taken) f->unlock(kCommitLockByte);
    }
  } release{taken};
  for (const std::string& path : j.files) {
    LockFile* f = open_here(path);
    if (!f) {
      own.push_back(std::make_unique<LockFile>());
      int e = own.back()->open(path);
      if (e == ENOENT) continue;  // gone: nothing to finish there
      if (e != 0) {
        journal_message(path, std::strerror(e));
        return kIoError;
      }
      f = own.back().get();
    }
    if (!f->writable()) {
      journal_message(found, "its files cannot be written by this account");
      return kIoError;
    }
    if (!f->try_lock(kCommitLockByte, true)) return kFileInUse;  // a live commit
    taken.push_back(f);
  }
  // Another process may have settled it meanwhile.
  Journal again;
  switch (read_journal(file, found, again)) {
    case JournalRead::kAbsent:
      return kOk;
    case JournalRead::kRefused:
      return kIoError;
    case JournalRead::kGood:
      if (again.tid != j.tid) return kOk;
  }

  bool committed = false;
  {
    Store decider;
    int16_t s = decider.open(j.files[j.decider], false);
    struct stat st;
    if (s == kOk) {
      s = decider.find_commit(j.tid);
      if (s != kOk && s != kKeyNotFound) return s;
      committed = s == kOk;
    } else if (s == kNotARecordFile || (::stat(j.files[j.decider].c_str(), &st) != 0 && errno == ENOENT)) {
      // Gone, or made anew (a create settles the old file's groups first):
      // it holds no group.
    } else {
      journal_message(j.files[j.decider], "the deciding file of a group cannot be opened");
      return kIoError;
    }
  }
  for (size_t i = 0; i < j.files.size(); ++i) {
    if (i == j.decider) continue;
    Journal part;
    std::string path = journal_path(j.files[i], j.tid, j.legacy);
    if (read_journal(j.files[i], path, part) != JournalRead::kGood || part.tid != j.tid) continue;
    if (committed) {
      Store store;
      int16_t s = store.open(j.files[i], false);
      if (s == kOk) s = store.apply_images(j.tid, part.images, part.legacy);
      if (s != kOk) return s;
    }
    remove_journal(j.files[i], j.tid, j.legacy);
  }
  remove_journal(j.files[j.decider], j.tid, j.legacy);
  return kOk;
}

}  // namespace

void follow_file(SharedFile& f) {
  struct stat st;
  if (::stat(f.path.c_str(), &st) == 0 && st.st_dev == f.id.dev && st.st_ino == f.id.ino) return;
  char link[64], now[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", f.locks_fd.fd());
  ssize_t n = ::readlink(link, now, sizeof now - 1);
  if (n <= 0) return;
  now[n] = '\0';
  if (::stat(now, &st) == 0 && st.st_dev == f.id.dev && st.st_ino == f.id.ino) f.path = now;
}

int16_t commit_group(const std::vector<SharedFile*>& files) {
  Journal j;
  j.tid.resize(kTidSize);
  if (getrandom(j.tid.data(), kTidSize, 0) != static_cast<ssize_t>(kTidSize)) return kIoError;
  // Journals are the files' own account's only.
  for (SharedFile* f : files) {
    struct stat st;
    if (fstat(f->locks_fd.fd(), &st) != 0) return kIoError;
    if (st.st_uid != geteuid()) {
      journal_message(journal_folder(f->path), "group commits over this file are for its own account");
      return kPermissionError;
    }
  }
  for (SharedFile* f : files) {
    follow_file(*f);
    j.files.push_back(full_path(f->path));
  }
  // Other processes learn of the journals through the files' counts only:
  // each must still be the one the file's other processes share.
  for (SharedFile* f : files) {
    if (!f->counter.still_in_place(f->path)) {
      journal_message(GroupCounter::path_of(f->path),
                      "not mapped by this process (the folder cannot be written, or the count was removed, "
                      "replaced or cut short while the file was open): no group commit over the file");
      return kIoError;
    }
  }

  // The commit bytes, held until the journals are gone, tell whoever finds
  // the journals that they belong to a live commit.
  size_t locked = 0;
  auto release = [&] {
    for (size_t i = 0; i < locked; ++i) files[i]->locks_fd.unlock(kCommitLockByte);
  };
  for (; locked < files.size(); ++locked) {
    if (!lock_commit_byte(files[locked]->locks_fd)) {
      release();
      return kFileInUse;
    }
  }
  auto drop_journals = [&](size_t upto) {
    for (size_t i = 0; i < upto; ++i) remove_journal(j.files[i], j.tid, false);
  };

  int step = 0;
  std::vector<std::string> images(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    Journal mine = j;
    int16_t s = i == j.decider ? kOk : files[i]->store.row_images(files[i]->touched.ascending(), mine.images);
    // Before and after: whoever looks while it is being written finds it
    // there, and a writer killed in between leaves nothing unnoticed.
    if (!files[i]->counter.bump() && s == kOk) s = kIoError;
    if (s == kOk) s = write_journal(j.files[i], mine);
    if (!files[i]->counter.bump() && s == kOk) s = kIoError;
    if (s != kOk) {
      drop_journals(i + 1);
      release();
      return s;
    }
    images[i] = std::move(mine.images);
    probe(step);
  }

  // The point of commit.
  Store& decider = files[j.decider]->store;
  int16_t s = decider.record_commit(j.tid);
  if (s == kOk) s = decider.commit_durably();
  if (s != kOk) {
    drop_journals(files.size());
    release();
    return s;
  }
  probe(step);

  // Decided: what a file cannot take now its journal gives it later.
  bool all_finished = true;
  std::vector<bool> finished(files.size(), true);
  for (size_t i = 0; i < files.size(); ++i) {
    if (i == j.decider) continue;
    Store& store = files[i]->store;
    s = store.record_commit(j.tid);
    if (s == kOk) s = store.commit_durably();
    if (s != kOk) {
      // Its journal holds what it needs: try at once, else at the next touch.
      if (store.in_transaction()) store.rollback();
      s = store.apply_images(j.tid, images[i], false);
    }
    if (s != kOk) {
      finished[i] = false;
      all_finished = false;
    }
    probe(step);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (i == j.decider) continue;
    if (finished[i]) remove_journal(j.files[i], j.tid, false);
    probe(step);
  }
  // The deciding file's journal last: it names the group to whoever touches
  // that file while another file's journal is still there.
  if (all_finished) remove_journal(j.files[j.decider], j.tid, false);
  probe(step);
  release();
  return kOk;
}

bool unchanged_since_look(const std::string& path, const JournalWatch& watch, GroupCounter* counter) {
  uint64_t now = 0;
  if (watch.counted) return counter && counter->read(now) && now == watch.count;
  return journal_folder_as_looked(path, watch);
}

bool settled_since(const std::string& path, const JournalWatch& watch, GroupCounter* counter) {
  return watch.settled && unchanged_since_look(path, watch, counter);
}

int16_t settle_groups(const std::string& path, JournalWatch& watch, GroupCounter* counter,
                      const std::function<LockFile*(const std::string&)>& open_here) {
  if (settled_since(path, watch, counter)) return kOk;
  // Taken before the look: a journal that comes after it bumps the count.
  watch = JournalWatch{};
  watch.counted = counter && counter->read(watch.count);
  if (!watch.counted) journal_folder_look(path, watch);

  int16_t result = kOk;
  bool live = false;
  auto settle = [&](const std::string& found, const Journal& j) {
    int16_t s = recover(path, found, j, open_here);
    if (s == kFileInUse) live = true;
    if (s != kOk && s != kFileInUse && result == kOk) result = s;
  };
  Journal j;
  std::string legacy = journal_path(path, std::string(), true);
  switch (read_journal(path, legacy, j)) {
    case JournalRead::kGood:
      if (j.legacy) {
        settle(legacy, j);
      } else {
        journal_message(legacy, "not of the single-journal kind");
        result = kIoError;
      }
      break;
    case JournalRead::kRefused:
      result = kIoError;
      break;
    case JournalRead::kAbsent:
      break;
  }
  LockFile* here = open_here(path);
  LockFile mine;
  if (!here && mine.open(path) == 0) here = &mine;
  bool commit_held = here && here->held_elsewhere(kCommitLockByte);
  std::vector<std::string> found;
  if (int16_t s = journals_beside(path, commit_held, found); s != kOk && result == kOk) result = s;
  for (const std::string& one : found) {
    switch (read_journal(path, one, j)) {
      case JournalRead::kGood:
        if (!j.legacy) {
          settle(one, j);
          break;
        }
        journal_message(one, "of the single-journal kind");
        [[fallthrough]];
      case JournalRead::kRefused:
        if (result == kOk) result = kIoError;
        break;
      case JournalRead::kAbsent:
        break;
    }
  }
  if (live) return kFileInUse;
  // Settled once nothing is left there: a folder that stays (a live
  // writer's journal being written) is looked at again next time.
  if (result == kOk && journal_folder_gone(path)) {
    watch.settled = true;
    // The folder as it is now: without the count it is looked at again
    // each time, with it once a write holds the storage's lock.
    journal_folder_look(path, watch);
  }
  return result;
}

}  // namespace btrieve
