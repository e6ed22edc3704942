/*
 * Builds one message file in the configured outbox folder. The folder is looked up afresh for each
 * message, and an empty path from any step means nothing was delivered.
 */
#include "platform/mapi/outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

#include "platform/fs/paths.h"
#include "platform/settings/settings.h"

namespace platform::mapi {

namespace fsys = std::filesystem;

// A drive letter is recognised by the colon in second place, so "C:\MAIL" is translated and
// "/var/mail" is taken as it stands.
fsys::path outbox_folder() {
  std::string s = settings::get_or_empty("MapiOutbox");
  if (s.empty()) return {};
  // The system's path form ("C:\MAIL\OUTBOX") or a native one.
  if (s.size() > 1 && s[1] == ':') {
    auto native = fs::to_native(s);
    return native ? *native : fsys::path{};
  }
  return fsys::path(s);
}

fsys::path drop_message(const std::string& message) {
  static std::atomic<unsigned> counter{0};
  fsys::path folder = outbox_folder();
  if (folder.empty()) return {};
  std::error_code ec;
  fsys::create_directories(folder, ec);
  char name[96];
  // Second, process and counter together name the file: two messages of process 4242 in one second
  // end in "-4242-0" and "-4242-1".
  std::snprintf(name, sizeof name, "%ld-%d-%u", static_cast<long>(std::time(nullptr)), static_cast<int>(getpid()),
                counter++);
  fsys::path tmp = folder / (std::string(".") + name + ".tmp");
  fsys::path final_path = folder / (std::string(name) + ".eml");
  // The message may hold private text: owner only.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  size_t off = 0;
  while (off < message.size()) {
    ssize_t n = ::write(fd, message.data() + off, message.size() - off);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
  // Synced before the rename, so that a name ending in .eml stands for complete contents.
  bool ok = off == message.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), final_path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return {};
  }
  return final_path;
}

}  // namespace platform::mapi
