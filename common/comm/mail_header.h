// Japanese text for mail: Shift-JIS to ISO-2022-JP by our own JIS X 0208
// arithmetic (the NEC and IBM rows included, which iconv refuses), and the
// encoded words of the header lines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace yorb::comm {

// The limit the converted text of one header once had (its buffer).
inline constexpr size_t kHeaderJisLimit = 1021;

// ISO-2022-JP bytes: ASCII kept (a bare LF made CR LF), double-byte
// characters as JIS codes between ESC $ B and ESC ( B; half-width kana
// are widened first (ISO-2022-JP has no place for them). At most `limit`
// bytes, never cutting a character or leaving two-byte mode open.
std::string sjis_to_iso2022jp(std::string_view sjis, size_t limit = static_cast<size_t>(-1));

// The header text as encoded words: "=?ISO-2022-JP?B?...?=", or
// "=?UTF-8?B?...?=" when the text holds characters outside JIS X 0208
// (the NEC and IBM extensions, which ISO-2022-JP lacks). A long text is
// delivered whole as several words folded onto lines of their own.
std::string encoded_header_word(std::string_view sjis);

// A text body as it goes into a message: ISO-2022-JP (7bit, or base64 when
// a line would pass the 998 bytes servers accept), or UTF-8 in base64 when
// it holds characters outside JIS X 0208. `bytes` are not yet encoded.
struct MailBody {
  std::string charset;
  std::string bytes;
  bool base64 = false;
};
MailBody mail_body(std::string_view sjis);

}  // namespace yorb::comm
