/*
 * Converts Shift-JIS text to the character sets mail headers and bodies are sent in.
 * encoded_header_word and mail_body first ask whether the text stays within JIS X 0208, and that
 * answer picks ISO-2022-JP or UTF-8 for the whole text, not piece by piece. The ISO-2022-JP
 * conversion is a single pass that remembers whether its output is in two-byte mode; no state
 * outlives a call.
 */
#include "common/comm/mail_header.h"

#include <algorithm>

#include "common/util/text/code_convert.h"
#include "common/util/text/width_ops.h"
#include "platform/codepage/jis_x0208.h"
#include "platform/codepage/sjis.h"
#include "platform/codepage/utf8.h"
#include "platform/smtp/mime_message.h"

namespace yorb::comm {
namespace {

constexpr std::string_view kToJis = "\x1B$B";
constexpr std::string_view kToAscii = "\x1B(B";
// The longest line servers take, without its CR LF (RFC 5322).
constexpr size_t kLongestLine = 998;

std::string jis_of(std::string_view sjis) { return sjis_to_iso2022jp(sjis); }
std::string utf8_of(std::string_view sjis) { return platform::codepage::to_utf8(sjis); }

// Counts bytes, not characters, so the escape sequences add to the length.
size_t longest_line(std::string_view text) {
  size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '\r' || c == '\n' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

std::string sjis_to_iso2022jp(std::string_view in, size_t limit) {
  // Half-width kana would otherwise be paired with the byte after them.
  std::string sjis = text::widen_kana(in);
  std::string out;
  bool two_byte = false;
  bool lone_lead = false;
  for (size_t i = 0; i < sjis.size();) {
    auto c = static_cast<unsigned char>(sjis[i]);
    if (c < 0x80) {
      std::string_view piece =
          c == '\n' && (i == 0 || sjis[i - 1] != '\r') ? std::string_view("\r\n") : std::string_view(sjis).substr(i, 1);
      // Leaving two-byte mode costs three more bytes, so a character and its escape are written
      // together or not at all.
      size_t need = piece.size() + (two_byte ? kToAscii.size() : 0);
      if (out.size() + need > limit) break;
      if (two_byte) out += kToAscii;
      two_byte = false;
      out += piece;
      ++i;
      continue;
    }
    if (i + 1 >= sjis.size()) {
      lone_lead = true;
      break;
    }
    char pair[2] = {sjis[i], sjis[i + 1]};
    // Advanced before the check below, so a pair that gives nothing is still passed over.
    i += 2;
    SJIS_JIS(pair);
    auto j1 = static_cast<unsigned char>(pair[0]), j2 = static_cast<unsigned char>(pair[1]);
    // A pair without a JIS code gives nothing.
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) continue;
    // Room for the closing escape is reserved with each pair: the first needs 2 + 3 + 3 = 8 bytes,
    // the next one 2 + 3 = 5. The final escape can therefore follow a pair without another check.
    size_t need = 2 + (two_byte ? 0 : kToJis.size()) + kToAscii.size();
    if (out.size() + need > limit) break;
    if (!two_byte) out += kToJis;
    two_byte = true;
    out += pair[0];
    out += pair[1];
  }
  if (two_byte || lone_lead) out += kToAscii;
  return out;
}

std::string encoded_header_word(std::string_view sjis) {
  namespace ps = platform::smtp;
  if (!platform::codepage::within_jis_x0208(sjis))
    return ps::folded_words("UTF-8", ps::word_chunks(sjis, ps::kWordBytes, utf8_of));
  // Widened first, so that a kana and its voiced mark never part.
  const std::string wide = text::widen_kana(sjis);
  return ps::folded_words("ISO-2022-JP", ps::word_chunks(wide, ps::kWordBytes, jis_of));
}

MailBody mail_body(std::string_view sjis) {
  MailBody body;
  if (!platform::codepage::within_jis_x0208(sjis)) {
    body.charset = "UTF-8";
    body.bytes = utf8_of(sjis);
    body.base64 = true;
    return body;
  }
  body.charset = "ISO-2022-JP";
  body.bytes = sjis_to_iso2022jp(sjis);
  body.base64 = longest_line(body.bytes) > kLongestLine;
  return body;
}

}  // namespace yorb::comm
