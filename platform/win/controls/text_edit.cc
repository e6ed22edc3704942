// Caret, selection and typing over Shift-JIS text.
#include "platform/win/controls/text_edit.h"

#include <algorithm>

#include "platform/win/text_util.h"

namespace platform::win::detail {

// Keeps the selection as two byte offsets, a fixed anchor and a moving caret, which are equal when
// nothing is selected. Every change of part of the text goes through replace_selection, which
// applies the limit: backspace and delete_forward first select one character, and type first
// builds the one or two bytes to insert.
void TextEdit::set_text(const std::string& text) {
  m_text = text;
  m_caret = m_anchor = 0;
  m_lead = -1;
}

void TextEdit::select(long start, long end) {
  if (start < 0) {
    m_anchor = m_caret;
    return;
  }
  size_t n = m_text.size();
  size_t s = std::min<size_t>(static_cast<size_t>(start), n);
  size_t e = end < 0 ? n : std::min<size_t>(static_cast<size_t>(end), n);
  // Never inside a double-byte character.
  auto align = [&](size_t p) {
    if (p == 0 || p >= n) return p;
    size_t prev = previous_char_start(m_text, p);
    // An offset inside a character moves back to its start: with a two-byte character at 0, offset
    // 1 gives 0 because 0 + 2 > 1.
    return prev + char_size_at(m_text, prev) > p ? prev : p;
  };
  m_anchor = align(s);
  m_caret = align(e);
}

void TextEdit::move_to(size_t pos, bool extend) {
  m_caret = pos;
  if (!extend) m_anchor = pos;
}

void TextEdit::left(bool extend) {
  // Without Shift an existing selection collapses to its near edge instead of moving one
  // character.
  if (!extend && m_anchor != m_caret) return move_to(sel_start(), false);
  move_to(m_caret == 0 ? 0 : previous_char_start(m_text, m_caret), extend);
}

void TextEdit::right(bool extend) {
  if (!extend && m_anchor != m_caret) return move_to(sel_end(), false);
  move_to(m_caret >= m_text.size() ? m_text.size() : m_caret + char_size_at(m_text, m_caret), extend);
}

void TextEdit::home(bool extend) { move_to(0, extend); }

void TextEdit::end(bool extend) { move_to(m_text.size(), extend); }

TextEdit::Result TextEdit::replace_selection(const std::string& s, bool cut) {
  Result r;
  size_t start = sel_start(), len = sel_end() - start;
  // The selected bytes are about to go, so they count as room: limit 10, 8 bytes and 3 selected
  // leave 5. The test stops the unsigned subtraction from wrapping when the text is already over
  // the limit.
  size_t room = m_limit > m_text.size() - len ? m_limit - (m_text.size() - len) : 0;
  std::string piece = s;
  if (piece.size() > room) {
    r.too_long = true;
    if (!cut) return r;
    // Cuts between characters: with room for 3 bytes, two double-byte characters keep only the
    // first.
    size_t keep = 0;
    while (keep < piece.size() && keep + char_size_at(piece, keep) <= room) keep += char_size_at(piece, keep);
    piece.resize(keep);
  }
  if (piece.empty() && len == 0) return r;
  m_text.replace(start, len, piece);
  move_to(start + piece.size(), false);
  r.changed = true;
  return r;
}

TextEdit::Result TextEdit::backspace() {
  if (m_anchor == m_caret) {
    if (m_caret == 0) return {};
    m_anchor = previous_char_start(m_text, m_caret);
  }
  return replace_selection("", false);
}

TextEdit::Result TextEdit::delete_forward() {
  if (m_anchor == m_caret) {
    if (m_caret >= m_text.size()) return {};
    m_anchor = m_caret + char_size_at(m_text, m_caret);
  }
  return replace_selection("", false);
}

TextEdit::Result TextEdit::type(BYTE b, const Options& options) {
  std::string piece;
  // Tested first, because a trail byte can equal an ASCII letter or a lead byte and must not be
  // folded or taken as a new character.
  if (m_lead >= 0) {
    piece = {static_cast<char>(m_lead), static_cast<char>(b)};
    m_lead = -1;
    if (options.digits_only) return {false, false, true};
  } else if (is_lead_byte(b)) {
    m_lead = b;
    return {};
  } else if (b == '\b') {
    return backspace();
  } else if (b == '\r' || b == '\n') {
    if (!options.multiline) return {};
    piece = "\r\n";
  } else if (b < 0x20 && b != '\t') {
    return {};
  } else {
    if (b == '\t' && !options.multiline) return {};
    if (options.digits_only && (b < '0' || b > '9')) return {false, false, true};
    char c = static_cast<char>(b);
    if (options.upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (options.lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    piece = std::string(1, c);
  }
  // Typed input is never cut: a character that does not fit is dropped whole and reported as too
  // long.
  return replace_selection(piece, false);
}

}  // namespace platform::win::detail
