// The standard icons a message box shows beside its text (a static
// control of the icon style whose text names the icon: "#32513" the
// hand of an error, "#32514" the question, "#32515" the exclamation,
// "#32516" the information), drawn in a square of the control's size.
#pragma once
#include <cairo.h>

#include <string>

namespace platform::display {

// False when `name` is no standard icon (nothing drawn).
bool draw_standard_icon(cairo_t* cr, const std::string& name, double w, double h);

}  // namespace platform::display
