// Regular files read without blocking on anything else.
#include "platform/sheet/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sheet/sheet_error.h"

namespace platform::sheet {

std::string read_regular_file(const std::string& native_path, size_t limit) {
  // Non-blocking, so that opening a FIFO without a writer returns at once.
  int fd = ::open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw SheetError("ファイル[" + native_path + "]がありません。", SheetError::Kind::NotFound);
    throw SheetError("ファイル[" + native_path + "]を読めません。");
  }
  struct stat st {};
  std::string bytes;
  const char* fault = nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fault = "]は通常のファイルではありません。";
  else if (static_cast<unsigned long long>(st.st_size) > limit) fault = "]が大きすぎます。";
  if (!fault) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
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
