// StringConvertion: the platform's small formatter over argument slots.
#include "common/util/runtime/string_convertion.h"

#include <cstring>

#include "common/util/runtime/bounded_copy.h"
#include "common/util/text/sjis_scan.h"

namespace yorb::runtime {

namespace {

// Turns a printf-like format and an array of pointer-wide slots into bounded text.
// StringConvertion passes its list to format_slots, which copies plain bytes, parses each %
// sequence into a Spec and lets convert read the matching slot. Convert reduces the value to a
// sign or prefix and a body, and pad_into sets both into the field. The length limit is enforced
// in format_slots, so the helpers append without checking it.
struct Spec {
  bool left = false;
  bool zero = false;
  bool alt = false;
  int width = 0;
  int precision = -1;
  char size = 0;  // 'h', 'l' or 0
  char type = 0;
};

std::string digits(uint64_t v, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  // The body runs once even for 0, so zero gives "0" and not an empty string.
  do {
    s.insert(s.begin(), set[v % base]);
    v /= base;
  } while (v);
  return s;
}

void pad_into(std::string& out, const Spec& spec, std::string sign, std::string body) {
  // A precision on a number is its least count of digits.
  if (spec.precision >= 0 && spec.type != 's' && spec.type != 'c' && body.size() < size_t(spec.precision))
    body.insert(0, spec.precision - body.size(), '0');
  size_t len = sign.size() + body.size();
  // Compared before subtracting, because the lengths are unsigned and a text wider than the field
  // would wrap.
  size_t fill = spec.width > 0 && size_t(spec.width) > len ? spec.width - len : 0;
  if (spec.left) {
    out += sign + body;
    out.append(fill, ' ');
  } else if (spec.zero && spec.type != 's' && spec.type != 'c') {
    // The sign or prefix goes before the zeros: "%05d" of -5 has length 2 and fill 3, giving
    // "-0005".
    out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += sign + body;
  }
}

void convert(std::string& out, const Spec& spec, uintptr_t slot) {
  switch (spec.type) {
    case 'd':
    case 'i': {
      // Only the low 16 or 32 bits of the slot count, so l reads the same 32 bits as no prefix.
      // With h, 0xFFFF is -1.
      int64_t v = spec.size == 'h' ? int16_t(slot) : int32_t(slot);
      // Held in 64 bits so that the smallest 32-bit value, -2147483648, can be negated.
      pad_into(out, spec, v < 0 ? "-" : "", digits(v < 0 ? uint64_t(-v) : uint64_t(v), 10, false));
      break;
    }
    case 'u':
      pad_into(out, spec, "", digits(spec.size == 'h' ? uint16_t(slot) : uint32_t(slot), 10, false));
      break;
    case 'x':
    case 'X': {
      uint32_t v = spec.size == 'h' ? uint16_t(slot) : uint32_t(slot);
      std::string prefix = spec.alt && v ? (spec.type == 'x' ? "0x" : "0X") : "";
      pad_into(out, spec, prefix, digits(v, 16, spec.type == 'X'));
      break;
    }
    case 'p': {
      Spec p = spec;
      // Forces two hex digits per byte of a pointer, 16 for 8 bytes, whatever precision the format
      // gave.
      p.precision = sizeof(void*) * 2;
      pad_into(out, p, "", digits(slot, 16, true));
      break;
    }
    case 'c':
      pad_into(out, spec, "", std::string(1, char(slot)));
      break;
    case 's': {
      const char* s = reinterpret_cast<const char*>(slot);
      std::string_view text = s ? std::string_view(s) : std::string_view("(null)");
      if (spec.precision >= 0) text = cut_to(text, size_t(spec.precision));
      pad_into(out, spec, "", std::string(text));
      break;
    }
  }
}

}  // namespace

std::string format_slots(const char* format, const uintptr_t* slots, size_t limit) {
  std::string out;
  if (!format) return out;
  size_t next = 0;
  for (const char* p = format; *p && out.size() < limit;) {
    // A double-byte character is copied whole; the p[1] test keeps p from stepping past the NUL
    // after a lone lead byte.
    if (text::is_lead_byte(*p) && p[1]) {
      out.append(p, 2);
      p += 2;
      continue;
    }
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* start = p++;
    Spec spec;
    // A leading 0 is taken as a flag here, so "%08d" gives zero fill and width 8.
    for (;; ++p) {
      if (*p == '-') spec.left = true;
      else if (*p == '0') spec.zero = true;
      else if (*p == '#') spec.alt = true;
      else break;
    }
    while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
    if (*p == '.') {
      spec.precision = 0;
      while (*++p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p - '0');
    }
    if (*p == 'h' || *p == 'l') spec.size = *p++;
    spec.type = *p;
    if (*p == 'S' || *p == 'C') spec.type = char(*p + ('a' - 'A'));  // one character set here
    // strchr also finds the terminating NUL, so a format that ends inside a sequence needs the
    // second test.
    if (std::strchr("diuxXpcs", spec.type) && spec.type) {
      // Without a list every slot reads as 0, so %s gives "(null)" and %d gives "0".
      convert(out, spec, slots ? slots[next] : 0);
      ++next;
      ++p;
    } else if (*p == '%') {
      out += '%';
      ++p;
    } else {
      // Not a conversion: shown as it stands, as the platform's formatter does.
      out.append(start, p - start);
    }
  }
  // The loop tests the size only between items, so one wide conversion can overshoot the limit.
  if (out.size() > limit) out.resize(cut_to(out, limit).size());
  return out;
}

}  // namespace yorb::runtime

YORB_EXPORT void StringConvertion(const char* format, const void* args, char* out) {
  if (!out) return;
  std::string text =
      yorb::runtime::format_slots(format, static_cast<const uintptr_t*>(args), kStringConvertionSize - 1);
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}
