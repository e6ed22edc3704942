// Job files read whole and split at CR LF.
#include "export/job/job_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "export/job/job_record.h"
#include "platform/codepage/sjis.h"
#include "platform/codepage/utf8.h"
#include "platform/fs/paths.h"
#include "platform/sheet/formula_check.h"

namespace yorb::tabulo {

JobFile::~JobFile() = default;

// Resets the position and text first, so one object can be reopened for another pass. The text is
// held in memory afterwards, and next() never returns to the disk.
bool JobFile::open() {
  m_open = false;
  m_offset = 0;
  m_text.clear();
  auto native = m_path.empty() ? std::nullopt : platform::fs::to_native(m_path);
  if (!native) return false;
  // Never blocks on a FIFO: only a regular file is a job file.
  int fd = ::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A failed fstat or anything but a regular file becomes -1, which the size test below rejects.
  off_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
  bool ok = size >= 0 && size <= 0x7FFFFFFF;  // offsets are 32-bit
  if (ok) {
    m_text.resize(static_cast<size_t>(size));
    // A short read counts as failure. An empty file passes, since 0 bytes are asked for and 0 are
    // read.
    ok = ::pread(fd, m_text.data(), m_text.size(), 0) == static_cast<ssize_t>(m_text.size());
  }
  // close() stands first in the expression so that the descriptor is released even when reading
  // has already failed.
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

// On End the line is left untouched and the position does not move, so further calls give End
// again.
JobFile::Read JobFile::next(std::string& line) {
  constexpr char kEndOfText = 0x1A;
  if (!m_open || m_offset >= m_text.size()) return Read::End;
  std::string_view rest = std::string_view(m_text).substr(m_offset);
  // The mark ends the file only as the last remaining byte; with more bytes after it, it is
  // ordinary line content.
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
  // The buffer size includes a NUL, so 65,535 bytes still fit and 65,536 are too long. The
  // position is already past the line either way.
  return end >= kJobLineBuffer ? Read::TooLong : Read::Line;
}

namespace {

size_t sjis_chars(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += platform::codepage::char_length(s, i)) ++n;
  return n;
}

// What the application would refuse to put: too long a text, a formula
// it cannot read, a name it does not take.
std::string refused_text(const JobRecord& rec) {
  namespace sheet = platform::sheet;
  // A CFM record whose text does not begin with an equals sign is held to the cell text limit
  // instead of the formula checks.
  const bool formula = rec.tag == Tag::CFM && !rec.text.empty() && rec.text[0] == '=';
  if ((rec.tag == Tag::DAT || (rec.tag == Tag::CFM && !formula)) && sjis_chars(rec.text) > sheet::kMaxCellChars)
    return "文字列が32,767文字を超えます。";
  if (formula) {
    std::string utf8 = platform::codepage::to_utf8(std::string_view(rec.text).substr(1));
    // The minus 1 leaves out the leading equals sign, which was also dropped before the conversion
    // to UTF-8.
    if (sjis_chars(rec.text) - 1 > sheet::kMaxFormulaChars) return "数式が8,192文字を超えます。";
    if (!sheet::well_formed_formula(utf8)) return "数式[" + rec.text + "]が正しくありません。";
    if (sheet::refers_to_other_workbook(utf8)) return "数式[" + rec.text + "]は他のブックを参照するため使えません。";
  }
  if ((rec.tag == Tag::CNA || rec.tag == Tag::CNR) && !sheet::valid_defined_name(platform::codepage::to_utf8(rec.text)))
    return "名前[" + rec.text + "]は使えません。";
  return {};
}

}  // namespace

// The file must be open already, because a closed one gives End at once, just like an empty one.
// Reading consumes the position, so a later pass has to open the file again.
std::string check_job_file(JobFile& file) {
  std::string line, error;
  bool border_chosen = false;
  for (unsigned n = 1;; ++n) {
    JobFile::Read r = file.next(line);
    if (r == JobFile::Read::End) return {};
    std::string where = std::to_string(n) + "行目: ";
    if (r == JobFile::Read::TooLong) return where + "行が長すぎます。";
    if (r == JobFile::Read::Unterminated) return where + "行末(CR LF)がありません。";
    // An unknown tag parses as Tag::Other, passes the checks below and still counts in the line
    // number.
    auto rec = parse_job_line(line, error);
    if (!rec) return where + error;
    if (std::string fault = refused_text(*rec); !fault.empty()) return where + fault;
    if (rec->tag == Tag::CBO) border_chosen = true;
    // One CBO anywhere earlier is enough for the rest of the file.
    if ((rec->tag == Tag::CBS || rec->tag == Tag::CBW) && !border_chosen)
      return where + "CBOより前に" + line.substr(0, 3) + "があります。";
  }
}

}  // namespace yorb::tabulo
