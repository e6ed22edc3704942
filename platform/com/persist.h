// Persistence of a control's properties: a property bag (values under
// keys, as a host's text form keeps them) and a byte stream (the values one
// after another without keys, as a dialog template carries them).
//
// Stream encoding, little-endian: 16- and 32-bit numbers as such, a double
// as its 8 bytes, text as a 32-bit byte count and the Shift-JIS bytes, and
// a font in the standard persisted form: version byte 1, charset (16 bits),
// flags byte (1 italic, 2 underline, 4 strikethrough), weight (16 bits),
// size (32 bits, points times 10,000), face length byte and face bytes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/com/variant.h"

namespace platform::com {

class PropertyBag {
 public:
  // False (and nothing written) when the key is absent.
  bool read(std::string_view key, Variant* out) const;
  void write(std::string_view key, const Variant& value);
  bool contains(std::string_view key) const;
  void erase(std::string_view key);
  const std::map<std::string, Variant>& values() const { return m_values; }

 private:
  std::map<std::string, Variant> m_values;
};

class ByteStream {
 public:
  ByteStream() = default;
  explicit ByteStream(std::string bytes) : m_bytes(std::move(bytes)) {}

  void write_u16(uint16_t v);
  void write_u32(uint32_t v);
  void write_r8(double v);
  void write_text(std::string_view s);
  void write_font(const FontDesc& f);

  // False at the end of the data or on a malformed value; the position
  // then stays where the value began.
  bool read_u16(uint16_t* v);
  bool read_u32(uint32_t* v);
  bool read_r8(double* v);
  bool read_text(std::string* s);
  bool read_font(FontDesc* f);

  const std::string& bytes() const { return m_bytes; }
  size_t position() const { return m_pos; }
  void rewind() { m_pos = 0; }
  bool at_end() const { return m_pos >= m_bytes.size(); }

 private:
  bool take(void* out, size_t n);
  std::string m_bytes;
  size_t m_pos = 0;
};

}  // namespace platform::com
