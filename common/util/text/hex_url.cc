// Bytes as hexadecimal text and back; form encoding of URL query values.
#include <cstring>
#include <string>

#include "common/util/text/code_convert.h"
#include "common/util/text/sjis_scan.h"

namespace yorb::text {
namespace {

// Turns bytes into printable ASCII and back, in two ways that share the digit table and hex_value.
// The hexadecimal pair works inside the caller's buffer, so the direction of each loop matters.
// The URL pair builds a separate string and copies it out at the end, which is why UrlDeCode can
// write over its own input.
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr size_t kUrlTextLimit = 4096;

// The value of a hexadecimal digit (either case), or -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_url_plain(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' || c == '_';
}

std::string url_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text.substr(0, kUrlTextLimit)) {
    auto c = static_cast<unsigned char>(ch);
    // Goes by bytes, not characters: the second byte of 0x83 0x41 is the letter A, so the pair
    // becomes "%83A", which url_decode turns back.
    if (is_url_plain(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    }
  }
  return out;
}

std::string url_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int hi = -1, lo = -1;
    // A zero byte would end the C string early, hence the last test. On refusal only the "%" is
    // copied and the digits follow as ordinary characters. A decoded byte is not looked at again,
    // so "%2B" gives "+", not a blank.
    if (text[i] == '%' && i + 2 < text.size() && (hi = hex_value(text[i + 1])) >= 0 &&
        (lo = hex_value(text[i + 2])) >= 0 && (hi | lo) != 0) {
      out += static_cast<char>(hi << 4 | lo);
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace
}  // namespace yorb::text

namespace yt = yorb::text;

void HexToStr(char* buffer, BYTE n) {
  if (!buffer) return;
  // From the last byte back, so that no byte is overwritten before it is read.
  for (int i = n - 1; i >= 0; --i) {
    auto c = static_cast<unsigned char>(buffer[i]);
    buffer[2 * i] = yt::kHexDigits[c >> 4];
    buffer[2 * i + 1] = yt::kHexDigits[c & 0x0F];
  }
  buffer[2 * n] = '\0';
}

void StrToHex(char* buffer, BYTE n) {
  if (!buffer) return;
  // Going forward works in place because i / 2 never passes i; an odd last digit is not read.
  for (int i = 0; i + 1 < n; i += 2) {
    int hi = yt::hex_value(buffer[i]), lo = yt::hex_value(buffer[i + 1]);
    buffer[i / 2] = static_cast<char>((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
  }
}

void UrlEnCode(const char* text, char* out) {
  if (out) yt::copy_out(yt::url_encode(yt::view_of(text)), out);
}

void UrlDeCode(const char* text, char* out) {
  if (out) yt::copy_out(yt::url_decode(yt::view_of(text)), out);
}
