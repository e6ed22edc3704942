// Private temporary folder: mkdtemp, files created exclusively with mode
// 0600, everything unlinked and the folder removed at the end.
#include "product/setup/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace setup {

// Makes a folder with mkdtemp and hands it out as a move-only owner. write() notes the path of
// each file it creates, and the destructor unlinks just those paths before rmdir, which removes
// only an empty directory.
std::optional<PrivateFolder> PrivateFolder::create(std::string_view prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + std::string(prefix) + ".XXXXXX";
  if (!::mkdtemp(templ.data())) return std::nullopt;  // mkdtemp makes it 0700
  return PrivateFolder(std::move(templ));
}

// A plain move need not leave the source string empty. The exchange does, and the destructor takes
// an empty path to mean there is nothing to remove, so the moved-from object does not delete the
// folder.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_files(std::exchange(other.m_files, {})) {}

PrivateFolder::~PrivateFolder() {
  if (m_path.empty()) return;
  for (const std::string& f : m_files) ::unlink(f.c_str());
  ::rmdir(m_path.c_str());
}

std::optional<std::string> PrivateFolder::write(std::string_view name, std::string_view content) {
  std::string full = m_path + "/" + std::string(name);
  int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  // Noted before the content goes in, so a half-written file is still unlinked later although
  // write() returns nullopt.
  m_files.push_back(full);
  const char* p = content.data();
  size_t left = content.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) return std::nullopt;
  return full;
}

}  // namespace setup
