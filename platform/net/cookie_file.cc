/*
 * Finds the cookie file, vets its folder and moves its text in and out as a whole. The path comes
 * first: its folder must pass the checks before a path is handed out, and reading and writing then
 * work on that path. Reading judges the opened file itself, while writing fills a new file beside
 * the old one and renames it into place. Failures come back as a sentence for the user, not as an
 * exception.
 */
#include "platform/net/cookie_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/settings/settings.h"

namespace platform::net::cookies {

namespace {

std::string folder_of(const std::string& file) { return std::filesystem::path(file).parent_path().string(); }

// The folder exists (made 0700 when it did not), is a real folder, is
// the user's own and nobody else can write in it.
std::string check_folder(const std::string& folder) {
  if (folder.empty()) return "the cookie store has no folder";
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails the S_ISDIR test below.
  if (::lstat(folder.c_str(), &st) != 0) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    // EEXIST means something took the name since the first look; the second lstat fetches what is
    // there, and the checks below judge it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return folder + ": cannot be made";
    if (::lstat(folder.c_str(), &st) != 0) return folder + ": cannot be made";
  }
  if (!S_ISDIR(st.st_mode)) return folder + ": not a folder";
  if (st.st_uid != ::geteuid()) return folder + ": belongs to another account";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return folder + ": others may write in it";
  // Our own: nobody else needs to look in.
  if (st.st_mode & 077) ::chmod(folder.c_str(), 0700);
  return {};
}

// The name stays in the store's own folder, because rename cannot cross file systems.
std::string temporary_name(const std::string& file) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%d.%u.%08x.new", static_cast<int>(::getpid()), counter++, rd());
  return file + suffix;
}

}  // namespace

StoreFile locate_store() {
  StoreFile out;
  std::string file = platform::settings::get_or_empty("CookieStore");
  if (file.empty()) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored and HOME tried next, since the store would otherwise
    // move with the working directory.
    if (data && *data == '/') file = std::string(data) + "/r77140/cookies.txt";
    else if (home && *home == '/') file = std::string(home) + "/.local/share/r77140/cookies.txt";
  }
  if (file.empty()) {
    out.problem = "no place for the cookie store: neither HOME nor XDG_DATA_HOME nor CookieStore is set";
    return out;
  }
  out.problem = check_folder(folder_of(file));
  // The path is filled only when the folder passed, so callers can test it alone.
  if (out.problem.empty()) out.path = file;
  return out;
}

bool read_store(const std::string& path, std::string* text, std::string* problem) {
  text->clear();
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the S_ISREG test then
  // rejects it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // No file yet is an empty store, not a failure.
    if (errno == ENOENT) return true;
    *problem = path + (errno == ELOOP ? ": a link, not the store" : std::string(": ") + std::strerror(errno));
    return false;
  }
  struct stat st {};
  // Checked on the descriptor, so the file examined is the one read even if the name is replaced
  // meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  if (!ok) *problem = path + ": not the user's own file";
  char buf[65536];
  for (ssize_t n; ok && (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *problem = path + ": cannot be read";
      ok = false;
      break;
    }
    text->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // Half a store must not pass for a whole one, or the cookies after the break would be lost at
  // the next save.
  if (!ok) text->clear();
  return ok;
}

bool write_store(const std::string& path, const std::string& text, std::string* problem) {
  const std::string tmp = temporary_name(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *problem = path + ": cannot be written";
    return false;
  }
  bool ok = true;
  for (size_t off = 0; off < text.size();) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    off += static_cast<size_t>(n);
  }
  // The calls stand before "&& ok" so that both run even after a failed write, and the descriptor
  // is closed on every path.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // rename replaces a link planted at the store's name, never its target.
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    *problem = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace platform::net::cookies
