/*
 * Creates files and folders below a target folder by stepping from descriptor to descriptor, so no
 * entry's path is resolved as a whole. Making folders walks all components, while creating a file
 * walks all but the last and hands the descriptor reached to the ExtractedFile, which closes it.
 */
#include "platform/archive/target_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/fs/kept_mode.h"

namespace platform::archive {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder `name` inside `dir`, made when missing; -1 when it is a link
// or something else.
int enter(int dir, const std::string& name) {
  int fd = openat(dir, name.c_str(), kFolderFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  // EEXIST is accepted because another process may have made the folder since the first open; the
  // second open decides whether it is usable.
  if (mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return openat(dir, name.c_str(), kFolderFlags);
}

}  // namespace

TargetFolder::TargetFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The target folder itself may be a link, unlike the components below it.
  m_fd = open(folder.c_str(), kFolderFlags & ~O_NOFOLLOW);
}

TargetFolder::~TargetFolder() {
  if (m_fd >= 0) close(m_fd);
}

int TargetFolder::open_parent(const std::vector<std::string>& components, size_t count) {
  // Works on a duplicate, so the loop can close each step and the caller can close the result,
  // even for a count of 0, without losing m_fd.
  int dir = dup(m_fd);
  for (size_t i = 0; i < count && dir >= 0; ++i) {
    int next = enter(dir, components[i]);
    close(dir);
    dir = next;
  }
  return dir;
}

bool TargetFolder::make_folders(const std::vector<std::string>& components) {
  if (m_fd < 0) return false;
  int fd = open_parent(components, components.size());
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::unique_ptr<ExtractedFile> TargetFolder::create_file(const std::vector<std::string>& components) {
  if (m_fd < 0 || components.empty()) return nullptr;
  int dir = open_parent(components, components.size() - 1);
  if (dir < 0) return nullptr;
  struct stat st;
  // The insert succeeds only the first time a folder is seen, so each is swept once however many
  // files go into it.
  if (fstat(dir, &st) == 0 && m_swept.insert({st.st_dev, st.st_ino}).second) remove_left_parts(dir);
  auto file = std::make_unique<ExtractedFile>(dir, components.back());
  return file->file().is_open() ? std::move(file) : nullptr;
}

ExtractedFile::ExtractedFile(int dir, const std::string& name)
    : m_dir(dir), m_name(name), m_file(std::make_unique<PartFile>(dir, name, 0666)) {}

bool ExtractedFile::keep_mode() { return fs::keep_mode(m_dir, m_name, m_file->fd()); }

ExtractedFile::~ExtractedFile() {
  // The part file was made relative to m_dir, so it is destroyed before that descriptor is closed.
  m_file.reset();
  close(m_dir);
}

void set_file_time(int fd, std::time_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = mtime;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  futimens(fd, times);
}

}  // namespace platform::archive
