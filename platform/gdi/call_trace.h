// A log of the drawing calls that decide what lands on a page (fonts
// made, mapping modes, texts and where they go, images, page brackets),
// one line each, for tests that check a layout without looking at pixels.
// Off unless a log is given; one log for the process.
#pragma once
#include <string>
#include <vector>

namespace platform::gdi {

// Lines go to `log` until it is set back to null.
void set_call_trace(std::vector<std::string>* log);

// Adds a line when a log is set (printf-style; texts stay Shift-JIS).
void trace_call(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::gdi
