// Property bags and byte streams.
#include "platform/com/persist.h"

#include <cstring>

namespace platform::com {

bool PropertyBag::read(std::string_view key, Variant* out) const {
  // The map compares std::string keys only, so the view is copied for the lookup.
  auto it = m_values.find(std::string(key));
  if (it == m_values.end()) return false;
  *out = it->second;
  return true;
}
void PropertyBag::write(std::string_view key, const Variant& value) { m_values[std::string(key)] = value; }
bool PropertyBag::contains(std::string_view key) const { return m_values.count(std::string(key)) != 0; }
void PropertyBag::erase(std::string_view key) { m_values.erase(std::string(key)); }

void ByteStream::write_u16(uint16_t v) {
  // Shifting fixes the order whatever the host's own is: 0x1234 is written as 34 12.
  char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  m_bytes.append(b, 2);
}
void ByteStream::write_u32(uint32_t v) {
  // The low half goes first, so 0x11223344 becomes 44 33 22 11, as read_u32 expects.
  write_u16(static_cast<uint16_t>(v & 0xFFFF));
  write_u16(static_cast<uint16_t>(v >> 16));
}
void ByteStream::write_r8(double v) {
  uint64_t bits;
  // Copies the bit pattern of the double; a cast would convert the number instead.
  std::memcpy(&bits, &v, 8);
  write_u32(static_cast<uint32_t>(bits));
  write_u32(static_cast<uint32_t>(bits >> 32));
}
void ByteStream::write_text(std::string_view s) {
  write_u32(static_cast<uint32_t>(s.size()));
  m_bytes.append(s);
}
void ByteStream::write_font(const FontDesc& f) {
  m_bytes += static_cast<char>(1);
  write_u16(static_cast<uint16_t>(f.charset));
  // The flags add up in one byte: italic with strikethrough is 1 + 4 = 5.
  m_bytes += static_cast<char>((f.italic ? 1 : 0) | (f.underline ? 2 : 0) | (f.strikethrough ? 4 : 0));
  write_u16(static_cast<uint16_t>(f.weight));
  write_u32(static_cast<uint32_t>(f.size_cy));
  // The length has a single byte, so at most 255 bytes of the face are kept.
  size_t n = f.face.size() > 255 ? 255 : f.face.size();
  m_bytes += static_cast<char>(n);
  m_bytes.append(f.face, 0, n);
}

bool ByteStream::take(void* out, size_t n) {
  // Comparing n with what remains avoids the overflow that m_pos + n could have. The position
  // moves only after such a check, so it does not pass the end of the data.
  if (m_bytes.size() - m_pos < n || m_pos > m_bytes.size()) return false;
  std::memcpy(out, m_bytes.data() + m_pos, n);
  m_pos += n;
  return true;
}

bool ByteStream::read_u16(uint16_t* v) {
  unsigned char b[2];
  if (!take(b, 2)) return false;
  *v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}
bool ByteStream::read_u32(uint32_t* v) {
  unsigned char b[4];
  if (!take(b, 4)) return false;
  *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}
bool ByteStream::read_r8(double* v) {
  // Remembered because the low half may be read and the high half then missing; going back makes
  // the failed read leave no trace.
  size_t start = m_pos;
  uint32_t lo, hi;
  if (!read_u32(&lo) || !read_u32(&hi)) {
    m_pos = start;
    return false;
  }
  uint64_t bits = uint64_t(hi) << 32 | lo;
  std::memcpy(v, &bits, 8);
  return true;
}
bool ByteStream::read_text(std::string* s) {
  size_t start = m_pos;
  uint32_t n;
  // The count is checked against the remaining bytes before anything is copied. A count of 10 with
  // 4 bytes left fails, and the position returns to the count.
  if (!read_u32(&n) || m_bytes.size() - m_pos < n) {
    m_pos = start;
    return false;
  }
  s->assign(m_bytes, m_pos, n);
  m_pos += n;
  return true;
}
bool ByteStream::read_font(FontDesc* f) {
  size_t start = m_pos;
  unsigned char version = 0, flags = 0, len = 0;
  uint16_t charset = 0, weight = 0;
  uint32_t size = 0;
  std::string face;
  // Reads the fields in the order write_font wrote them. The chain stops at the first one that
  // fails or at a version other than 1, and `ok` also covers the length of the face.
  bool ok = take(&version, 1) && version == 1 && read_u16(&charset) && take(&flags, 1) && read_u16(&weight) &&
            read_u32(&size) && take(&len, 1) && m_bytes.size() - m_pos >= len;
  if (!ok) {
    m_pos = start;
    return false;
  }
  // The fields are gathered in locals, so *f changes only when the whole font was read.
  face.assign(m_bytes, m_pos, len);
  m_pos += len;
  *f = FontDesc{face, static_cast<int64_t>(size), static_cast<int16_t>(weight), static_cast<int16_t>(charset),
                (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  return true;
}

}  // namespace platform::com
