// Job files: the common library's TextRead finds each line's end; a line
// longer than TextRead's buffer is taken whole from the file.
#include "export/job/job_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "common/util/file/text_read.h"
#include "export/job/job_record.h"
#include "platform/fs/paths.h"

namespace yorb::tabulo {

JobFile::~JobFile() {
  if (m_file != HFILE_ERROR) ::close(m_file);
}

bool JobFile::open() {
  if (m_file != HFILE_ERROR) ::close(m_file);
  m_file = HFILE_ERROR;
  m_offset = 0;
  m_size = 0;
  auto native = m_path.empty() ? std::nullopt : platform::fs::to_native(m_path);
  if (!native) return false;
  int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0 || size > 0x7FFFFFFF) {  // offsets are 32-bit
    ::close(fd);
    return false;
  }
  m_file = fd;
  m_size = size;
  return true;
}

bool JobFile::close() {
  if (m_file == HFILE_ERROR) return false;
  bool ok = ::close(m_file) == 0;
  m_file = HFILE_ERROR;
  return ok;
}

JobFile::Read JobFile::next(std::string& line) {
  m_buffer.resize(TEXT_READ_BUFFER_SIZE);
  LONG offset = m_offset;
  if (m_file == HFILE_ERROR || !TextRead(m_file, &offset, m_buffer.data(), 2)) return Read::End;
  line.assign(m_buffer.data());
  bool terminated = true;
  if (offset >= m_size) {
    char tail[2] = {0, 0};
    terminated = m_size >= 2 && ::pread(m_file, tail, 2, m_size - 2) == 2 && tail[0] == '\r' && tail[1] == '\n';
  }
  // TextRead hands back at most one read block; the line runs to the CR LF.
  int64_t length = int64_t{offset} - m_offset - (terminated ? 2 : 0);
  const int64_t start = m_offset;
  m_offset = offset;
  if (length >= static_cast<int64_t>(kJobLineBuffer)) return Read::TooLong;
  if (length > static_cast<int64_t>(line.size())) {
    line.resize(static_cast<size_t>(length));
    if (::pread(m_file, line.data(), line.size(), start) != static_cast<ssize_t>(line.size())) return Read::End;
  }
  if (!terminated) return Read::Unterminated;
  return Read::Line;
}

std::string check_job_file(JobFile& file) {
  std::string line, error;
  bool border_chosen = false;
  for (unsigned n = 1;; ++n) {
    JobFile::Read r = file.next(line);
    if (r == JobFile::Read::End) return {};
    std::string where = std::to_string(n) + "行目: ";
    if (r == JobFile::Read::TooLong) return where + "行が長すぎます。";
    if (r == JobFile::Read::Unterminated) return where + "行末(CR LF)がありません。";
    auto rec = parse_job_line(line, error);
    if (!rec) return where + error;
    if (rec->tag == Tag::CBO) border_chosen = true;
    if ((rec->tag == Tag::CBS || rec->tag == Tag::CBW) && !border_chosen)
      return where + "CBOより前に" + line.substr(0, 3) + "があります。";
  }
}

}  // namespace yorb::tabulo
