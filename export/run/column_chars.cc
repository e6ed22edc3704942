// ColumnCharN.
#include "export/run/column_chars.h"

#include <cstdio>

#include "common/util/message_box.h"
#include "export/run/messages.h"

namespace yorb::tabulo {

std::string column_chars(int n) {
  if (n < 1 || n > 702) return {};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  int q = (n - 1) / 26, m = (n - 1) % 26;
  char buf[3];
  if (q == 0) std::snprintf(buf, sizeof buf, "%c", kLetters[m]);
  else std::snprintf(buf, sizeof buf, "%c%c", kLetters[q - 1], kLetters[m]);
  return buf;
}

}  // namespace yorb::tabulo

YORB_EXPORT const char* ColumnCharN(int n) {
  static char buffer[3];
  std::string s = yorb::tabulo::column_chars(n);
  if (s.empty()) {
    // The letters of a column outside the job format do not exist; say so
    // rather than index past the alphabet.
    char text[64];
    std::snprintf(text, sizeof text, yorb::tabulo::msg::kBadColumnNumber, n);
    OkMessageBox(0, yorb::tabulo::msg::kStartCaption, text);
  }
  std::snprintf(buffer, sizeof buffer, "%s", s.c_str());
  return buffer;
}
