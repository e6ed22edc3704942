// Documents written into a folder, whole or not at all, never over a file
// that is already there.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/print/document_body.h"
#include "platform/print/ports.h"

namespace platform::print {
namespace {

bool write_all(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Time, process and counter tell the files of one machine apart; the
// random part those of writers that share a process number (another PID
// namespace, another machine on a shared folder).
std::string file_stem() {
  static std::atomic<unsigned> counter{0};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  uint32_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    random = static_cast<uint32_t>(std::clock()) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&tm));
  }
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%d-%08x-%03u", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(::getpid()), random, ++counter);
  return buf;
}

// Gives the written file its name unless that name is taken. A folder
// whose file system cannot rename without replacing gets a second link
// instead, which fails on a taken name just as well.
int place_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

constexpr int kAttempts = 16;

}  // namespace

bool write_to_folder(const std::filesystem::path& folder, const gdi::FinishedDocument& doc) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string stem = file_stem();
    std::filesystem::path tmp = folder / ("." + stem + ".part");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    bool ok = for_each_body_piece(doc, [fd](const char* bytes, size_t size) { return write_all(fd, bytes, size); }) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    int placed = ok ? place_without_replacing(tmp, folder / (stem + (doc.raw ? ".prn" : ".pdf"))) : -1;
    if (placed == 0) return true;
    ::unlink(tmp.c_str());
    // A name another writer took is tried again under a new one.
    if (placed != EEXIST) return false;
  }
  return false;
}

}  // namespace platform::print
