// The exchange file on disk: a checked read and a write that replaces the
// file only once the whole new record is safely in place.
#include "product/search/exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fs/paths.h"
#include "product/search/exchange_format.h"

namespace search {
namespace {

namespace fs = std::filesystem;

// The file the path names, in the native form. A link is never followed:
// in a folder others may write to, a planted link would make the bridge
// read or replace a file it was never given.
std::optional<fs::path> native_of(std::string_view path) {
  if (path.empty()) return std::nullopt;
  return platform::fs::to_native(path);
}

// What stands at `path`: nothing (ENOENT), a regular file, or anything
// else (a link, a FIFO, a device, a folder), which the bridge refuses.
enum class Found { kNothing, kFile, kOther };

Found found_at(const fs::path& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Found::kNothing : Found::kOther;
  return S_ISREG(st.st_mode) ? Found::kFile : Found::kOther;
}

// Opens the regular file at `path` without following a link and without
// blocking on a FIFO or device that took its place after the check.
int open_regular(const fs::path& path, int access, struct stat& st) {
  int fd;
  do {
    fd = ::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Reads and writes of the file itself wait as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads until `count` bytes or the end of the file; -1 on an error.
ssize_t read_fully(int fd, char* buf, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, buf + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Writes all `count` bytes; the number written (short on an error).
size_t write_fully(int fd, const char* buf, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, buf + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// A new file beside `target`, removed again unless it is kept.
class TempBeside {
 public:
  // Created with the mode a new file gets (0666 less the umask); a name
  // taken by someone else is passed over.
  explicit TempBeside(const fs::path& target) {
    static unsigned counter = 0;
    for (int tries = 0; tries < 100 && m_fd < 0; ++tries) {
      std::string name = (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                                                  "." + std::to_string(++counter)))
                             .string();
      do {
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      } while (m_fd < 0 && errno == EINTR);
      if (m_fd >= 0) m_path = name;
      if (m_fd < 0 && errno != EEXIST) break;
    }
  }
  ~TempBeside() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  TempBeside(const TempBeside&) = delete;
  TempBeside& operator=(const TempBeside&) = delete;

  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }
  bool close() {
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }
  void keep() { m_path.clear(); }

 private:
  int m_fd = -1;
  std::string m_path;
};

}  // namespace

uint8_t read_exchange_file(std::string_view path, TovxRecord& record) {
  auto native = native_of(path);
  if (!native) return kReadCannotOpen;
  struct stat st {};
  if (found_at(*native, st) != Found::kFile) return kReadCannotOpen;
  int fd = open_regular(*native, O_RDONLY, st);
  if (fd < 0) return kReadCannotOpen;
  std::string image(kExchangeFileSize, '\0');
  ssize_t got = read_fully(fd, image.data(), image.size());
  if (::close(fd) != 0) return kReadCloseFailed;
  if (got != static_cast<ssize_t>(kExchangeFileSize)) return kReadNotWhole;
  return parse_exchange(image, record) ? kReadNotWhole : kReadDone;
}

namespace {

// Writes all `count` bytes at `offset`; the number written (short on an
// error, a full disk or the process's file-size limit).
size_t write_fully_at(int fd, const char* buf, size_t count, off_t offset) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd, buf + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Rewrites the file through the descriptor `fd` (open for reading and
// writing): the way for a file whose owner a new file could not take
// over. The request's bytes that the answer covers are kept first, so that
// an answer that stops short is taken back and the file holds the request
// as it was; only where even that fails does it hold neither.
uint8_t write_in_place(int fd, const std::string& image) {
  // Closed on every way out, a failed allocation's included.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } open_file{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return kWriteCannotCreate;
  const auto old_size = static_cast<size_t>(st.st_size);
  std::string kept(std::min(old_size, image.size()), '\0');
  if (::lseek(fd, 0, SEEK_SET) != 0 || read_fully(fd, kept.data(), kept.size()) != static_cast<ssize_t>(kept.size()))
    return kWriteCannotCreate;

  const size_t written = write_fully_at(fd, image.data(), image.size(), 0);
  bool whole = written == image.size() && ::fsync(fd) == 0;
  // A longer request loses its tail only once the answer is safely in.
  bool cut = false;
  if (whole && old_size > image.size()) {
    cut = ::ftruncate(fd, static_cast<off_t>(image.size())) == 0;
    whole = cut && ::fsync(fd) == 0;
  }
  if (whole) {
    open_file.fd = -1;
    return ::close(fd) == 0 ? kWriteDone : kWriteCloseFailed;
  }

  const size_t back = std::min(written, kept.size());
  const bool restored = !cut && write_fully_at(fd, kept.data(), back, 0) == back &&
                        (written <= old_size || ::ftruncate(fd, static_cast<off_t>(old_size)) == 0) &&
                        ::fsync(fd) == 0;
  return restored ? kWriteShort : kWriteTorn;
}

}  // namespace

uint8_t write_exchange_file(std::string_view path, const TovxRecord& record) {
  std::string image;
  if (format_exchange(record, image)) return kWriteFieldTooNarrow;
  auto native = native_of(path);
  if (!native) return kWriteCannotCreate;

  // An existing file must be a regular one that the caller may write: the
  // folder's permission to replace it is not enough.
  struct stat old {};
  int old_fd = -1;
  switch (found_at(*native, old)) {
    case Found::kOther:
      return kWriteCannotCreate;
    case Found::kFile:
      // Read as well where it may be, so that a rewrite in place can be
      // taken back.
      old_fd = open_regular(*native, O_RDWR, old);
      if (old_fd < 0) old_fd = open_regular(*native, O_WRONLY, old);
      if (old_fd < 0) return kWriteCannotCreate;
      break;
    case Found::kNothing:
      break;
  }

  TempBeside temp(*native);
  if (temp.fd() < 0) {
    if (old_fd >= 0) ::close(old_fd);
    return kWriteCannotCreate;
  }
  if (old_fd >= 0) {
    // The new file takes the old one's permission bits and owner; where
    // the owner cannot be handed on, the old file is rewritten instead.
    struct stat mine {};
    bool same_owner = ::fstat(temp.fd(), &mine) == 0 && mine.st_uid == old.st_uid && mine.st_gid == old.st_gid;
    if (!same_owner && ::fchown(temp.fd(), old.st_uid, old.st_gid) != 0) return write_in_place(old_fd, image);
    ::close(old_fd);
    if (::fchmod(temp.fd(), old.st_mode & 07777) != 0) return kWriteCannotCreate;
  }
  if (write_fully(temp.fd(), image.data(), image.size()) != image.size()) return kWriteShort;
  if (::fsync(temp.fd()) != 0) return kWriteShort;
  if (!temp.close()) return kWriteCloseFailed;
  if (::rename(temp.path().c_str(), native->c_str()) != 0) return kWriteCannotCreate;
  temp.keep();
  return kWriteDone;
}

}  // namespace search
