// TextRead: one line per call, read in blocks of 6,144 bytes.
#include "common/util/file/text_read.h"

#include <limits>
#include <string>

#include "common/util/file/file_messages.h"
#include "platform/codepage/sjis.h"

namespace yorb::file {
namespace {

constexpr char kEndOfText = 0x1A;

// Scans the bytes of one line as they arrive, keeps as many as the
// caller's buffer takes and notices the first CR LF.
class LineScanner {
 public:
  LineScanner(size_t room, bool by_character) : m_room(room), m_by_character(by_character) {}

  // Looks at one more byte; true once it completes the CR LF.
  bool take(char c) {
    ++m_scanned;
    if (m_trail) {  // second byte of a double-byte character
      m_trail = false;
      keep_pair_end(c);
      return false;
    }
    if (m_after_cr && c == '\n') return true;
    if (m_after_cr) keep('\r');
    m_after_cr = c == '\r';
    if (m_after_cr) return false;
    if (m_by_character && platform::codepage::is_lead_byte(static_cast<unsigned char>(c))) {
      m_trail = true;
      m_lead = c;
      return false;
    }
    keep(c);
    return false;
  }

  // The line when the text ends without CR LF.
  void finish() {
    if (m_after_cr) keep('\r');
    if (m_trail) keep(m_lead);  // a lead byte at the very end stands alone
    m_after_cr = m_trail = false;
  }

  const std::string& line() const { return m_line; }
  size_t scanned() const { return m_scanned; }

 private:
  void keep(char c) {
    if (m_line.size() < m_room) m_line += c;
  }
  void keep_pair_end(char c) {
    // A double-byte character goes in whole or not at all.
    if (m_line.size() + 2 <= m_room) {
      m_line += m_lead;
      m_line += c;
    } else {
      m_room = m_line.size();
    }
  }

  size_t m_room;
  bool m_by_character;
  std::string m_line;
  size_t m_scanned = 0;
  bool m_after_cr = false;
  bool m_trail = false;
  char m_lead = 0;
};

}  // namespace

bool text_read(HFILE file, LONG* offset, char* buf, size_t size, uint8_t mode) {
  if (!offset || !buf || size == 0 || (mode != 1 && mode != 2)) return false;
  const int64_t start = *offset;
  LineScanner scanner(size - 1, mode == 1);
  char block[kTextReadBlock];
  int64_t position = start;
  bool found = false;
  for (;;) {
    int64_t n = read_at(file, position, block, sizeof block);
    if (n <= 0) break;
    if (position == start && n == 1 && block[0] == kEndOfText) return false;
    for (int64_t i = 0; i < n && !found; ++i) found = scanner.take(block[i]);
    if (found) break;
    position += n;
    if (position > std::numeric_limits<LONG>::max()) break;
  }
  if (!found) {
    if (scanner.scanned() == 0) return false;
    scanner.finish();
  }
  std::string line = scanner.line();
  size_t consumed = scanner.scanned();
  // The end-of-text mark at the end of the file is no part of the last line.
  if (!found && !line.empty() && line.back() == kEndOfText && line.size() == consumed) {
    line.pop_back();
    --consumed;
    if (consumed == 0) return false;
  }
  line.copy(buf, line.size());
  buf[line.size()] = '\0';
  *offset = static_cast<LONG>(start + static_cast<int64_t>(consumed));
  return true;
}

}  // namespace yorb::file

YORB_EXPORT BOOL TextRead(HFILE file, LONG* offset, char* buf, uint8_t mode) {
  return yorb::file::guarded(FALSE,
                             [&] { return yorb::file::text_read(file, offset, buf, TEXT_READ_BUFFER_SIZE, mode); });
}
