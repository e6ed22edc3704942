// Test support: the double-byte pairs of code page 932 as glibc's iconv
// reads them (an independent reader: not our tables), and what a Unicode
// -> CP932 conversion writes for each character.
#pragma once
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// One character as glibc's iconv reads code page 932.
class Cp932 {
 public:
  Cp932() : m_decode(iconv_open("UTF-8", "CP932")), m_encode(iconv_open("CP932", "UTF-8")) {}
  ~Cp932() {
    iconv_close(m_decode);
    iconv_close(m_encode);
  }
  Cp932(const Cp932&) = delete;
  Cp932& operator=(const Cp932&) = delete;

  // The character's UTF-8 form; empty where the pair is no character.
  std::string decode(const std::string& pair) const { return convert(m_decode, pair); }
  std::string encode(const std::string& utf8) const { return convert(m_encode, utf8); }

 private:
  static std::string convert(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string src = in;
    char out[16];
    char* from = src.data();
    char* to = out;
    size_t left = src.size(), room = sizeof out;
    if (iconv(cd, &from, &left, &to, &room) == static_cast<size_t>(-1) || left != 0) return {};
    return std::string(out, to);
  }

  iconv_t m_decode, m_encode;
};

struct Pair {
  std::string code;  // two bytes
  std::string character;
  bool typed;  // what a Unicode -> CP932 conversion writes for the character
};

inline std::vector<Pair> every_pair(const Cp932& cp932) {
  std::vector<Pair> pairs;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      std::string character = cp932.decode(code);
      if (character.empty()) continue;
      pairs.push_back({code, character, cp932.encode(character) == code});
    }
  }
  return pairs;
}

inline std::string hex(const std::string& code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X", static_cast<unsigned char>(code[0]), static_cast<unsigned char>(code[1]));
  return buf;
}

// What the pairs' round trips through one road gave.
struct Tally {
  int same_bytes = 0, same_character = 0, altered = 0, refused = 0;
  std::set<std::string> refused_codes;

  void count(const Pair& p, const std::string& back, const Cp932& cp932) {
    if (back == p.code) {
      ++same_bytes;
    } else if (cp932.decode(back) == p.character) {
      ++same_character;
      EXPECT_FALSE(p.typed) << hex(p.code) << " came back as " << hex(back);
    } else {
      ++altered;
      ADD_FAILURE() << hex(p.code) << " came back as another character, " << hex(back);
    }
  }
  void refuse(const Pair& p) {
    ++refused;
    refused_codes.insert(hex(p.code));
  }
  void print(const char* road) const {
    std::cout << road << ": " << same_bytes << " byte for byte, " << same_character << " as the same character, "
              << altered << " altered, " << refused << " refused\n";
  }
};

// The characters no stored text can carry: their scrambled codes, and
// their twins', are codes the server's SJIS -> EUC_JP conversion changes:
// ⅹ (0xFA49, twin 0xEEF8) and the eleven last IBM kanji 0xFC41-0xFC4B
// (twins 0xEEE2-0xEEEC).
inline std::set<std::string> never_carried() {
  std::set<std::string> codes{"FA49", "EEF8"};
  for (int i = 0; i < 11; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "FC%02X", 0x41 + i);
    codes.insert(buf);
    std::snprintf(buf, sizeof buf, "EE%02X", 0xE2 + i);
    codes.insert(buf);
  }
  return codes;
}

}  // namespace testsupport
