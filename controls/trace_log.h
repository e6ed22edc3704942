// The click-armed field's trace log. Off unless the setting
// "OlecTraceFile" names a file; the file is created owner-only, opened for
// appending and closed after each line. A link, or a file of another
// account or open to others, gets nothing. Masked fields (passwords) write
// nothing.
#pragma once
#include <string>

namespace yorbolec {

class TraceLog {
 public:
  // `on` is false for the fields that keep no log.
  explicit TraceLog(bool on) : m_on(on) {}

  // "[CYorbOLECInput1Ctrl:%04d] Start step()" / "End   step()".
  void step(int id, const char* step, bool start, bool masked) const;
  // Any other line, as given (CR LF appended).
  void line(const std::string& text, bool masked) const;

  // Where the log goes, "" when it is off.
  static std::string file();

 private:
  bool m_on;
};

}  // namespace yorbolec
