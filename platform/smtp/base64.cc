/*
 * Encodes bytes as Base64, three bytes to four characters, with one helper writing the characters
 * and breaking lines as it counts them.
 */
#include "platform/smtp/base64.h"

namespace platform::smtp {

std::string base64(std::string_view in, size_t line_length) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4 + (line_length ? in.size() / line_length * 2 + 2 : 0));
  size_t col = 0;
  auto put = [&](char c) {
    out += c;
    if (line_length && ++col == line_length) {
      out += "\r\n";
      col = 0;
    }
  };
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                 static_cast<unsigned char>(in[i + 2]);
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  if (i < in.size()) {
    // Absent bytes count as zero bits: the single byte "M" (0x4D) gives indexes 19 and 16, so
    // "TQ==".
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  // Ends a part-filled last line; a full one was already ended by `put`, which reset `col`.
  if (line_length && col) out += "\r\n";
  return out;
}

}  // namespace platform::smtp
