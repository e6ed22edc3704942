// Inside the drawing layer: a logical font at a device size, with its
// metrics and glyph layout.
#pragma once
#include <cairo.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/types.h"

namespace platform::gdi::detail {

// One character of a Shift-JIS text.
struct Glyphs {
  size_t byte_length = 1;  // 1 or 2
  double advance = 0;      // device pixels
  std::vector<cairo_glyph_t> glyphs;  // positions relative to the pen
  cairo_scaled_font_t* font = nullptr;  // a user-defined character's font; null: the instance's
};

class FontInstance {
 public:
  // `font` with its height and width already in device pixels.
  explicit FontInstance(const LogFont& font);
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  double ascent() const { return m_ascent; }
  double descent() const { return m_descent; }
  double height() const { return m_ascent + m_descent; }
  double em() const { return m_em; }
  double ave_width() const { return m_ave; }
  double max_width() const { return m_max; }
  const LogFont& font() const { return m_font; }
  cairo_scaled_font_t* scaled() const { return m_scaled; }

  // The characters of a text with their advances.
  std::vector<Glyphs> layout(std::string_view sjis) const;
  double width(std::string_view sjis) const;

 private:
  // The scaled font of a linked user-defined character's family.
  cairo_scaled_font_t* linked_font(const std::string& family, const std::string& style) const;

  LogFont m_font;
  cairo_font_face_t* m_face = nullptr;
  double m_x_scale = 1;
  mutable std::map<std::string, cairo_scaled_font_t*> m_linked;
  cairo_scaled_font_t* m_scaled = nullptr;
  double m_em = 16, m_ascent = 14, m_descent = 2, m_ave = 8, m_max = 16;
  bool m_fixed = false;
};

// Shift-JIS to UTF-8 for the font engine; the one place where text leaves
// code page 932. Unconvertible bytes become U+FFFD.
std::string to_utf8(std::string_view sjis);

}  // namespace platform::gdi::detail
