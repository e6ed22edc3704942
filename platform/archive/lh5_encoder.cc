/*
 * Compresses a byte stream into -lh5- blocks. Input holds a sliding piece of the source, Matcher
 * looks in it for earlier copies, and lh5_compress gathers literals and matches as Codes until a
 * block is full. write_block then counts the symbols, writes the Huffman trees and after them the
 * codes, and BitWriter packs the bits into a string that is drained to the sink. At each position
 * the order is fill, search, insert: the search needs the bytes in place, and a position must not
 * find itself.
 */
#include "platform/archive/lh5_encoder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/archive/huffman_lengths.h"

namespace platform::archive {
namespace {

constexpr int kNC = 510;         // 256 characters + match lengths 3..256
constexpr int kNT = 19;          // the code-length tree
constexpr int kNP = 14;          // match positions (window bits + 1)
constexpr int kCBits = 9, kTBits = 5, kPBits = 4;
constexpr int kMinMatch = 3, kMaxMatch = 256;
constexpr int kWindow = 1 << 13;
// The distance is stored less one, at most 8190, which takes 13 bits and so position symbol 13,
// the last of the 14.
constexpr int kMaxDistance = kWindow - 1;
// The block's count is a 16-bit field, so this is the most it can hold.
constexpr size_t kBlockCodes = 0xFFFF;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 48;

class BitWriter {
 public:
  explicit BitWriter(std::string& out) : m_out(out) {}
  void put(int bits, uint32_t value) {
    if (bits == 0) return;
    // High bits go out first: put(3, 5) and put(5, 1) make the byte 0xA1. Fewer than 8 bits wait
    // between calls; older ones above them are never read again.
    m_acc = (m_acc << bits) | (value & ((1ull << bits) - 1));
    m_count += bits;
    while (m_count >= 8) {
      m_count -= 8;
      m_out += static_cast<char>((m_acc >> m_count) & 0xFF);
    }
  }
  void flush() {
    if (m_count) put(8 - m_count, 0);
  }

 private:
  std::string& m_out;
  uint64_t m_acc = 0;
  int m_count = 0;
};

struct Code {
  uint16_t c;         // character, or 256 + length - 3
  uint16_t distance;  // distance - 1 (the position the reader adds to)
};

struct Tree {
  std::vector<uint8_t> len;
  std::vector<uint16_t> code;
  int single = -1;  // the one symbol of a tree with fewer than two
};

Tree make_tree(const std::vector<uint32_t>& freq, int max_bits) {
  Tree t;
  t.len = huffman_lengths(freq, max_bits);
  t.code = canonical_codes(t.len);
  bool any_len = false;
  for (auto l : t.len) any_len |= l != 0;
  if (!any_len) {
    // A tree with no symbol at all, such as the positions of a block without matches, is sent as
    // symbol 0.
    t.single = 0;
    for (size_t i = 0; i < freq.size(); ++i)
      if (freq[i]) t.single = static_cast<int>(i);
  }
  return t;
}

// In a one-symbol tree the length is 0, so the symbol costs no bits here.
void put_code(BitWriter& w, const Tree& t, int symbol) { w.put(t.len[symbol], t.code[symbol]); }

int position_bits(unsigned d) {
  int n = 0;
  while (d) {
    ++n;
    d >>= 1;
  }
  return n;
}

int used_length(const std::vector<uint8_t>& len) {
  int n = static_cast<int>(len.size());
  while (n > 0 && len[n - 1] == 0) --n;
  return n;
}

// Lengths of the code-length tree or the position tree: three bits, or
// seven and then one bit per step above seven ended by a 0.
void write_pt_len(BitWriter& w, const std::vector<uint8_t>& len, int nbits, int special) {
  int n = used_length(len);
  w.put(nbits, n);
  int i = 0;
  while (i < n) {
    int k = len[i++];
    if (k <= 6) {
      w.put(3, k);
    } else {
      w.put(3, 7);
      // A length of 9 is sent as 111 and then 110: two steps above seven and the closing 0.
      w.put(k - 6, (1u << (k - 6)) - 2);
    }
    // After the third length of the code-length tree, two bits say how many zeros follow directly,
    // up to three, and those are left out.
    if (i == special) {
      while (i < 6 && len[i] == 0) ++i;
      w.put(2, (i - 3) & 3);
    }
  }
}

// Calls fn with each length, or with 0 and the size of a whole run of zeros. write_block walks
// twice, first to count and then to write, and both must split runs alike or a symbol without a
// code could be written.
template <class Fn>
void walk_c_len(const std::vector<uint8_t>& c_len, Fn&& fn) {
  int n = used_length(c_len);
  int i = 0;
  while (i < n) {
    int k = c_len[i++];
    if (k == 0) {
      int count = 1;
      while (i < n && c_len[i] == 0) {
        ++i;
        ++count;
      }
      fn(0, count);
    } else {
      fn(k, 0);
    }
  }
}

void write_block(BitWriter& w, const std::vector<Code>& codes) {
  std::vector<uint32_t> c_freq(kNC, 0), p_freq(kNP, 0);
  for (const auto& c : codes) {
    ++c_freq[c.c];
    if (c.c >= 256) ++p_freq[position_bits(c.distance)];
  }
  Tree c = make_tree(c_freq, 16);
  w.put(16, static_cast<uint32_t>(codes.size()));
  // When a block uses a single character or length symbol, its number is sent in place of the
  // trees, and each use of it then takes no bits.
  if (c.single >= 0) {
    w.put(kTBits, 0);
    w.put(kTBits, 0);
    w.put(kCBits, 0);
    w.put(kCBits, c.single);
  } else {
    std::vector<uint32_t> t_freq(kNT, 0);
    walk_c_len(c.len, [&](int k, int zeros) {
      if (k) {
        ++t_freq[k + 2];
      } else if (zeros <= 2) {
        t_freq[0] += zeros;
      } else if (zeros <= 18) {
        ++t_freq[1];
      } else if (zeros == 19) {
        // Symbol 1 covers 3 to 18 zeros and symbol 2 starts at 20, so 19 is sent as one zero and a
        // run of 18.
        ++t_freq[0];
        ++t_freq[1];
      } else {
        ++t_freq[2];
      }
    });
    Tree t = make_tree(t_freq, 16);
    if (t.single >= 0) {
      w.put(kTBits, 0);
      w.put(kTBits, t.single);
    } else {
      write_pt_len(w, t.len, kTBits, 3);
    }
    w.put(kCBits, used_length(c.len));
    walk_c_len(c.len, [&](int k, int zeros) {
      if (k) {
        put_code(w, t, k + 2);
      } else if (zeros <= 2) {
        for (int z = 0; z < zeros; ++z) put_code(w, t, 0);
      } else if (zeros <= 18) {
        put_code(w, t, 1);
        w.put(4, zeros - 3);
      } else if (zeros == 19) {
        put_code(w, t, 0);
        put_code(w, t, 1);
        w.put(4, 15);
      } else {
        put_code(w, t, 2);
        w.put(kCBits, zeros - 20);
      }
    });
  }
  Tree p = make_tree(p_freq, 16);
  if (p.single >= 0) {
    w.put(kPBits, 0);
    w.put(kPBits, p.single);
  } else {
    write_pt_len(w, p.len, kPBits, -1);
  }
  for (const auto& code : codes) {
    put_code(w, c, code.c);
    if (code.c < 256) continue;
    int bits = position_bits(code.distance);
    put_code(w, p, bits);
    // The top bit is implied by the symbol: a stored distance of 5 has 3 bits and sends the low
    // two, 01.
    if (bits > 1) w.put(bits - 1, code.distance & ((1u << (bits - 1)) - 1));
  }
}

// The input from one window behind the coding position on, read from
// the source in large pieces, so that no more than this is ever held.
class Input {
 public:
  explicit Input(const Lh5Source& source) : m_source(source), m_buf(kBuffer) {}

  // Makes at least kAhead bytes after `pos` available (fewer only at the
  // end of the input); false when the source failed.
  bool fill(size_t pos) {
    if (m_eof || m_end - pos >= kAhead) return true;
    // The window behind pos stays, since matches may reach that far back; older bytes make room.
    // This moves the bytes, so pointers from at() hold only until the next fill.
    size_t keep_from = pos > kKeep ? pos - kKeep : 0;
    if (keep_from > m_base) {
      std::copy(m_buf.begin() + static_cast<long>(keep_from - m_base), m_buf.begin() + static_cast<long>(m_end - m_base),
                m_buf.begin());
      m_base = keep_from;
    }
    while (m_end - m_base < m_buf.size()) {
      long n = m_source(reinterpret_cast<char*>(m_buf.data() + (m_end - m_base)), m_buf.size() - (m_end - m_base));
      if (n < 0) return false;
      if (n == 0) {
        m_eof = true;
        break;
      }
      m_end += static_cast<size_t>(n);
    }
    return true;
  }
  // Where the input read so far ends.
  size_t end() const { return m_end; }
  const unsigned char* at(size_t pos) const { return m_buf.data() + (pos - m_base); }

 private:
  // Longer than any match with its hash bytes, so that a match is never
  // cut short by a piece's end.
  static constexpr size_t kAhead = 4096;
  static constexpr size_t kKeep = kWindow;
  static constexpr size_t kBuffer = (1 << 20) + kKeep + kAhead;
  const Lh5Source& m_source;
  std::vector<unsigned char> m_buf;
  size_t m_base = 0, m_end = 0;  // the input positions m_buf holds
  bool m_eof = false;
};

// Greedy LZSS with hash chains over the last window of input.
class Matcher {
 public:
  explicit Matcher(const Input& in) : m_in(in), m_head(1u << kHashBits, -1), m_prev(kWindow, -1) {}

  // The longest match at `pos` (length 0 when shorter than kMinMatch).
  int longest(size_t pos, int& distance) const {
    size_t size = m_in.end();
    if (pos + kMinMatch > size) return 0;
    int best = 0;
    size_t limit = std::min<size_t>(kMaxMatch, size - pos);
    long cand = m_head[hash(pos)];
    for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
      long dist = static_cast<long>(pos) - cand;
      // Candidates get older along the chain, so the first one out of reach ends the search.
      if (dist > kMaxDistance || dist <= 0) break;
      const unsigned char* a = m_in.at(static_cast<size_t>(cand));
      const unsigned char* b = m_in.at(pos);
      // A candidate can beat best only if it also agrees at index best, so one look can spare a
      // full comparison. The compared text may run past pos: at distance 1 a run of equal bytes
      // matches up to 256.
      if (a[best] == b[best] && a[0] == b[0]) {
        size_t l = 0;
        while (l < limit && a[l] == b[l]) ++l;
        // Newer candidates come first and only a longer one replaces best, so ties keep the
        // shorter distance.
        if (static_cast<int>(l) > best) {
          best = static_cast<int>(l);
          distance = static_cast<int>(dist);
          if (l == limit) break;
        }
      }
      long next = m_prev[cand & (kWindow - 1)];
      if (next >= cand) break;
      cand = next;
    }
    return best >= kMinMatch ? best : 0;
  }

  void insert(size_t pos) {
    if (pos + kMinMatch > m_in.end()) return;
    uint32_t h = hash(pos);
    // The ring keeps links for the last 8192 positions; the old head must be saved before it is
    // replaced, or the chain is lost.
    m_prev[pos & (kWindow - 1)] = m_head[h];
    m_head[h] = static_cast<long>(pos);
  }

 private:
  uint32_t hash(size_t pos) const {
    const unsigned char* p = m_in.at(pos);
    uint32_t v = p[0] << 16 | p[1] << 8 | p[2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const Input& m_in;
  std::vector<long> m_head;
  std::vector<long> m_prev;
};

}  // namespace

bool lh5_compress(const Lh5Source& source, const Lh5Sink& sink) {
  // The output goes to the sink a piece at a time.
  constexpr size_t kPiece = 1 << 16;
  std::string out;
  BitWriter w(out);
  Input in(source);
  Matcher m(in);
  std::vector<Code> codes;
  codes.reserve(kBlockCodes);
  auto drain = [&](size_t over) {
    if (out.size() <= over) return true;
    bool ok = sink(out.data(), out.size());
    out.clear();
    return ok;
  };
  size_t pos = 0;
  for (;;) {
    if (!in.fill(pos)) return false;
    if (pos >= in.end()) break;
    int distance = 0;
    int len = m.longest(pos, distance);
    if (len) {
      codes.push_back({static_cast<uint16_t>(256 + len - kMinMatch), static_cast<uint16_t>(distance - 1)});
      // Positions inside the match are inserted too, so that later text can match from the middle
      // of it.
      for (int k = 0; k < len; ++k) m.insert(pos + k);
      pos += len;
    } else {
      codes.push_back({*in.at(pos), 0});
      m.insert(pos);
      ++pos;
    }
    if (codes.size() == kBlockCodes) {
      // Blocks follow each other bit by bit; the writer pads to a byte only at the end.
      write_block(w, codes);
      codes.clear();
      if (!drain(kPiece)) return false;
    }
  }
  // Empty input gives no block, and the sink is not called.
  if (!codes.empty()) write_block(w, codes);
  w.flush();
  return drain(0);
}

std::string lh5_compress(std::string_view data) {
  std::string out;
  lh5_compress(
      [&](char* buf, size_t size) {
        size_t n = std::min(size, data.size());
        std::copy(data.begin(), data.begin() + static_cast<long>(n), buf);
        data.remove_prefix(n);
        return static_cast<long>(n);
      },
      [&](const char* d, size_t n) {
        out.append(d, n);
        return true;
      });
  return out;
}

}  // namespace platform::archive
