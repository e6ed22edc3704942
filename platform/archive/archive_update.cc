#include "platform/archive/archive_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/archive/archive_lock.h"
#include "platform/archive/archiver.h"
#include "platform/archive/command_output.h"
#include "platform/archive/entry_name.h"
#include "platform/archive/new_files.h"
#include "platform/archive/part_file.h"
#include "platform/codepage/sjis.h"
#include "platform/fs/kept_mode.h"

namespace platform::archive {
namespace {

namespace fsys = std::filesystem;
namespace cp = platform::codepage;

// One entry of the archive being written: kept as stored, or a new file.
struct Slot {
  KeptEntry kept;
  const NewFile* file = nullptr;
};

Slot* find(std::vector<Slot>& slots, const std::string& name) {
  for (auto& s : slots)
    if (!s.kept.is_folder && cp::equal_ignore_case(s.kept.name, name)) return &s;
  return nullptr;
}

// a and u: new files take the place of entries of the same name (case
// ignored) or go to the end.
int add_files(const Command& cmd, std::vector<Slot>& slots, const std::vector<NewFile>& found, std::string& out) {
  int changed = 0;
  for (const auto& f : found) {
    std::string name = shown_name(f.components);
    Slot* s = find(slots, name);
    // Old headers keep MS-DOS times, even seconds only.
    if (cmd.command == 'u' && s && !s->file && s->kept.mtime + s->kept.time_step > f.mtime) {
      out_line(out, "Not newer: " + name);
      continue;
    }
    if (!s) {
      slots.emplace_back();
      s = &slots.back();
      s->kept.name = name;
    }
    s->file = &f;
    ++changed;
  }
  return changed;
}

// d: the entries the patterns name leave; `done` gets a line for each,
// to be said once the new archive is in place.
int delete_entries(const Command& cmd, std::vector<Slot>& slots, std::string& done) {
  std::vector<Slot> left;
  int deleted = 0;
  for (auto& s : slots) {
    std::vector<std::string> comps;
    for (size_t pos = 0, start = 0;; pos += cp::char_length(s.kept.name, pos)) {
      if (pos >= s.kept.name.size() || s.kept.name[pos] == '\\') {
        comps.push_back(s.kept.name.substr(start, pos - start));
        start = pos + 1;
        if (pos >= s.kept.name.size()) break;
      }
    }
    if (matches_any(cmd.patterns, comps)) {
      out_line(done, "Deleted: " + s.kept.name + (s.kept.is_folder ? "\\" : ""));
      ++deleted;
    } else {
      left.push_back(std::move(s));
    }
  }
  slots = std::move(left);
  return deleted;
}

// The file a command rewrites: the archive, or the file a link to it
// names (the link stays). Nothing when it is a link to no file.
std::optional<fsys::path> rewritten_file(const fsys::path& archive) {
  std::error_code ec;
  if (!fsys::is_symlink(archive, ec)) return archive;
  fsys::path target = fsys::canonical(archive, ec);
  if (ec || !fsys::is_regular_file(target, ec)) return std::nullopt;
  return target;
}

// Copies `length` bytes at `offset` of `in` to the end of `out`.
bool copy_range(int in, uint64_t offset, uint64_t length, PartFile& out) {
  static thread_local std::string buf(1 << 20, '\0');
  while (length > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(length, buf.size()));
    ssize_t n = ::pread(in, buf.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !out.write(buf.data(), static_cast<size_t>(n))) return false;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<uint64_t>(n);
  }
  return true;
}

// A new file, stored a piece at a time; an error line and result, or kOk
// with its line in `done`.
int add_file(const NewFile& f, const std::string& name, Method method, PartFile& file, std::string& out,
             std::string& done) {
  int fd = ::open(f.native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return fail(out, kErrorFileRead, "cannot read " + f.native.string());
  }
  FileEntry e;
  e.folders.assign(f.components.begin(), f.components.end() - 1);
  e.name = f.components.back();
  e.fd = fd;
  e.size = static_cast<uint64_t>(st.st_size);
  e.mtime = f.mtime;
  e.method = method;
  Written w;
  FileWrite r = write_file_entry(file, e, w);
  ::close(fd);
  switch (r) {
    case FileWrite::ok: break;
    // The headers hold 32-bit sizes.
    case FileWrite::too_large: return fail(out, kErrorFileRead, "too large for an archive: " + f.native.string());
    case FileWrite::read_failed: return fail(out, kErrorFileRead, "cannot read " + f.native.string());
    case FileWrite::write_failed: return fail(out, kErrorArchiveWrite, "cannot write the archive");
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "  %llu -> %u (%s)", static_cast<unsigned long long>(e.size), w.packed, w.method.c_str());
  out_line(done, "Added: " + name + buf);
  return kOk;
}

// An open folder, closed when it goes.
struct Folder {
  int fd = -1;
  explicit Folder(const fsys::path& path)
      : fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
};

// How long an update waits for another update of the same archive: far
// longer than rewriting an archive of a few hundred megabytes takes.
constexpr int kLockWaitMs = 120000;
// Tries when another program creates the archive while this one does.
constexpr int kAttempts = 20;

// One read-write-rename of the archive under its lock. `again` when
// another update created the archive meanwhile: nothing was changed then.
int update_once(const Command& cmd, const fsys::path& target, std::string& out, bool& again) {
  ArchiveLock lock;
  switch (lock.take(target, kLockWaitMs)) {
    case ArchiveLock::State::busy:
      return fail(out, kErrorArchiveOpen, "the archive is being changed by another program");
    case ArchiveLock::State::failed: return fail(out, kErrorArchiveOpen, "cannot open the archive");
    case ArchiveLock::State::absent:
    case ArchiveLock::State::locked: break;
  }
  const bool exists = lock.fd() >= 0;
  std::vector<KeptEntry> kept;
  uint64_t start = 0;
  std::string error;
  if (exists && !read_kept(lock.fd(), kept, start, error)) return fail(out, kErrorArchiveDamaged, error);
  if (!exists && cmd.command == 'd') return fail(out, kErrorArchiveOpen, "cannot open the archive");
  std::vector<Slot> slots;
  for (auto& k : kept) slots.push_back(Slot{std::move(k), nullptr});

  // What the command did, said only once the new archive is in place.
  std::string done;
  std::vector<NewFile> found;
  if (cmd.command == 'd') {
    if (cmd.patterns.empty()) return fail(out, kErrorNoFiles, "no files named");
    if (delete_entries(cmd, slots, done) == 0) return fail(out, kErrorNoFiles, "no entry matched");
  } else {
    int r = collect_files(cmd, found, error);
    if (r != kOk) return fail(out, r, error);
    if (add_files(cmd, slots, found, out) == 0) return kOk;
  }

  // The new archive is written beside the old one and takes its place
  // only when whole: the rename is the one moment the archive changes.
  // A stub in front of the entries is kept with them.
  std::error_code made;
  fsys::create_directories(target.parent_path(), made);
  Folder folder(target.parent_path());
  if (folder.fd < 0) return fail(out, kErrorArchiveWrite, "cannot write the archive");
  // What a killed update left here goes now: with the archive held, no
  // update of it is under way.
  remove_left_parts(folder.fd);
  const std::string name = target.filename().string();
  PartFile file(folder.fd, name, 0666);
  if (!file.is_open()) return fail(out, kErrorArchiveWrite, "cannot write the archive");
  auto copy = [&](uint64_t offset, uint64_t length) { return copy_range(lock.fd(), offset, length, file); };
  Method method = cmd.value('z', 0) ? Method::Store : Method::Lh5;
  int result = copy(0, start) ? kOk : fail(out, kErrorArchiveWrite, "cannot write the archive");
  for (const auto& s : slots) {
    if (result != kOk) break;
    if (s.file)
      result = add_file(*s.file, s.kept.name, method, file, out, done);
    else if (!copy(s.kept.offset, s.kept.length))
      result = fail(out, kErrorArchiveWrite, "cannot write the archive");
  }
  if (result != kOk) return result;
  const char end = '\0';
  if (!file.write(&end, 1) || !fs::keep_mode(folder.fd, name, file.fd()))
    return fail(out, kErrorArchiveWrite, "cannot write the archive");
  // A program that does not take the lock changed the archive after it
  // was read: its change is not overwritten.
  if (exists && !lock.unchanged(target))
    return fail(out, kErrorArchiveWrite, "the archive was changed by another program meanwhile; nothing was written");
  switch (file.place(exists, true)) {
    case PartFile::Placed::ok: break;
    case PartFile::Placed::name_taken: again = true; return kOk;
    case PartFile::Placed::failed: return fail(out, kErrorArchiveWrite, "cannot write the archive");
  }
  out += done;
  return kOk;
}

}  // namespace

int update_archive(const Command& cmd, const fsys::path& archive, std::string& out) {
  auto target = rewritten_file(archive);
  if (!target) return fail(out, kErrorArchiveOpen, "the archive is a link to no file");
  for (int attempt = 1;; ++attempt) {
    std::string said;
    bool again = false;
    int result = update_once(cmd, *target, said, again);
    if (!again) {
      out += said;
      return result;
    }
    if (attempt == kAttempts) return fail(out, kErrorArchiveWrite, "the archive is being changed by another program");
  }
}

}  // namespace platform::archive
