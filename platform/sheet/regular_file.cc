// Regular files read without blocking on anything else.
#include "platform/sheet/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/regular_file.h"
#include "platform/sheet/sheet_error.h"

namespace platform::sheet {

// Opens the path, following links, takes the size from the open descriptor and reads exactly that
// many bytes. The limit is tested before the buffer is sized. Failures after opening are kept in
// `fault` and thrown only once the descriptor is closed.
std::string read_regular_file(const std::string& native_path, size_t limit) {
  int fd = platform::fs::open_regular_for_read(native_path.c_str(), platform::fs::Links::kFollow);
  if (fd == platform::fs::kNotRegularFile) throw SheetError("ファイル[" + native_path + "]は通常のファイルではありません。");
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw SheetError("ファイル[" + native_path + "]がありません。", SheetError::Kind::NotFound);
    throw SheetError("ファイル[" + native_path + "]を読めません。");
  }
  struct stat st {};
  std::string bytes;
  const char* fault = nullptr;
  if (::fstat(fd, &st) != 0) fault = "]を読めません。";
  else if (static_cast<unsigned long long>(st.st_size) > limit) fault = "]が大きすぎます。";
  if (!fault) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      // A read interrupted by a signal is retried. An early end of file or another error leaves
      // `done` short, which is reported below as unreadable.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != bytes.size()) fault = "]を読めません。";
  }
  ::close(fd);
  if (fault) throw SheetError("ファイル[" + native_path + fault);
  return bytes;
}

}  // namespace platform::sheet
