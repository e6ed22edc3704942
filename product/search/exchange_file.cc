// The exchange file on disk: a checked read and a write that replaces the
// file only once the whole new record is safely in place.
#include "product/search/exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fs/paths.h"
#include "product/search/exchange_format.h"

namespace search {
namespace {

namespace fs = std::filesystem;

// The file the path names; a link is followed to the file it points at, so
// that rewriting replaces that file and not the link.
std::optional<fs::path> target_of(std::string_view path) {
  if (path.empty()) return std::nullopt;
  auto native = platform::fs::to_native(path);
  if (!native) return std::nullopt;
  std::error_code ec;
  if (fs::is_symlink(*native, ec)) {
    fs::path resolved = fs::canonical(*native, ec);
    if (!ec) return resolved;
  }
  return native;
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
  auto native = target_of(path);
  if (!native) return kReadCannotOpen;
  int fd;
  do {
    fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kReadCannotOpen;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kReadCannotOpen;
  }
  std::string image(kExchangeFileSize, '\0');
  ssize_t got = read_fully(fd, image.data(), image.size());
  if (::close(fd) != 0) return kReadCloseFailed;
  if (got != static_cast<ssize_t>(kExchangeFileSize)) return kReadNotWhole;
  return parse_exchange(image, record) ? kReadNotWhole : kReadDone;
}

uint8_t write_exchange_file(std::string_view path, const TovxRecord& record) {
  std::string image;
  if (format_exchange(record, image)) return kWriteFieldTooNarrow;
  auto native = target_of(path);
  if (!native) return kWriteCannotCreate;

  TempBeside temp(*native);
  if (temp.fd() < 0) return kWriteCannotCreate;
  struct stat old {};
  if (::stat(native->c_str(), &old) == 0 && ::fchmod(temp.fd(), old.st_mode & 07777) != 0) return kWriteCannotCreate;
  if (write_fully(temp.fd(), image.data(), image.size()) != image.size()) return kWriteShort;
  if (::fsync(temp.fd()) != 0) return kWriteShort;
  if (!temp.close()) return kWriteCloseFailed;
  if (::rename(temp.path().c_str(), native->c_str()) != 0) return kWriteCannotCreate;
  temp.keep();
  return kWriteDone;
}

}  // namespace search
