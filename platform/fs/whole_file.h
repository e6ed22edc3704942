// A new file that appears whole or not at all: written under a temporary
// name beside its final name (created exclusively, never through a link)
// and renamed over the final name when complete, so a link or file that
// is already there is replaced, never written through, and a failed
// write leaves nothing behind.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform::fs {

class WholeFile {
 public:
  // `name` is relative to the open folder `dir` (kept open by the caller
  // while this lives), or a path when `dir` is AT_FDCWD. Check is_open().
  WholeFile(int dir, std::string name, mode_t mode);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  bool is_open() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  // Writes all of it; false (and the file is given up) on a short write.
  bool write(const void* data, size_t size);
  // Closes the file and renames it over the final name; false when any
  // write, the close or the rename failed (the temporary file is removed).
  bool commit();
  // Removes the temporary file (also done by the destructor unless committed).
  void discard();
  // The system error of the step that failed (0 while none did).
  int error() const { return m_error; }

 private:
  int m_dir;
  std::string m_name, m_temp;
  int m_fd = -1;
  bool m_failed = false;
  int m_error = 0;
};

}  // namespace platform::fs
