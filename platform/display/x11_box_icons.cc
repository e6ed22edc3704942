/*
 * Paints one of four message box icons as cairo shapes, chosen by comparing the name.
 * draw_standard_icon fits a square to the smaller dimension and composes the picture in layers,
 * using disc for a filled, outlined circle and glyph for a centred character on top. The caller's
 * drawing settings are saved first and restored on each path, including the one for an unknown
 * name.
 */
#include "platform/display/x11_box_icons.h"

#include <algorithm>
#include <cmath>

namespace platform::display {

namespace {

void disc(cairo_t* cr, double cx, double cy, double r, double red, double green, double blue) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, red, green, blue);
  // Keeps the path so that the stroke can outline the same circle.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void glyph(cairo_t* cr, const char* text, double cx, double cy, double size, double shade) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e{};
  cairo_text_extents(cr, text, &e);
  cairo_set_source_rgb(cr, shade, shade, shade);
  // Centres the inked box, not the advance width: with cx 16, width 10 and x_bearing 1 the pen
  // starts at 10 and the ink spans 11 to 21.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, text);
}

}  // namespace

bool draw_standard_icon(cairo_t* cr, const std::string& name, double w, double h) {
  // A 40 by 32 area gives side 32, set against the top left corner, and r 15; the spare unit
  // leaves room for the outline's outer half.
  const double side = std::min(w, h);
  const double cx = side / 2, cy = side / 2, r = side / 2 - 1;
  cairo_save(cr);
  bool drawn = true;
  if (name == "#32513") {
    // The error: a red disc with a white cross.
    disc(cr, cx, cy, r, 0.85, 0.1, 0.1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, std::max(2.0, side / 8));
    const double d = r * 0.45;
    cairo_move_to(cr, cx - d, cy - d);
    cairo_line_to(cr, cx + d, cy + d);
    cairo_move_to(cr, cx + d, cy - d);
    cairo_line_to(cr, cx - d, cy + d);
    cairo_stroke(cr);
  } else if (name == "#32514") {
    disc(cr, cx, cy, r, 0.2, 0.35, 0.85);
    glyph(cr, "?", cx, cy, side * 0.7, 1);
  } else if (name == "#32515") {
    // The exclamation: a yellow triangle with a black mark.
    cairo_move_to(cr, cx, 1);
    cairo_line_to(cr, side - 1, side - 1);
    cairo_line_to(cr, 1, side - 1);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 0.85, 0.1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    glyph(cr, "!", cx, side * 0.62, side * 0.6, 0);
  } else if (name == "#32516") {
    disc(cr, cx, cy, r, 0.2, 0.35, 0.85);
    glyph(cr, "i", cx, cy, side * 0.7, 1);
  } else {
    drawn = false;
  }
  cairo_restore(cr);
  return drawn;
}

}  // namespace platform::display
