// A file written under a temporary name in its destination's folder and
// put in place by one rename when it is complete, so that a copy that
// fails or is cancelled part-way leaves the former destination as it was.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "common/util/file/file_handle.h"

namespace yorb::file {

class PendingFile {
 public:
  explicit PendingFile(std::string_view win_destination) : m_destination(win_destination) {}
  ~PendingFile() { discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file (hidden by a leading dot and named after
  // the destination: ".~yorb-<name>-XXXXXX") beside the destination, after
  // removing such files of the same destination that no live writer holds;
  // false when the destination's folder cannot take it.
  bool open();
  HFILE handle() const { return m_handle; }
  // Closes the temporary file; false when the close fails.
  bool close();
  // Closes if still open and renames the temporary file over the
  // destination; false (and the temporary file removed) when it cannot.
  bool commit();
  // Closes and removes the temporary file; the destination is untouched.
  void discard();

 private:
  std::string m_destination;
  std::filesystem::path m_native;
  std::filesystem::path m_temporary;
  HFILE m_handle = HFILE_ERROR;
  // A second descriptor of the temporary file that keeps it locked from its
  // creation until it is renamed or removed, so that the next writer of the
  // same destination can tell it from one a dead writer left (those go).
  int m_lock = -1;
  void release_lock();
};

}  // namespace yorb::file
