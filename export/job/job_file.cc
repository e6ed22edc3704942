// Job files read whole and split at CR LF.
#include "export/job/job_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "export/job/job_record.h"
#include "platform/fs/paths.h"

namespace yorb::tabulo {

JobFile::~JobFile() = default;

bool JobFile::open() {
  m_open = false;
  m_offset = 0;
  m_text.clear();
  auto native = m_path.empty() ? std::nullopt : platform::fs::to_native(m_path);
  if (!native) return false;
  int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  off_t size = ::lseek(fd, 0, SEEK_END);
  bool ok = size >= 0 && size <= 0x7FFFFFFF;  // offsets are 32-bit
  if (ok) {
    m_text.resize(static_cast<size_t>(size));
    ok = ::pread(fd, m_text.data(), m_text.size(), 0) == static_cast<ssize_t>(m_text.size());
  }
  ok = ::close(fd) == 0 && ok;
  m_open = ok;
  return ok;
}

bool JobFile::close() {
  if (!m_open) return false;
  m_open = false;
  m_text.clear();
  return true;
}

JobFile::Read JobFile::next(std::string& line) {
  constexpr char kEndOfText = 0x1A;
  if (!m_open || m_offset >= m_text.size()) return Read::End;
  std::string_view rest = std::string_view(m_text).substr(m_offset);
  if (rest.size() == 1 && rest[0] == kEndOfText) return Read::End;
  size_t end = rest.find("\r\n");
  if (end == std::string_view::npos) {
    // A last line without CR LF (its end-of-text mark is no part of it).
    if (rest.back() == kEndOfText) rest.remove_suffix(1);
    m_offset = m_text.size();
    line.assign(rest);
    return rest.size() >= kJobLineBuffer ? Read::TooLong : Read::Unterminated;
  }
  m_offset += end + 2;
  line.assign(rest.substr(0, end));
  return end >= kJobLineBuffer ? Read::TooLong : Read::Line;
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
