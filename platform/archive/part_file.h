// A file the archiver writes anew (a rewritten archive, an extracted file):
// written under a short temporary name ".~part-lha-<pid>-<n>" beside its
// final name and renamed over it when whole. The writer holds a lock on
// the temporary file for as long as it lives, so a part file nobody holds
// was left by a process that ended before its rename (killed, crashed):
// remove_left_parts() takes those away at the next run in that folder and
// never touches one that is still being written.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform::archive {

class PartFile {
 public:
  // `name` is relative to the open folder `dir`, kept open by the caller
  // while this lives. Check is_open().
  PartFile(int dir, std::string name, mode_t mode);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool is_open() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  // Writes all of it; false (and the file is given up) on a short write.
  bool write(const void* data, size_t size);

  enum class Placed { ok, failed, name_taken };
  // Renames the file to its final name. `replace`: over whatever has the
  // name; else only while nothing has it (name_taken when something has).
  // `durable`: the data reach the disk before the rename and the folder's
  // entry after it. Anything but ok removes the temporary file.
  Placed place(bool replace, bool durable);
  // place(true, false) == ok.
  bool commit() { return place(true, false) == Placed::ok; }
  // Removes the temporary file (also done by the destructor unless placed).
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

// Removes the part files in the open folder `dir` that no living writer
// holds.
void remove_left_parts(int dir);

}  // namespace platform::archive
