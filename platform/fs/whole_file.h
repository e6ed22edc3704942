// A new file that appears whole or not at all: written under a temporary
// name beside its final name (created exclusively, never through a link)
// and renamed over the final name when complete, so a link or file that
// is already there is replaced, never written through, and a failed
// write leaves nothing behind.
//
// A writer may also hold a lock on its temporary file for as long as it
// lives: then a temporary file nobody holds was left by a process that
// ended before its rename (killed, crashed), and remove_unheld_temps()
// can take those away without touching one that is still being written.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>

namespace platform::fs {

class WholeFile {
 public:
  struct Temp {
    // The temporary name is `prefix` + "<pid>-<n>".
    const char* prefix = ".~part-";
    // Locked until renamed or removed.
    bool held = false;
  };
  // `name` is relative to the open folder `dir` (kept open by the caller
  // while this lives), or a path when `dir` is AT_FDCWD. Check is_open().
  WholeFile(int dir, std::string name, mode_t mode) : WholeFile(dir, std::move(name), mode, Temp{}) {}
  WholeFile(int dir, std::string name, mode_t mode, Temp temp);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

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
  // Closes the file and renames it over the final name; false when any
  // write, the close or the rename failed (the temporary file is removed).
  bool commit() { return place(true, false) == Placed::ok; }
  // Removes the temporary file (also done by the destructor unless placed).
  void discard();
  // The system error of the step that failed (0 while none did).
  int error() const { return m_error; }

 private:
  int m_dir;
  std::string m_name, m_temp;
  bool m_held;
  int m_fd = -1;
  bool m_failed = false;
  int m_error = 0;
};

// Removes the temporary files named `prefix`... in the open folder `dir`
// that no living writer holds.
void remove_unheld_temps(int dir, const char* prefix);

}  // namespace platform::fs
