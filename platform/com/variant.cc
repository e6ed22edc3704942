// Typed values and their conversions.
#include "platform/com/variant.h"

#include <cmath>
#include <limits>

namespace platform::com {
namespace {

// as_text returns a reference, so its fallback needs storage that outlives the call.
const std::string& empty_text() {
  static const std::string s;
  return s;
}
const FontDesc& empty_font() {
  static const FontDesc f;
  return f;
}

}  // namespace

// Text, fonts and windows return false and leave *out untouched. Colours count as unsigned, so
// 0x80000005 reads as 2147483653.
bool Variant::number(double* out) const {
  if (std::holds_alternative<std::monostate>(m_value)) *out = 0;
  else if (auto p = std::get_if<int16_t>(&m_value)) *out = *p;
  else if (auto p = std::get_if<int32_t>(&m_value)) *out = *p;
  else if (auto p = std::get_if<Boolean>(&m_value)) *out = p->value ? -1 : 0;
  else if (auto p = std::get_if<OleColor>(&m_value)) *out = static_cast<double>(p->value);
  else if (auto p = std::get_if<double>(&m_value)) *out = *p;
  else return false;
  return true;
}

int16_t Variant::as_i2() const {
  if (auto p = std::get_if<int16_t>(&m_value)) return *p;
  Variant c;
  // A failed conversion reads as 0: text does, and so does 40000, which is above 32767.
  return succeeded(change_type(*this, VarType::I2, &c)) ? std::get<int16_t>(c.m_value) : 0;
}
int32_t Variant::as_i4() const {
  if (auto p = std::get_if<int32_t>(&m_value)) return *p;
  if (auto p = std::get_if<int16_t>(&m_value)) return *p;
  if (auto p = std::get_if<OleColor>(&m_value)) return static_cast<int32_t>(p->value);
  Variant c;
  return succeeded(change_type(*this, VarType::I4, &c)) ? std::get<int32_t>(c.m_value) : 0;
}
uint32_t Variant::as_color() const {
  if (auto p = std::get_if<OleColor>(&m_value)) return p->value;
  // Goes by bits: the integer -2147483643 gives 0x80000005.
  return static_cast<uint32_t>(as_i4());
}
double Variant::as_r8() const {
  double d = 0;
  return number(&d) ? d : 0;
}
bool Variant::as_bool() const {
  if (auto p = std::get_if<Boolean>(&m_value)) return p->value;
  return as_r8() != 0;
}
const std::string& Variant::as_text() const {
  auto p = std::get_if<std::string>(&m_value);
  return p ? *p : empty_text();
}
const FontDesc& Variant::as_font() const {
  auto p = std::get_if<FontDesc>(&m_value);
  return p ? *p : empty_font();
}
HWND Variant::as_window() const {
  auto p = std::get_if<WindowRef>(&m_value);
  return p ? p->hwnd : 0;
}

// Works in two stages: the first switch settles targets that need no number or only a zero, the
// second converts through a double. *out is written only on success.
HRESULT change_type(const Variant& in, VarType type, Variant* out) {
  if (in.type() == type) {
    *out = in;
    return S_OK;
  }
  double d = 0;
  switch (type) {
    case VarType::Empty: *out = Variant(); return S_OK;
    case VarType::Text:
      if (!in.empty()) return DISP_E_TYPEMISMATCH;
      *out = Variant::text({});
      return S_OK;
    case VarType::Font: return DISP_E_TYPEMISMATCH;
    case VarType::Window:
      // Whatever reads as 0, such as empty or false, gives the null window.
      if (!in.number(&d) || d != 0) return DISP_E_TYPEMISMATCH;
      *out = Variant::window(0);
      return S_OK;
    default: break;
  }
  if (!in.number(&d)) return DISP_E_TYPEMISMATCH;
  switch (type) {
    case VarType::I2:
      // Rounding comes before the range check, so 32767.4 fits as 32767. In the default rounding
      // mode halves go to the even neighbour: 2.5 gives 2, and 32767.5 gives 32768, which is
      // refused.
      d = std::nearbyint(d);
      if (d < std::numeric_limits<int16_t>::min() || d > std::numeric_limits<int16_t>::max()) return DISP_E_TYPEMISMATCH;
      *out = Variant::i2(static_cast<int16_t>(d));
      return S_OK;
    case VarType::I4:
      d = std::nearbyint(d);
      // A colour keeps its bits when read as a 32-bit number.
      if (in.type() == VarType::Color) d = static_cast<int32_t>(in.as_color());
      // A colour is already in the signed range here: 0x80000005 arrives as -2147483643, where its
      // unsigned reading 2147483653 would be refused.
      if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) return DISP_E_TYPEMISMATCH;
      *out = Variant::i4(static_cast<int32_t>(d));
      return S_OK;
    case VarType::Color:
      // Integers keep their bits, so -1 becomes 0xFFFFFFFF instead of failing the range check
      // below.
      if (in.type() == VarType::I4 || in.type() == VarType::I2) {
        *out = Variant::color(static_cast<uint32_t>(in.as_i4()));
        return S_OK;
      }
      // Doubles, booleans and empty arrive here. True is -1 and is refused; a fraction is cut off,
      // not rounded, so 1.9 gives 1.
      if (d < 0 || d > 4294967295.0) return DISP_E_TYPEMISMATCH;
      *out = Variant::color(static_cast<uint32_t>(d));
      return S_OK;
    case VarType::R8: *out = Variant::r8(d); return S_OK;
    case VarType::Bool: *out = Variant::boolean(d != 0); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace platform::com
