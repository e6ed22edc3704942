// A seeded random run of every function that walks text, built with
// AddressSanitizer: each call gets a heap buffer of exactly the size its
// contract names, so any read or write outside it stops the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "common/util/text/char_class.h"
#include "common/util/text/code_convert.h"
#include "common/util/text/search_words.h"
#include "common/util/text/stored_text.h"
#include "common/util/text/trim_cut.h"
#include "common/util/text/width.h"

namespace {

constexpr int kRounds = 10000;

// Texts biased toward what breaks walks: lead bytes (also at the end),
// trail bytes equal to ASCII delimiters, kana, voicing marks, controls.
class TextSource {
 public:
  // The fixed seed repeats the same inputs from run to run, but one added or removed draw shifts
  // every input after it.
  explicit TextSource(uint32_t seed) : m_rng(seed) {}

  // The length runs from 0 to max_len inclusive. No byte is zero, so the C functions see the whole
  // text and its strlen equals size().
  std::string text(size_t max_len) {
    static const unsigned char kInteresting[] = {0x81, 0x40, 0x5C, 0x7C, 0x7B, 0x7D, 0x22, 0x27, 0x2C, 0x20,
                                                 0x83, 0x88, 0x9F, 0xE0, 0xFC, 0xFD, 0xA4, 0xB0, 0xB6, 0xCA,
                                                 0xDE, 0xDF, 0xAF, 0x09, 0x7F, 0x80, 0xA0, 0x8E, 0x8F, 0x2D,
                                                 0x25, 0x5F, 0x31, 0x30, 0x87, 0xF0, 0xFA, 0xED, 0xFF};
    size_t len = pick(max_len + 1);
    std::string s;
    for (size_t i = 0; i < len; ++i) {
      int b = pick(3) == 0 ? pick(255) + 1 : kInteresting[pick(sizeof kInteresting)];
      s += static_cast<char>(b);
    }
    return s;
  }

  // Gives 0 to n - 1. n must be at least 1, since 0 would wrap n - 1 to the largest size_t.
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }

 private:
  std::mt19937 m_rng;
};

// A heap copy of `text` in a buffer of exactly `room` bytes.
std::unique_ptr<char[]> buffer(const std::string& text, size_t room) {
  // room must be at least text.size() + 1, because the terminator is copied too. The non-zero fill
  // keeps the spare bytes from passing as a terminator that a function forgot to write.
  auto buf = std::make_unique<char[]>(room);
  std::memset(buf.get(), 0x55, room);
  std::memcpy(buf.get(), text.c_str(), text.size() + 1);
  return buf;
}

// Results are dropped, so a pass says only that no call crashed or tripped the sanitizer.
TEST(TextFuzz, NoWalkLeavesItsBuffers) {
  TextSource src(20240611);
  for (int round = 0; round < kRounds; ++round) {
    std::string t = src.text(round % 50 == 0 ? 600 : 40);
    size_t len = t.size(), exact = len + 1, twice = 2 * len + 1;

    for (BYTE mode = 0; mode <= 4; ++mode) {
      auto out = buffer(t, exact);
      BlankCut(0, "", t.c_str(), out.get(), mode);
    }
    // 0 to len + 2, so cuts at nothing, at the exact end and past it all occur.
    WORD n = static_cast<WORD>(src.pick(len + 3));
    auto cut = std::make_unique<char[]>(n + 1u);
    CharaCut(0, "", t.c_str(), n, cut.get());
    std::string search = src.text(3), repl = src.text(3);
    // Worst case is a one-byte search that matches everywhere: 4 bytes with a 3-byte replacement
    // need 12, within the 17 given. The extra len covers an empty replacement.
    auto rep = std::make_unique<char[]>(len * (repl.size() + 1) + 1);
    CharaRep(0, "", t.c_str(), search.c_str(), repl.c_str(), rep.get());
    // The temporary buffer lives until the call returns, so each in-place function starts from a
    // fresh copy.
    Separate(0, "", buffer(t, exact).get(), search.c_str());
    WildStrStr(t.c_str(), search.c_str(), '?');
    DbcsCheck(t.c_str(), n);
    DbcsRangeCheck(buffer(t, exact).get());

    SbcsDbcs(buffer(t, twice).get());
    SbcsDbcsMix(buffer(t, twice).get());
    SbcsDbcsMixEx(buffer(t, twice).get());
    DbcsSbcs(buffer(t, exact).get());
    SMKALAKA(buffer(t, exact).get());
    Marumoji(t.c_str());

    NumCheck(t.c_str(), search.c_str(), n);
    AnkCheck(t.c_str(), nullptr, n);
    ChaCheck(t.c_str(), search.c_str(), n);

    auto two = buffer(t, len >= 2 ? exact : 3);
    SJIS_JIS(two.get());
    JIS_SJIS(buffer(t, exact).get());
    DWORD size = 0;
    // The first call has no output buffer and only sets size, which then becomes the exact room
    // for the second.
    ConvUtf8toSJis(t.c_str(), nullptr, &size);
    auto sj = std::make_unique<char[]>(size);
    ConvUtf8toSJis(t.c_str(), sj.get(), &size);
    cnvEUC2SJIS(buffer(t, exact).get());
    cnvSJIS2EUC(buffer(t, twice).get());
    BYTE hn = static_cast<BYTE>(std::min<size_t>(len, 255));
    // The copy itself must fit as well: at len 600, hn is capped at 255 and 2 * 255 + 1 = 511 is
    // less than the 601 bytes copied.
    HexToStr(buffer(t, std::max<size_t>(2 * hn + 1, exact)).get(), hn);
    StrToHex(buffer(t, exact).get(), hn);
    auto url = std::make_unique<char[]>(3 * len + 1);
    UrlEnCode(t.c_str(), url.get());
    UrlDeCode(t.c_str(), buffer(t, exact).get());

    auto coded = std::make_unique<char[]>(exact);
    Codeing(t.c_str(), coded.get());
    Decodeing(coded.get(), coded.get());
    KanaCoding(buffer(t, exact).get());
    // The map is random bytes of unrelated length, so either it or the text may run out first.
    std::string map = src.text(30);
    KanaDecoding(t.c_str(), buffer(map, map.size() + 1).get());
    BYTE width = static_cast<BYTE>(src.pick(30));
    auto gene = std::make_unique<char[]>(2 * width + 1);
    CharGene(t.c_str(), gene.get(), width);
    RowArrange(buffer(t, exact).get());

    if (round % 20 == 0) {
      std::deque<std::string> words{t.substr(0, 30), search};
      SearchKanaEditTrans(0, "", words);
      std::string typed = t.substr(0, 60);
      auto cond = std::make_unique<char[]>(64 * 1024);
      // Rounds here are multiples of 20, which still gives each join value from 1 to 3.
      SearchKanaEdit(0, "", typed.c_str(), cond.get(), "f02003", static_cast<BYTE>(1 + round % 3));
    }
  }
}

}  // namespace
