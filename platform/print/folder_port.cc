// Documents written into a folder, whole or not at all.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/print/ports.h"

namespace platform::print {
namespace {

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string file_stem() {
  static std::atomic<unsigned> counter{0};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%d-%03u", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(::getpid()), ++counter);
  return buf;
}

}  // namespace

bool write_to_folder(const std::filesystem::path& folder, const gdi::FinishedDocument& doc) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  std::string stem = file_stem();
  std::filesystem::path tmp = folder / ("." + stem + ".part");
  std::filesystem::path final_path = folder / (stem + (doc.raw ? ".prn" : ".pdf"));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, doc.bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(tmp.c_str(), final_path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace platform::print
