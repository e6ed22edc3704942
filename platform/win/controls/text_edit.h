// Internal: the text-editing core shared by edit controls and the edit part
// of combo boxes: Shift-JIS text with a caret and a selection that never
// split a double-byte character, a length limit, and the lead byte of a
// double-byte character typed as two WM_CHAR messages.
#pragma once
#include <string>

#include "platform/win/types.h"

namespace platform::win::detail {

class TextEdit {
 public:
  // What an edit did: changed the text, hit the length limit (so that the
  // control reports it), or refused the input (so that it beeps).
  struct Result {
    bool changed = false;
    bool too_long = false;
    bool refused = false;
  };

  const std::string& text() const { return m_text; }
  // Replaces the text; caret to the start, nothing selected.
  void set_text(const std::string& text);
  size_t caret() const { return m_caret; }
  size_t sel_start() const { return std::min(m_anchor, m_caret); }
  size_t sel_end() const { return std::max(m_anchor, m_caret); }
  std::string selected() const { return m_text.substr(sel_start(), sel_end() - sel_start()); }
  // start -1 removes the selection; end -1 (or past the end) is the end.
  void select(long start, long end);
  size_t limit() const { return m_limit; }
  void set_limit(size_t limit) { m_limit = limit; }

  // One byte of a WM_CHAR message. `multiline` turns Enter into CR LF;
  // `digits_only` refuses all but digits; `upper`/`lower` fold ASCII.
  struct Options {
    bool multiline = false;
    bool digits_only = false;
    bool upper = false;
    bool lower = false;
  };
  Result type(BYTE b, const Options& options);
  // Replaces the selection; a text that does not fit is cut (`cut`) or
  // refused whole.
  Result replace_selection(const std::string& s, bool cut);
  Result backspace();
  Result delete_forward();
  void left(bool extend);
  void right(bool extend);
  void home(bool extend);
  void end(bool extend);
  void forget_lead() { m_lead = -1; }

 private:
  void move_to(size_t pos, bool extend);
  std::string m_text;
  size_t m_caret = 0;
  size_t m_anchor = 0;
  size_t m_limit = 0x7FFFFFFE;
  int m_lead = -1;
};

}  // namespace platform::win::detail
