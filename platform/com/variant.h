// Typed values of dispatch calls, events and persistence: 16-bit and
// 32-bit integers, OLE colours, doubles, Shift-JIS text, fonts (as their
// description) and window references (a window handle: the component
// model's object reference to a host's control window).
#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

namespace platform::com {

enum class VarType { Empty, I2, I4, Bool, Color, R8, Text, Font, Window };

// An OLE colour: 0x00BBGGRR, or 0x800000nn for system colour nn.
struct OleColor {
  uint32_t value = 0;
  friend bool operator==(const OleColor&, const OleColor&) = default;
};

// A font object's state; size in points times 10,000 (the currency form).
struct FontDesc {
  std::string face;  // Shift-JIS
  int64_t size_cy = 90000;
  int16_t weight = 400;
  int16_t charset = 128;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

// A reference to a window object of the host (0: none).
struct WindowRef {
  HWND hwnd = 0;
  friend bool operator==(const WindowRef&, const WindowRef&) = default;
};

struct Boolean {
  bool value = false;
  friend bool operator==(const Boolean&, const Boolean&) = default;
};

class Variant {
 public:
  Variant() = default;
  static Variant i2(int16_t v) { return Variant(Value(v)); }
  static Variant i4(int32_t v) { return Variant(Value(v)); }
  static Variant boolean(bool v) { return Variant(Value(Boolean{v})); }
  static Variant color(uint32_t v) { return Variant(Value(OleColor{v})); }
  static Variant r8(double v) { return Variant(Value(v)); }
  static Variant text(std::string v) { return Variant(Value(std::move(v))); }
  static Variant font(FontDesc v) { return Variant(Value(std::move(v))); }
  static Variant window(HWND v) { return Variant(Value(WindowRef{v})); }

  VarType type() const { return static_cast<VarType>(m_value.index()); }
  bool empty() const { return type() == VarType::Empty; }

  // The value when it has the type (or converts to it), else std::nullopt
  // in `ok` terms: these answer DISP_E_TYPEMISMATCH through change_type.
  int16_t as_i2() const;
  int32_t as_i4() const;
  uint32_t as_color() const;
  double as_r8() const;
  const std::string& as_text() const;
  const FontDesc& as_font() const;
  HWND as_window() const;
  bool as_bool() const;

  friend bool operator==(const Variant&, const Variant&) = default;

  // The value read as a number (empty is 0, true is -1), when it has one.
  bool number(double* out) const;

 private:
  using Value = std::variant<std::monostate, int16_t, int32_t, Boolean, OleColor, double, std::string, FontDesc, WindowRef>;
  explicit Variant(Value v) : m_value(std::move(v)) {}
  Value m_value;
};

// The value converted to `type` as a dispatch call converts arguments:
// numbers among themselves (out of range: DISP_E_TYPEMISMATCH... overflow
// is a mismatch too), numbers and colours, empty to zero or "" (not to a
// font); text and fonts only to themselves; a window reference from 0.
HRESULT change_type(const Variant& in, VarType type, Variant* out);

}  // namespace platform::com
