// Reading a job file line by line, as each pass of a run does. The lines
// follow the common library's text-line rules (TextRead): a line ends at
// CR LF, and the single byte 0x1A left at a line start ends the file. The
// file is read whole at each opening instead of one 6,144-byte block per
// line, and lines keep their full length up to the pass's buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>


namespace yorb::tabulo {

// The line buffer of a pass: 65,536 bytes with its NUL.
inline constexpr size_t kJobLineBuffer = 65536;

class JobFile {
 public:
  // `path` in the system's form ("C:\...\JOB.txt").
  explicit JobFile(std::string path) : m_path(std::move(path)) {}
  ~JobFile();
  JobFile(const JobFile&) = delete;
  JobFile& operator=(const JobFile&) = delete;

  const std::string& path() const { return m_path; }
  // Opens for reading from the start; false when it cannot be opened.
  bool open();
  // False when the close fails.
  bool close();
  int64_t size() const { return static_cast<int64_t>(m_text.size()); }

  enum class Read { Line, End, TooLong, Unterminated };
  // The next line without its CR LF. The file ends at its end or at a
  // block of the single byte 0x1A. A line longer than the buffer, and a
  // last line without CR LF, are reported rather than cut or dropped.
  Read next(std::string& line);

 private:
  std::string m_path;
  bool m_open = false;
  std::string m_text;  // the whole file, read at open()
  size_t m_offset = 0;
};

// Checks every line of the job file before anything is changed: the
// first fault as "line n: reason", or empty when the file is sound.
// CBS and CBW need an earlier CBO.
std::string check_job_file(JobFile& file);

}  // namespace yorb::tabulo
