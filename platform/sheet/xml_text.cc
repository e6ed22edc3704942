// Text made carriable by XML.
#include "platform/sheet/xml_text.h"

#include <cctype>
#include <cstdlib>

namespace platform::sheet {
namespace {

// How many bytes the character at `at` takes when XML can carry it; 0
// for a byte (or sequence) to leave out.
size_t carriable_length(std::string_view s, size_t at) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(at);
  if (c < 0x80) return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
  const auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return at + i < s.size() && b(at + i) >= lo && b(at + i) <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // No surrogates (ED A0..BF), no overlong forms (E0 80..9F).
    const bool second = c == 0xE0 ? cont(1, 0xA0) : c == 0xED ? cont(1, 0x80, 0x9F) : cont(1);
    if (!second || !cont(2)) return 0;
    // U+FFFE and U+FFFF are no characters.
    if (c == 0xEF && b(at + 1) == 0xBF && b(at + 2) >= 0xBE) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const bool second = c == 0xF0 ? cont(1, 0x90) : c == 0xF4 ? cont(1, 0x80, 0x8F) : cont(1);
    return second && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

// What a carriable ASCII byte becomes in XML: nullptr for itself.
const char* escape_of(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\r': return "&#13;";
    default: return nullptr;
  }
}

// Calls `put(bytes)` for each piece of the escaped text.
template <class Put>
void each_escaped(std::string_view text, Put put) {
  for (size_t i = 0; i < text.size();) {
    size_t n = carriable_length(text, i);
    if (n == 0) {
      ++i;
      continue;
    }
    if (const char* e = n == 1 ? escape_of(text[i]) : nullptr) put(std::string_view(e));
    else put(text.substr(i, n));
    i += n;
  }
}

// Whether an escape "_xHHHH_" starts at `at`.
bool char_escape_at(std::string_view s, size_t at) {
  if (at + 7 > s.size() || s[at] != '_' || s[at + 1] != 'x' || s[at + 6] != '_') return false;
  for (size_t i = at + 2; i < at + 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Whether a reader may take what starts at `at` for an escape: "_x", hex
// digits, "_". LibreOffice Calc reads "_x00_" as a character too.
bool escape_like_at(std::string_view s, size_t at) {
  if (at + 3 >= s.size() || s[at] != '_' || s[at + 1] != 'x') return false;
  size_t i = at + 2;
  while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i > at + 2 && i < s.size() && s[i] == '_';
}

}  // namespace

std::string with_char_escapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (escape_like_at(s, i)) out += "_x005F";
    out += s[i];
  }
  return out;
}

std::string without_char_escapes(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (!char_escape_at(s, i)) {
      out += s[i++];
      continue;
    }
    const unsigned cp = static_cast<unsigned>(std::strtoul(std::string(s.substr(i + 2, 4)).c_str(), nullptr, 16));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    i += 7;
  }
  return out;
}

std::string xml_carriable(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t n = carriable_length(utf8, i);
    if (n) out.append(utf8.substr(i, n));
    i += n ? n : 1;
  }
  return out;
}

void append_xml_escaped(std::string& out, std::string_view text) {
  each_escaped(text, [&](std::string_view piece) { out.append(piece); });
}

size_t xml_escaped_size(std::string_view text) {
  size_t n = 0;
  each_escaped(text, [&](std::string_view piece) { n += piece.size(); });
  return n;
}

}  // namespace platform::sheet
