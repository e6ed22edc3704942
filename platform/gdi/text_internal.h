// Inside the drawing layer: text helpers shared by text out and draw text.
#pragma once
#include <cairo.h>

#include <memory>
#include <string_view>

#include "platform/gdi/font_instance.h"
#include "platform/gdi/internal.h"

namespace platform::gdi::detail {

// The DC's font at device size.
std::unique_ptr<FontInstance> device_font(const Dc& dc);

// Draws the text with its left edge at x on the baseline (device units)
// and returns its width; with a null context it only measures. `dx` as
// for ext_text_out (logical units), may be null.
double draw_chars(Dc& dc, cairo_t* cr, const FontInstance& font, double x, double baseline, std::string_view text,
                  const int* dx);

}  // namespace platform::gdi::detail
