// Helpers of the text kernel's tests: calling the in-place exports the way a
// caller does, with a buffer of the documented size.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace texttest {

// Runs an in-place export on a copy of `text` in a buffer of `room` bytes
// (at least the text and its terminator) and returns the resulting text.
template <typename Fn>
std::string in_place(Fn fn, std::string_view text, size_t room = 0) {
  std::vector<char> buf(std::max(room, text.size() + 1), '\x7F');
  std::copy(text.begin(), text.end(), buf.begin());
  buf[text.size()] = '\0';
  fn(buf.data());
  return std::string(buf.data());
}

// Shorthand for byte strings written as hexadecimal: hex("8140") == "\x81\x40".
inline std::string hex(std::string_view digits) {
  std::string out;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16));
  return out;
}

inline std::string to_hex(std::string_view bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Every lead byte and every trail byte of code page 932.
inline std::vector<unsigned char> lead_bytes() {
  std::vector<unsigned char> v;
  for (int b = 0x81; b <= 0xFC; ++b)
    if (b <= 0x9F || b >= 0xE0) v.push_back(static_cast<unsigned char>(b));
  return v;
}
inline std::vector<unsigned char> trail_bytes() {
  std::vector<unsigned char> v;
  for (int b = 0x40; b <= 0xFC; ++b)
    if (b != 0x7F) v.push_back(static_cast<unsigned char>(b));
  return v;
}

}  // namespace texttest
