// Files by path on the platform's drive table.
#include "common/util/file/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/paths.h"
#include "platform/fs/regular_file.h"

namespace yorb::file {

std::optional<std::filesystem::path> native_path(std::string_view win_path) {
  if (win_path.empty()) return std::nullopt;
  return platform::fs::to_native(win_path);
}

bool path_exists(std::string_view win_path) {
  auto native = native_path(win_path);
  struct stat st {};
  return native && ::lstat(native->c_str(), &st) == 0;
}

bool is_link(std::string_view win_path) {
  auto native = native_path(win_path);
  struct stat st {};
  return native && ::lstat(native->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

HFILE open_native(std::string_view win_path, int flags) {
  auto native = native_path(win_path);
  if (!native) return HFILE_ERROR;
  int fd;
  do {
    fd = ::open(native->c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return HFILE_ERROR;
  // A folder opens for reading on this platform but is no file.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return HFILE_ERROR;
  }
  return fd;
}

bool seek_to(HFILE file, int64_t offset) { return offset >= 0 && ::lseek(file, offset, SEEK_SET) == offset; }

}  // namespace

HFILE open_for_read(std::string_view win_path) { return open_native(win_path, O_RDONLY); }

HFILE open_regular_for_read(std::string_view win_path) {
  auto native = native_path(win_path);
  int fd = native ? platform::fs::open_regular_for_read(native->c_str(), platform::fs::Links::kRefuse) : -1;
  return fd < 0 ? HFILE_ERROR : fd;
}

HFILE create_file(std::string_view win_path) { return open_native(win_path, O_RDWR | O_CREAT | O_TRUNC); }

bool close_file(HFILE file) { return file >= 0 && ::close(file) == 0; }

bool remove_file(std::string_view win_path) {
  auto native = native_path(win_path);
  return native && ::unlink(native->c_str()) == 0;
}

int64_t file_length(HFILE file) {
  struct stat st {};
  if (file < 0 || ::fstat(file, &st) != 0) return -1;
  return st.st_size;
}

int64_t read_here(HFILE file, void* buf, size_t count) {
  // Reads until the count or the end of the file, so a short count always
  // means the end.
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file, static_cast<char*>(buf) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<int64_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t write_here(HFILE file, const void* buf, size_t count) {
  // A write to a regular file may be cut short only when the disk fills;
  // carry on until it refuses so that a short count means exactly that.
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(file, static_cast<const char*>(buf) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<int64_t>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t read_at(HFILE file, int64_t offset, void* buf, size_t count) {
  if (!seek_to(file, offset)) return -1;
  return read_here(file, buf, count);
}

int64_t write_at(HFILE file, int64_t offset, const void* buf, size_t count) {
  if (!seek_to(file, offset)) return -1;
  return write_here(file, buf, count);
}

}  // namespace yorb::file
