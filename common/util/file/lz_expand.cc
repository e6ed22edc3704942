// SZDD expansion with buffered input and output.
#include "common/util/file/lz_expand.h"

#include <array>
#include <cstring>
#include <vector>

namespace yorb::file {
namespace {

// Expands an SZDD file, or copies any other file as it is, from one open handle to another.
// lz_copy reads the header through Input and picks copy_plain or expand; both pull single bytes
// from Input and push them into Output, which write in large blocks. Output must be flushed at the
// end, or its last partial block is lost.
constexpr unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kHeaderSize = 14;
constexpr unsigned char kMethodA = 'A';
constexpr size_t kWindow = 4096;
constexpr size_t kBufferSize = 65536;

class Input {
 public:
  explicit Input(HFILE file) : m_file(file), m_buffer(kBufferSize) {}
  // The next byte, -1 at the end; sets failed() on a read error.
  int next() {
    if (m_pos == m_len) {
      int64_t n = read_here(m_file, m_buffer.data(), m_buffer.size());
      // The end and an error both return -1, so callers ask failed() once their loop is over.
      if (n < 0) m_failed = true;
      if (n <= 0) return -1;
      m_pos = 0;
      m_len = static_cast<size_t>(n);
    }
    // Without the unsigned cast a byte 0xFF would come back as -1 and look like the end.
    return static_cast<unsigned char>(m_buffer[m_pos++]);
  }
  bool failed() const { return m_failed; }

 private:
  HFILE m_file;
  std::vector<char> m_buffer;
  size_t m_pos = 0, m_len = 0;
  bool m_failed = false;
};

class Output {
 public:
  explicit Output(HFILE file) : m_file(file) { m_buffer.reserve(kBufferSize); }
  bool put(char c) {
    m_buffer.push_back(c);
    ++m_total;
    // False only when a full buffer could not be written.
    return m_buffer.size() < kBufferSize || flush();
  }
  bool flush() {
    if (m_buffer.empty()) return true;
    bool ok = write_here(m_file, m_buffer.data(), m_buffer.size()) == static_cast<int64_t>(m_buffer.size());
    m_buffer.clear();
    return ok;
  }
  int64_t total() const { return m_total; }

 private:
  HFILE m_file;
  std::vector<char> m_buffer;
  int64_t m_total = 0;
};

int64_t copy_plain(const std::vector<char>& head, Input& in, Output& out) {
  // These bytes have already been taken from the input, so they must go out first.
  for (char c : head) {
    if (!out.put(c)) return LZERROR_WRITE;
  }
  for (int c; (c = in.next()) >= 0;) {
    if (!out.put(static_cast<char>(c))) return LZERROR_WRITE;
  }
  if (in.failed()) return LZERROR_READ;
  return out.flush() ? out.total() : LZERROR_WRITE;
}

int64_t expand(uint32_t expanded_size, Input& in, Output& out) {
  std::array<char, kWindow> window;
  window.fill(' ');
  size_t pos = kWindow - 16;
  auto emit = [&](char c) {
    window[pos] = c;
    // The mask wraps the position because the window is a power of two: 4,095 + 1 becomes 0.
    pos = (pos + 1) & (kWindow - 1);
    return out.put(c);
  };
  // total() includes bytes still in the buffer, so the size limit holds to the byte, even within a
  // reference.
  auto full = [&] { return out.total() >= static_cast<int64_t>(expanded_size); };
  while (!full()) {
    int flags = in.next();
    if (flags < 0) break;
    for (int bit = 0; bit < 8 && !full(); ++bit) {
      int first = in.next();
      if (first < 0) break;
      if (flags & (1 << bit)) {
        if (!emit(static_cast<char>(first))) return LZERROR_WRITE;
        continue;
      }
      int second = in.next();
      if (second < 0) break;
      // The bytes F0 F1 give position 0xF0 | 0xF00 = 4,080 and length 1 + 3 = 4.
      size_t from = static_cast<size_t>(first) | (static_cast<size_t>(second & 0xF0) << 4);
      int length = (second & 0x0F) + 3;
      for (int i = 0; i < length && !full(); ++i) {
        // Copied byte by byte because a reference may overlap its own output: one starting at pos
        // - 1 repeats the last byte.
        if (!emit(window[(from + static_cast<size_t>(i)) & (kWindow - 1)])) return LZERROR_WRITE;
      }
    }
  }
  if (in.failed()) return LZERROR_READ;
  return out.flush() ? out.total() : LZERROR_WRITE;
}

}  // namespace

int64_t lz_copy(HFILE in_file, HFILE out_file) {
  if (in_file == HFILE_ERROR) return LZERROR_BADINHANDLE;
  if (out_file == HFILE_ERROR) return LZERROR_BADOUTHANDLE;
  Input in(in_file);
  Output out(out_file);
  std::vector<char> head;
  for (int c; head.size() < kHeaderSize && (c = in.next()) >= 0;) head.push_back(static_cast<char>(c));
  if (in.failed()) return LZERROR_READ;
  if (head.size() < kHeaderSize || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) {
    return copy_plain(head, in, out);
  }
  if (static_cast<unsigned char>(head[8]) != kMethodA) return LZERROR_UNKNOWNALG;
  uint32_t size = 0;
  // The size is little-endian, so the highest byte goes in first: 00 10 00 00 gives 4,096.
  for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<unsigned char>(head[10 + i]);
  return expand(size, in, out);
}

}  // namespace yorb::file
