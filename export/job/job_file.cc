// Job files through the common library's line reader.
#include "export/job/job_file.h"

#include <cstring>

#include "common/util/file/text_read.h"
#include "export/job/job_record.h"

namespace yorb::tabulo {

JobFile::~JobFile() {
  if (m_file != HFILE_ERROR) yorb::file::close_file(m_file);
}

bool JobFile::open() {
  if (m_file != HFILE_ERROR) yorb::file::close_file(m_file);
  m_file = yorb::file::open_for_read(m_path);
  m_offset = 0;
  m_size = m_file == HFILE_ERROR ? 0 : yorb::file::file_length(m_file);
  return m_file != HFILE_ERROR && m_size >= 0;
}

bool JobFile::close() {
  if (m_file == HFILE_ERROR) return false;
  bool ok = yorb::file::close_file(m_file);
  m_file = HFILE_ERROR;
  return ok;
}

JobFile::Read JobFile::next(std::string& line) {
  // One byte more than the pass's buffer: a line that fills it is too long.
  m_buffer.resize(kJobLineBuffer + 1);
  LONG offset = m_offset;
  if (m_file == HFILE_ERROR || !yorb::file::text_read(m_file, &offset, m_buffer.data(), m_buffer.size(), 2))
    return Read::End;
  size_t length = std::strlen(m_buffer.data());
  bool terminated = true;
  if (offset >= m_size) {
    char tail[2] = {0, 0};
    terminated = m_size >= 2 && yorb::file::read_at(m_file, m_size - 2, tail, 2) == 2 && tail[0] == '\r' && tail[1] == '\n';
  }
  m_offset = offset;
  line.assign(m_buffer.data(), length);
  if (length >= kJobLineBuffer) return Read::TooLong;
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
    if ((rec->tag == Tag::CBS || rec->tag == Tag::CBW) && !border_chosen) return where + "CBOより前に" + line.substr(0, 3) + "があります。";
  }
}

}  // namespace yorb::tabulo
