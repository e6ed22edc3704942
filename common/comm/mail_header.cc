#include "common/comm/mail_header.h"

#include "common/util/text/code_convert.h"
#include "common/util/text/width_ops.h"
#include "platform/codepage/sjis.h"
#include "platform/smtp/base64.h"

namespace yorb::comm {
namespace {

constexpr std::string_view kToJis = "\x1B$B";
constexpr std::string_view kToAscii = "\x1B(B";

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
    i += 2;
    SJIS_JIS(pair);
    auto j1 = static_cast<unsigned char>(pair[0]), j2 = static_cast<unsigned char>(pair[1]);
    // A pair without a JIS code gives nothing.
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) continue;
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
  return "=?ISO-2022-JP?B?" + platform::smtp::base64(sjis_to_iso2022jp(sjis, kHeaderJisLimit)) + "?=";
}

}  // namespace yorb::comm
