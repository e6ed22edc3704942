// Journal files of group commits: their format, their folder, and the
// checks a journal passes before it is believed.
#include "platform/btrieve/journals.h"

#include <dirent.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/btrieve/layouts.h"
#include "platform/btrieve/leftovers.h"

namespace btrieve {
namespace {

// Turns a group's Journal into bytes on disk and back, and decides whether what lies in the folder
// may be used. write_journal encodes, writes a temporary and renames it into place;
// journals_beside lists the finished names, read_journal checks and decodes one of them, and
// remove_journal takes it away. No state is kept in memory between calls: the folder itself is
// what processes share, so each step allows for it appearing or vanishing underneath. The look
// functions let a caller detect a change by one lstat instead of a listing.
constexpr char kLegacyMagic[8] = {'Y', 'B', 'T', 'R', 'J', 'R', 'N', '1'};
// Files named by full path.
constexpr char kFullPathMagic[8] = {'Y', 'B', 'T', 'R', 'J', 'R', 'N', '2'};
// Files named from the folder of the data file the journal lies beside.
constexpr char kMagic[8] = {'Y', 'B', 'T', 'R', 'J', 'R', 'N', '3'};
constexpr size_t kTidSize = 16;
constexpr size_t kHexTidSize = 2 * kTidSize;
// A folder changed more recently than this may change again within the
// same tick of the file system's clock without showing it.
constexpr long kFreshNanoseconds = 100L * 1000 * 1000;
// Tries at making the folder and the journal in it while other groups'
// last journals (or a settle finding it empty) take the folder away.
constexpr int kFolderTries = 20;
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

// Numbers are stored in the machine's own byte order, and get_u32 reads them back the same way.
void put_u32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// Relies on `at` never passing the end of `in`, since the subtraction is unsigned; it advances
// only after a successful read, which keeps that true.
bool get_u32(const std::string& in, size_t& at, uint32_t& v) {
  if (in.size() - at < 4) return false;
  std::memcpy(&v, in.data() + at, 4);
  at += 4;
  return true;
}

// Works on the text alone: empty parts and "." are dropped and ".." takes back the part before it,
// so "/data//a/../b" gives data, b. A ".." at the root is ignored.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!out.empty()) out.pop_back();
    } else if (!part.empty() && part != ".") {
      out.push_back(part);
    }
    at = end + 1;
  }
  return out;
}

// `path` (full) as seen from the folder `base` (full, without links).
std::string relative_to(const std::string& base, const std::string& path) {
  std::vector<std::string> from = components(base), to = components(path);
  // Counts the leading folders both share, stopping short of the last part of `path` so that a
  // file name always remains. From /data/a to /data/b/x.dat one is shared, which gives
  // "../b/x.dat".
  size_t same = 0;
  while (same < from.size() && same + 1 < to.size() && from[same] == to[same]) ++same;
  std::string out;
  for (size_t i = same; i < from.size(); ++i) out += "../";
  for (size_t i = same; i < to.size(); ++i) out += (i > same ? "/" : "") + to[i];
  return out;
}

// A name read from a journal, as a full path without "." or "..".
std::string resolved(const std::string& base, const std::string& name) {
  // The reverse of relative_to: "../b/x.dat" read beside /data/a becomes /data/b/x.dat. A name
  // that starts with "/" ignores `base`.
  std::string out;
  for (const std::string& part : components(name.empty() || name[0] != '/' ? base + "/" + name : name)) out += "/" + part;
  return out.empty() ? "/" : out;
}

// Links are followed, so that two spellings of one file compare equal; a path that cannot be
// resolved comes back as it was given.
std::string full_path(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

std::string folder_of(const std::string& full) {
  size_t slash = full.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
}

// `base`: the folder of the data file the journal lies beside.
std::string encode(const Journal& j, const std::string& base) {
  // Layout: 8 bytes of magic, the 16 of the id, decider, file count, then each name and finally
  // the images behind its own length. The first name's length thus starts at byte 32. The id is
  // written without a length, so it must be exactly kTidSize bytes.
  std::string out(kMagic, sizeof kMagic);
  out += j.tid;
  put_u32(out, j.decider);
  put_u32(out, static_cast<uint32_t>(j.files.size()));
  for (const std::string& f : j.files) {
    std::string name = relative_to(base, f);
    put_u32(out, static_cast<uint32_t>(name.size()));
    out += name;
  }
  put_u32(out, static_cast<uint32_t>(j.images.size()));
  out += j.images;
  return out;
}

// False for anything that does not fit the layout exactly; `j` may then be partly filled and must
// not be used.
bool decode(const std::string& in, const std::string& base, Journal& j) {
  if (in.size() < sizeof kMagic + kTidSize) return false;
  bool from_base = in.compare(0, 8, kMagic, 8) == 0;
  if (from_base || in.compare(0, 8, kFullPathMagic, 8) == 0) {
    j.legacy = false;
  } else if (in.compare(0, 8, kLegacyMagic, 8) == 0) {
    j.legacy = true;
  } else {
    return false;
  }
  size_t at = sizeof kMagic;
  j.tid = in.substr(at, kTidSize);
  at += kTidSize;
  uint32_t count = 0, size = 0;
  // The decider is an index into the files, so it must be below their count; this also turns away
  // a journal that names no files.
  if (!get_u32(in, at, j.decider) || !get_u32(in, at, count) || j.decider >= count) return false;
  j.files.clear();
  for (uint32_t i = 0; i < count; ++i) {
    if (!get_u32(in, at, size) || in.size() - at < size || size == 0) return false;
    // Only the newest format names files from the folder; names in the two older ones are taken
    // exactly as written.
    j.files.push_back(from_base ? resolved(base, in.substr(at, size)) : in.substr(at, size));
    at += size;
  }
  // The images must end where the file ends: a journal cut short and one with bytes after it both
  // fail here.
  if (!get_u32(in, at, size) || in.size() - at != size) return false;
  j.images = in.substr(at);
  return true;
}

std::string hex(const std::string& tid) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : tid) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Accepts only what hex() produces, 32 lowercase digits, so other entries in the folder are not
// mistaken for journals.
bool is_hex_tid(const std::string& name) {
  if (name.size() != kHexTidSize) return false;
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The rename of a journal is sure to outlast a crash only once the folder holding the entry is
// synced too.
void sync_folder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}

// The account that owns the data file: only its journals are believed.
bool owner_of_file(const std::string& file, uid_t& uid) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return false;
  uid = st.st_uid;
  return true;
}

// Null means acceptable. Modes 0700 and 0600, which write_journal creates, pass; 0750 leaves 050
// under the mask and is refused.
const char* refusal(const struct stat& st, uid_t owner, bool folder) {
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return folder ? "not a folder" : "not a regular file";
  if (st.st_uid != owner) return "not of the data file's account";
  if (st.st_mode & kOthersBits) return "open to other accounts";
  return nullptr;
}

// Whether the folder can be read and holds no entry.
bool folder_empty(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool empty = true;
  // readdir answers null both at the end and on an error; only errno, cleared first, tells them
  // apart. A folder that could not be read through must not pass for empty.
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
  }
  if (errno != 0) empty = false;
  ::closedir(d);
  return empty;
}

// The folder as it stands, checked: kOk, kFileNotFound when there is none,
// else kIoError with a message.
int16_t folder_state(const std::string& file, const std::string& dir) {
  uid_t owner = 0;
  struct stat st;
  // lstat, not stat: a link in the folder's place is then seen as a link and refused as not a
  // folder.
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return kFileNotFound;
    journal_message(dir, std::strerror(errno));
    return kIoError;
  }
  if (!owner_of_file(file, owner)) {
    journal_message(dir, "its data file cannot be examined");
    return kIoError;
  }
  if (const char* why = refusal(st, owner, true)) {
    // Another account's folder that holds nothing hides no group: it is
    // named, with whose it is, and the file is served.
    bool foreign = S_ISDIR(st.st_mode) && st.st_uid != owner;
    if (foreign && folder_empty(dir)) {
      std::string text = "of " + account_name(st.st_uid) +
                         " and empty, which only that account or the administrator may remove; group commits over "
                         "the file are refused until it is gone";
      journal_message(dir, text.c_str());
      return kFileNotFound;
    }
    std::string text = why;
    if (foreign) text += " (" + account_name(st.st_uid) + ")";
    journal_message(dir, text.c_str());
    return kIoError;
  }
  return kOk;
}

}  // namespace

void journal_message(const std::string& path, const char* why) {
  std::fprintf(stderr, "record manager: %s left alone: %s\n", path.c_str(), why);
}

// The number is included in either case, so the account can be identified even when its name
// cannot be looked up.
std::string account_name(uid_t uid) {
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[1024];
  std::string name = getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found ? found->pw_name : "an account";
  return "account " + name + " (" + std::to_string(uid) + ")";
}

std::string journal_folder(const std::string& file) { return file + "-tx.d"; }

std::string journal_path(const std::string& file, const std::string& tid, bool legacy) {
  return legacy ? file + "-tx" : journal_folder(file) + "/" + hex(tid);
}

int16_t write_journal(const std::string& file, const Journal& j) {
  std::string dir = journal_folder(file);
  std::string path = journal_path(file, j.tid, false);
  // journals_beside recognises this form and reads the process id back from it to clear leftovers,
  // so the two must change together.
  std::string tmp = path + ".new-" + std::to_string(getpid());
  uid_t owner = 0;
  if (!owner_of_file(file, owner)) return kIoError;
  if (owner != geteuid()) {
    // Its journals would be of another account than the file's: refused.
    journal_message(dir, "group commits over this file are for its own account");
    return kPermissionError;
  }
  // Links are resolved before the folder is taken, because the names in the journal are worked out
  // against the real location.
  std::string out = encode(j, folder_of(full_path(file)));
  int fd = -1;
  // Another group's last journal may take the folder away between the
  // two steps: then it is made again.
  for (int tries = 0; tries < kFolderTries && fd < 0; ++tries) {
    // A folder that already exists is the usual case when another group has a journal there; it
    // still has to pass the check below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno == ENOSPC ? kDiskFull : kIoError;
    struct stat st;
    // Taken away since the mkdir: the next try makes it again. The open below treats ENOENT the
    // same way.
    if (::lstat(dir.c_str(), &st) != 0) continue;
    if (const char* why = refusal(st, owner, true)) {
      std::string text = why;
      if (st.st_uid != owner) text += " (" + account_name(st.st_uid) + "): no group commit over the file";
      journal_message(dir, text.c_str());
      return kIoError;
    }
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != ENOENT) {
      // Kept because the rmdir may overwrite errno before the status is chosen.
      int e = errno;
      ::rmdir(dir.c_str());  // only when empty
      return e == ENOSPC ? kDiskFull : kIoError;
    }
  }
  if (fd < 0) return kIoError;
  size_t done = 0;
  // A write may take only part of the data, so the loop carries on from where the last one
  // stopped.
  while (done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The contents are synced before the rename, so that the final name never stands for a journal
  // whose data has not reached the disk.
  bool ok = done == out.size() && fsync(fd) == 0;
  int e = errno;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    ::rmdir(dir.c_str());  // only when empty
    return e == ENOSPC ? kDiskFull : kIoError;
  }
  sync_folder(dir);
  return kOk;
}

void remove_journal(const std::string& file, const std::string& tid, bool legacy) {
  ::unlink(journal_path(file, tid, legacy).c_str());
  if (!legacy) ::rmdir(journal_folder(file).c_str());  // only when it is empty
}

// kAbsent is silent and also covers a data file that cannot be examined; kRefused has printed its
// reason. Use `j` only after kGood.
JournalRead read_journal(const std::string& file, const std::string& path, Journal& j) {
  uid_t owner = 0;
  if (!owner_of_file(file, owner)) return JournalRead::kAbsent;
  // O_NONBLOCK keeps the open from hanging on a pipe put in the journal's place, and O_NOFOLLOW
  // makes a link fail with ELOOP.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return JournalRead::kAbsent;
    journal_message(path, errno == ELOOP ? "a link" : std::strerror(errno));
    return JournalRead::kRefused;
  }
  struct stat st;
  // Examined through the open descriptor, so the file that is checked is the very one that is
  // read, even if the name is replaced meanwhile.
  const char* why = fstat(fd, &st) != 0 ? "cannot be examined" : refusal(st, owner, false);
  std::string in;
  if (!why) {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) in.append(buf, static_cast<size_t>(n));
    if (n < 0) {
      why = "cannot be read";
    } else if (!decode(in, folder_of(full_path(file)), j)) {
      why = "damaged";
    }
  }
  ::close(fd);
  // It must be about this very file.
  if (!why) {
    bool names_file = false;
    // Compared as resolved paths. A journal copied beside some other data file does not list that
    // file and is refused.
    std::string self = full_path(file);
    for (const std::string& f : j.files) names_file = names_file || f == self;
    if (!names_file) why = "does not name its data file";
    // A plain text comparison: `path` must be built from the same spelling of `file`, as
    // journals_beside does. The old single journal carries no id in its name and is exempt.
    if (!j.legacy && path != journal_path(file, j.tid, false)) why = "named for another group";
  }
  if (why) {
    journal_message(path, why);
    return JournalRead::kRefused;
  }
  return JournalRead::kGood;
}

int16_t journals_beside(const std::string& file, bool commit_held, std::vector<std::string>& out) {
  out.clear();
  std::string dir = journal_folder(file);
  int16_t state = folder_state(file, dir);
  // No folder means no journals, which is success with an empty list; a refused folder is an
  // error, because its contents are unknown.
  if (state != kOk) return state == kFileNotFound ? kOk : state;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (errno == ENOENT) return kOk;
    journal_message(dir, std::strerror(errno));
    return kIoError;
  }
  // Names are collected before anything is unlinked, so the folder is not changed while it is
  // being read.
  std::vector<std::string> names;
  errno = 0;
  while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  int e = errno;
  ::closedir(d);
  if (e != 0) {
    journal_message(dir, std::strerror(e));
    return kIoError;
  }
  for (const std::string& name : names) {
    if (is_hex_tid(name)) {
      out.push_back(dir + "/" + name);
      continue;
    }
    // A journal being written by a writer that is gone.
    size_t mark = name.find(".new-");
    // The mark must follow exactly 32 digits: in "<32 digits>.new-4711" it is at 32 and the
    // process id starts at 37. Other names are left alone.
    if (mark != kHexTidSize || !is_hex_tid(name.substr(0, mark))) continue;
    const char* digits = name.c_str() + mark + 5;
    char* end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    std::string full = dir + "/" + name;
    // The whole rest must be a number, so "47x" is kept. While a commit is live nothing is
    // removed, since the temporary may be the one it is writing.
    if (end != digits && *end == '\0' && !commit_held && writer_gone(pid, full)) ::unlink(full.c_str());
  }
  return kOk;
}

void journal_folder_look(const std::string& file, JournalWatch& look) {
  struct stat st;
  look.present = ::lstat(journal_folder(file).c_str(), &st) == 0;
  // Only a folder that exists can be fresh; for an absent one, its later appearance is change
  // enough to be noticed.
  look.fresh = false;
  if (!look.present) return;
  look.ino = st.st_ino;
  look.mtime = st.st_mtim;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  long long age = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL +
                  (now.tv_nsec - st.st_mtim.tv_nsec);
  // Changed 30 ms ago counts as fresh, 250 ms ago does not. A time ahead of the clock gives a
  // negative age and is fresh too.
  look.fresh = age <= kFreshNanoseconds;
}

bool journal_folder_as_looked(const std::string& file, const JournalWatch& look) {
  struct stat st;
  // Still absent matches a look that found none; any other lstat error counts as changed.
  if (::lstat(journal_folder(file).c_str(), &st) != 0) return errno == ENOENT && !look.present;
  // A fresh look never matches, which forces another one. The inode shows a folder removed and
  // made again, the time an entry added or taken away.
  return look.present && !look.fresh && st.st_ino == look.ino && st.st_mtim.tv_sec == look.mtime.tv_sec &&
         st.st_mtim.tv_nsec == look.mtime.tv_nsec;
}

bool journal_folder_gone(const std::string& file) {
  std::string dir = journal_folder(file);
  // The removal is itself the test: rmdir succeeds only on an empty folder, leaving no gap between
  // checking and removing in which a journal could arrive.
  if (::rmdir(dir.c_str()) == 0) return true;
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) return errno == ENOENT;
  // Another account's empty folder, which this one cannot remove, holds
  // no group either.
  uid_t owner = 0;
  return S_ISDIR(st.st_mode) && owner_of_file(file, owner) && st.st_uid != owner && folder_empty(dir);
}

}  // namespace btrieve
