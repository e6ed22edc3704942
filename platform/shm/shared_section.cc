// POSIX shared memory behind the named sections.
#include "platform/shm/shared_section.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/proc/last_error.h"

namespace platform::shm {

std::string section_path(const std::string& name) {
  const char* prefix = std::getenv("R77140_SHM_PREFIX");
  std::string p = "/r77140-" + std::to_string(getuid()) + "-";
  if (prefix && *prefix) p += std::string(prefix) + "-";
  for (char c : name) p += (c == '/' ? '_' : c);
  return p;
}

namespace {

// Another account could make the section first, readable or writable by
// all, and read or plant what the suite keeps there: only a section this
// user created, owner-only, is used.
int open_own(const std::string& path) {
  int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd >= 0) return fd;
  if (errno != EEXIST) {
    platform::set_last_error_from_errno(errno);
    return -1;
  }
  fd = shm_open(path.c_str(), O_RDWR | O_NOFOLLOW, 0);
  if (fd < 0) {
    platform::set_last_error_from_errno(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    platform::set_last_error(platform::ERROR_ACCESS_DENIED);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void* map_section(const std::string& name, std::size_t size) {
  std::string path = section_path(name);
  int fd = open_own(path);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    platform::set_last_error_from_errno(errno);
    close(fd);
    return nullptr;
  }
  // A new section has size 0; growing it zero-fills. Two first users may race
  // here, but both ask for the same size.
  if (st.st_size == 0 && ftruncate(fd, static_cast<off_t>(size)) != 0) {
    platform::set_last_error_from_errno(errno);
    close(fd);
    return nullptr;
  }
  if (st.st_size != 0 && static_cast<std::size_t>(st.st_size) < size) {
    platform::set_last_error(platform::ERROR_INVALID_PARAMETER);
    close(fd);
    return nullptr;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return p == MAP_FAILED ? nullptr : p;
}

bool unlink_section(const std::string& name) { return shm_unlink(section_path(name).c_str()) == 0; }

void unlink_all_sections() {
  const char* prefix = std::getenv("R77140_SHM_PREFIX");
  if (!prefix || !*prefix) return;  // never the sections every program shares
  const std::string stem = section_path("").substr(1);
  DIR* dir = opendir("/dev/shm");
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.compare(0, stem.size(), stem) == 0) shm_unlink(("/" + name).c_str());
  }
  closedir(dir);
}

}  // namespace platform::shm
