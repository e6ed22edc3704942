// A picture of a control-code stream as the printer would lay it out:
// characters on their grid, bit images as dots. For a person checking
// the output of the control-code printers by eye.
#pragma once
#include <string>

// Draws the raw bytes for printer type 1, 2 or 4 (control strings of
// that type are recognised and skipped, line feeds and form feeds move
// down) and writes a PNG. False when the PNG cannot be written.
// `width` x `height` pixels, 18 pixels per half-width column.
bool write_control_code_picture(const std::string& bytes, int printer_type, const std::string& png_path,
                                int width = 1300, int height = 1000);
