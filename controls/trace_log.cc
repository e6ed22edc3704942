// Appending trace lines.
#include "controls/trace_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/settings/settings.h"

namespace yorbolec {

std::string TraceLog::file() { return platform::settings::get_or_empty("OlecTraceFile"); }

void TraceLog::line(const std::string& text, bool masked) const {
  if (!m_on || masked) return;
  std::string path = file();
  if (path.empty()) return;
  // Never through a link, and only into a file of our own that nobody
  // else can read or write: the lines carry what the user typed.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return;
  }
  std::string out = text + "\r\n";
  ssize_t n = ::write(fd, out.data(), out.size());
  (void)n;
  ::close(fd);
}

void TraceLog::step(int id, const char* step, bool start, bool masked) const {
  if (!m_on || masked) return;
  char head[64];
  std::snprintf(head, sizeof head, "[CYorbOLECInput1Ctrl:%04d] %s", id, start ? "Start " : "End   ");
  std::string name = step;
  if (name.find('(') == std::string::npos) name += "()";
  line(head + name, masked);
}

}  // namespace yorbolec
