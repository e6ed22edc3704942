// Temporary file beside the destination, renamed into place at the end.
#include "common/util/file/pending_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yorb::file {

bool PendingFile::open() {
  discard();
  auto native = native_path(m_destination);
  if (!native || !native->has_filename()) return false;
  m_native = *native;
  std::string name = (m_native.parent_path() / ".~yorb-XXXXXX").string();
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  // mkstemp makes the file private; give it the mode a new file gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  m_temporary = name;
  m_handle = fd;
  return true;
}

bool PendingFile::close() {
  if (m_handle == HFILE_ERROR) return true;
  HFILE file = m_handle;
  m_handle = HFILE_ERROR;
  return close_file(file);
}

bool PendingFile::commit() {
  if (m_temporary.empty()) return false;
  if (!close()) {
    discard();
    return false;
  }
  if (::rename(m_temporary.c_str(), m_native.c_str()) != 0) {
    discard();
    return false;
  }
  m_temporary.clear();
  return true;
}

void PendingFile::discard() {
  close();
  if (!m_temporary.empty()) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}

}  // namespace yorb::file
