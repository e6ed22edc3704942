// Group commits over several data files and their recovery.
//
// Each file of the group gets a journal beside it ("<file>-tx") naming the
// group, its files and the first of them (the deciding file), and holding
// the rows the transaction left in that file. The deciding file commits
// first and records the group in the same commit: from then on the group
// is committed. The other files commit next, each recording the group too;
// then the journals go. Whoever opens a file of a group whose process died
// before the journals went finishes every file of it from the journals
// when the deciding file holds the group, and drops the journals when not.
#include "platform/btrieve/group_commit.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/btrieve/layouts.h"
#include "platform/btrieve/lock_file.h"

namespace btrieve {

void (*g_group_commit_probe)(int step) = nullptr;

namespace {

constexpr char kJournalMagic[8] = {'Y', 'B', 'T', 'R', 'J', 'R', 'N', '1'};
constexpr size_t kTidSize = 16;
// How long a commit waits for a recovery of another process to let go.
constexpr int kCommitLockTries = 500;

struct Journal {
  std::string tid;
  uint32_t decider = 0;
  std::vector<std::string> files;
  std::string images;
};

std::string journal_path(const std::string& file) { return file + "-tx"; }

void probe(int& step) {
  if (g_group_commit_probe) g_group_commit_probe(step);
  ++step;
}

void put_u32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

bool get_u32(const std::string& in, size_t& at, uint32_t& v) {
  if (in.size() - at < 4) return false;
  std::memcpy(&v, in.data() + at, 4);
  at += 4;
  return true;
}

std::string encode(const Journal& j) {
  std::string out(kJournalMagic, sizeof kJournalMagic);
  out += j.tid;
  put_u32(out, j.decider);
  put_u32(out, static_cast<uint32_t>(j.files.size()));
  for (const std::string& f : j.files) {
    put_u32(out, static_cast<uint32_t>(f.size()));
    out += f;
  }
  put_u32(out, static_cast<uint32_t>(j.images.size()));
  out += j.images;
  return out;
}

bool decode(const std::string& in, Journal& j) {
  if (in.size() < sizeof kJournalMagic + kTidSize || in.compare(0, 8, kJournalMagic, 8) != 0) return false;
  size_t at = sizeof kJournalMagic;
  j.tid = in.substr(at, kTidSize);
  at += kTidSize;
  uint32_t count = 0, size = 0;
  if (!get_u32(in, at, j.decider) || !get_u32(in, at, count) || j.decider >= count) return false;
  j.files.clear();
  for (uint32_t i = 0; i < count; ++i) {
    if (!get_u32(in, at, size) || in.size() - at < size) return false;
    j.files.push_back(in.substr(at, size));
    at += size;
  }
  if (!get_u32(in, at, size) || in.size() - at != size) return false;
  j.images = in.substr(at);
  return true;
}

bool read_journal(const std::string& path, Journal& j) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string in;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) in.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n == 0 && decode(in, j);
}

void sync_folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}

// Written whole under another name, synced and renamed: a journal that is
// there is complete. No permission for other accounts: it holds records.
int16_t write_journal(const std::string& path, const Journal& j) {
  std::string tmp = path + ".new-" + std::to_string(getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno == ENOSPC ? kDiskFull : kIoError;
  std::string out = encode(j);
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == out.size() && fsync(fd) == 0;
  int e = errno;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return e == ENOSPC ? kDiskFull : kIoError;
  }
  sync_folder_of(path);
  return kOk;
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

}  // namespace

int16_t commit_group(const std::vector<SharedFile*>& files) {
  Journal j;
  j.tid.resize(kTidSize);
  if (getrandom(j.tid.data(), kTidSize, 0) != static_cast<ssize_t>(kTidSize)) return kIoError;
  for (SharedFile* f : files) j.files.push_back(full_path(f->path));

  // The commit bytes, held until the journals are gone, tell an opener
  // that the journals it finds belong to a live commit.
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
    for (size_t i = 0; i < upto; ++i) ::unlink(journal_path(j.files[i]).c_str());
  };

  int step = 0;
  std::vector<std::string> images(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    Journal mine = j;
    int16_t s = i == j.decider ? kOk : files[i]->store.row_images(files[i]->touched.ascending(), mine.images);
    if (s == kOk) s = write_journal(journal_path(j.files[i]), mine);
    if (s != kOk) {
      drop_journals(i);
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

  int16_t result = kOk;
  std::vector<bool> finished(files.size(), true);
  for (size_t i = 0; i < files.size(); ++i) {
    if (i == j.decider) continue;
    Store& store = files[i]->store;
    s = store.record_commit(j.tid);
    if (s == kOk) s = store.commit_durably();
    if (s != kOk) {
      // Its journal holds what it needs: try at once, else at the next open.
      if (store.in_transaction()) store.rollback();
      s = store.apply_images(j.tid, images[i]);
    }
    if (s != kOk) {
      finished[i] = false;
      if (result == kOk) result = s;
    }
    probe(step);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (i == j.decider) continue;
    if (finished[i]) ::unlink(journal_path(j.files[i]).c_str());
    probe(step);
  }
  // The deciding file's journal last: it names the group to whoever opens
  // that file while another file's journal is still there.
  if (result == kOk) ::unlink(journal_path(j.files[j.decider]).c_str());
  probe(step);
  release();
  return result;
}

int16_t recover_group(const std::string& path, const std::function<LockFile*(const std::string&)>& open_here) {
  Journal j;
  if (!read_journal(journal_path(path), j)) return kOk;

  // The commit bytes, released again on every way out.
  std::vector<std::unique_ptr<LockFile>> own;
  std::vector<LockFile*> taken;
  struct Release {
    std::vector<LockFile*>& taken;
    ~Release() {
      for (LockFile* f : taken) f->unlock(kCommitLockByte);
    }
  } release{taken};
  for (const std::string& file : j.files) {
    LockFile* f = open_here(file);
    if (!f) {
      own.push_back(std::make_unique<LockFile>());
      if (own.back()->open(file) != 0) continue;  // gone: nothing to finish there
      f = own.back().get();
    }
    if (!f->writable()) return kOk;                       // left to an account that may write it
    if (!f->try_lock(kCommitLockByte, true)) return kOk;  // a live commit
    taken.push_back(f);
  }
  // Another opener may have finished it meanwhile.
  Journal again;
  if (!read_journal(journal_path(path), again) || again.tid != j.tid) return kOk;

  bool committed = false;
  {
    Store decider;
    int16_t s = decider.open(j.files[j.decider], false);
    if (s == kOk) {
      s = decider.find_commit(j.tid);
      if (s != kOk && s != kKeyNotFound) return s;
      committed = s == kOk;
    } else if (s != kFileNotFound && s != kNotARecordFile) {
      return s;
    }
  }
  for (size_t i = 0; i < j.files.size(); ++i) {
    if (i == j.decider) continue;
    std::string journal = journal_path(j.files[i]);
    Journal part;
    if (!read_journal(journal, part) || part.tid != j.tid) continue;
    if (committed) {
      Store store;
      int16_t s = store.open(j.files[i], false);
      if (s == kOk) s = store.apply_images(j.tid, part.images);
      if (s != kOk) return s;
    }
    ::unlink(journal.c_str());
  }
  ::unlink(journal_path(j.files[j.decider]).c_str());
  return kOk;
}

}  // namespace btrieve
