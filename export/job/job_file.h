// Reading a job file line by line, as each pass of a run does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/util/file/text_read.h"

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
  int64_t size() const { return m_size; }

  enum class Read { Line, End, TooLong, Unterminated };
  // The next line without its CR LF. The file ends at its end or at a
  // block of the single byte 0x1A. A line longer than the buffer, and a
  // last line without CR LF, are reported rather than cut or dropped.
  Read next(std::string& line);

 private:
  std::string m_path;
  HFILE m_file = HFILE_ERROR;
  int64_t m_size = 0;
  int32_t m_offset = 0;
  std::vector<char> m_buffer;
};

// Checks every line of the job file before anything is changed: the
// first fault as "line n: reason", or empty when the file is sound.
// CBS and CBW need an earlier CBO.
std::string check_job_file(JobFile& file);

}  // namespace yorb::tabulo
