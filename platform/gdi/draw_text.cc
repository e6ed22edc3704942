// Formatted text in a rectangle.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage/sjis.h"
#include "platform/gdi/text.h"
#include "platform/gdi/text_internal.h"

namespace platform::gdi {
namespace {

using namespace detail;
namespace cp = platform::codepage;

// One output line on its way to the screen. The offset counts bytes in `text` after the prefixes
// are gone, so it can be used directly to measure what stands before the underlined character.
struct Line {
  std::string text;
  long underline = -1;  // byte offset of the prefixed character, -1 none
};

// Removes "&" prefixes: "&&" is one "&", "&x" underlines x.
Line strip_prefix(const std::string& s) {
  // "&File" becomes "File" with underline 0, and "A&&B" becomes "A&B" with none. Several prefixes
  // leave the last one's offset, and a lone "&" at the very end just disappears.
  Line out;
  for (size_t i = 0; i < s.size();) {
    size_t n = cp::char_length(s, i);
    if (n == 1 && s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out.text += '&';
        i += 2;
        continue;
      }
      if (i + 1 < s.size()) out.underline = static_cast<long>(out.text.size());
      ++i;
      continue;
    }
    out.text.append(s, i, n);
    i += n;
  }
  return out;
}

std::string expand_tabs(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t n = cp::char_length(s, i);
    if (n == 1 && s[i] == '\t') {
      // At least one blank goes in, then more up to the next multiple of eight bytes: "ab\tc" gets
      // six blanks, and a tab already at column 8 gets eight.
      do {
        out += ' ';
      } while (out.size() % 8 != 0);
    } else {
      out.append(s, i, n);
    }
    i += n;
  }
  return out;
}

std::vector<std::string> split_lines(const std::string& s, bool single) {
  // Starting with one element means empty text still gives one empty line. "a\r\n" gives "a" and
  // an empty line, since the pair counts as one break; with `single`, the break bytes are dropped
  // and the text runs on.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size();) {
    size_t n = cp::char_length(s, i);
    if (n == 1 && (s[i] == '\r' || s[i] == '\n')) {
      if (!single) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        lines.emplace_back();
      }
      ++i;
      continue;
    }
    lines.back().append(s, i, n);
    i += n;
  }
  return lines;
}

// Breaks one line to fit `width`: after a blank or next to a double-byte
// character; a longer word stays whole.
std::vector<Line> wrap(const Line& line, const FontInstance& font, double width) {
  std::vector<Line> out;
  const std::string& s = line.text;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = start, last_break = std::string::npos;
    double w = 0;
    while (end < s.size()) {
      size_t n = cp::char_length(s, end);
      double cw = font.width(std::string_view(s).substr(end, n));
      // The test on `end > start` lets the first character through even when it is wider than the
      // line, so every pass consumes something and the loop ends.
      if (w + cw > width && end > start) {
        bool dbcs_here = n == 2;
        if (dbcs_here) last_break = end;
        break;
      }
      w += cw;
      end += n;
      if (end < s.size() && (s[end - 1] == ' ' || n == 2)) last_break = end;
    }
    // With 10-pixel characters and width 80, "Hello world" stops at byte 8, but the last break is
    // at 6, so the pieces are "Hello" and "world". Without a recorded break the cut falls where
    // the width ran out.
    size_t cut = end >= s.size() || last_break == std::string::npos || last_break <= start ? end : last_break;
    Line piece;
    piece.text = s.substr(start, cut - start);
    while (!piece.text.empty() && piece.text.back() == ' ') piece.text.pop_back();
    // The offset moves to the piece that holds the character and is made relative to its start.
    if (line.underline >= static_cast<long>(start) && line.underline < static_cast<long>(cut)) {
      piece.underline = line.underline - static_cast<long>(start);
    }
    out.push_back(std::move(piece));
    start = cut;
    while (start < s.size() && s[start] == ' ') ++start;  // a wrapped line starts at its word
  }
  // Only empty text gets here; keeping the line preserves its height.
  if (out.empty()) out.push_back(line);
  return out;
}

}  // namespace

// Returns the text height in logical units, or 0 on failure. A negative count means the text ends
// at its zero byte.
int draw_text(HDC hdc, const char* text, int count, RECT* rect, UINT format) {
  if (!rect || (!text && count != 0)) return 0;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return 0;
  std::string s(text ? text : "", count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  if (dc->kind == DcKind::Metafile && !(format & DT_CALCRECT)) {
    RECT r = *rect;
    // The text and rectangle are captured by value, as the caller's may be gone at replay. The
    // original text is kept, so tabs, prefixes and wrapping are worked out again with the target's
    // font and mapping.
    dc->records->push_back([s, r, format](HDC t) {
      RECT copy = r;
      draw_text(t, s.data(), static_cast<int>(s.size()), &copy, format);
    });
  }
  auto font = device_font(*dc);
  double l = map_x(*dc, rect->left), r = map_x(*dc, rect->right);
  double t = map_y(*dc, rect->top), b = map_y(*dc, rect->bottom);
  // A mapping may flip either axis, so the corners are sorted before widths and heights are taken.
  double x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
  bool single = format & DT_SINGLELINE;
  if (format & DT_EXPANDTABS) s = expand_tabs(s);
  std::vector<Line> lines;
  for (const auto& raw : split_lines(s, single)) {
    Line line = (format & DT_NOPREFIX) ? Line{raw, -1} : strip_prefix(raw);
    if ((format & DT_WORDBREAK) && !single) {
      for (auto& piece : wrap(line, *font, x1 - x0)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(std::move(line));
    }
  }
  double line_h = font->height();
  double total_h = line_h * static_cast<double>(lines.size());
  double sy = std::abs(scale_y(*dc)), sx = std::abs(scale_x(*dc));
  if (format & DT_CALCRECT) {
    double widest = 0;
    for (const auto& line : lines) widest = std::max(widest, font->width(line.text));
    // Grows towards the right and down the page, whichever way y runs.
    rect->right = rect->left + static_cast<LONG>(std::lround(widest / sx)) * (scale_x(*dc) < 0 ? -1 : 1);
    // Two 16-pixel lines at 2 pixels per unit give 16 units, subtracted instead of added when the
    // y scale is negative.
    rect->bottom = rect->top + static_cast<LONG>(std::lround(total_h / sy)) * (scale_y(*dc) < 0 ? -1 : 1);
    return static_cast<int>(std::lround(total_h / sy));
  }
  // A metafile has no surface to draw on, so the height is answered before a context is asked for.
  if (dc->kind == DcKind::Metafile) return static_cast<int>(std::lround(total_h / sy));
  cairo_t* cr = begin_draw(*dc);
  if (!cr) return 0;
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(cr, std::round(x0), std::round(y0), std::round(x1 - x0), std::round(y1 - y0));
    cairo_clip(cr);
  }
  double top = y0;
  // A 16-pixel line in a 40-pixel box starts 12 pixels down. If both flags are set, the bottom
  // position below replaces this one.
  if (single && (format & DT_VCENTER)) top = y0 + std::floor((y1 - y0 - line_h) / 2);
  if (single && (format & DT_BOTTOM)) top = y1 - line_h;
  for (const auto& line : lines) {
    double w = font->width(line.text);
    double x = (format & DT_CENTER) ? x0 + std::floor((x1 - x0 - w) / 2) : (format & DT_RIGHT) ? x1 - w : x0;
    double baseline = top + font->ascent();
    draw_chars(*dc, cr, *font, x, baseline, line.text, nullptr);
    if (line.underline >= 0) {
      size_t at = static_cast<size_t>(line.underline);
      // The text before the character gives the start of the underline.
      double ux = x + font->width(std::string_view(line.text).substr(0, at));
      double uw = font->width(std::string_view(line.text).substr(at, cp::char_length(line.text, at)));
      set_source(cr, dc->state.text_color);
      cairo_rectangle(cr, std::round(ux), std::round(baseline + 1), std::round(uw), 1);
      cairo_fill(cr);
    }
    top += line_h;
  }
  cairo_destroy(cr);
  return static_cast<int>(std::lround(total_h / sy));
}

}  // namespace platform::gdi
