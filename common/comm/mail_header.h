// Japanese text for mail: Shift-JIS to ISO-2022-JP by our own JIS X 0208
// arithmetic (the NEC and IBM rows included, which iconv refuses), and the
// encoded words of the header lines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace yorb::comm {

// The header limit of the converted text.
inline constexpr size_t kHeaderJisLimit = 1021;

// ISO-2022-JP bytes: ASCII kept (a bare LF made CR LF), double-byte
// characters as JIS codes between ESC $ B and ESC ( B; half-width kana
// are widened first (ISO-2022-JP has no place for them). At most `limit`
// bytes, never cutting a character or leaving two-byte mode open.
std::string sjis_to_iso2022jp(std::string_view sjis, size_t limit = static_cast<size_t>(-1));

// "=?ISO-2022-JP?B?...?=" of the converted text (at most 1,021 bytes).
std::string encoded_header_word(std::string_view sjis);

}  // namespace yorb::comm
