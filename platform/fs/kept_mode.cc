/*
 * Looks up the name without following links and copies a regular file's twelve mode bits to the
 * descriptor.
 */
#include "platform/fs/kept_mode.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform::fs {

bool keep_mode(int dir, const std::string& name, int fd) {
  struct stat old;
  if (::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode)) return true;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace platform::fs
