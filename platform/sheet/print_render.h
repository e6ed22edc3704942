// Printing a sheet: its print area (else its used cells) laid out on the
// paper, orientation and margins of its page setup, at the sheet's column
// widths and row heights, scaled
// down when the area is wider than a page, and drawn through a printer
// device context (values, fonts, fills, borders, merged cells) into a PDF.
#pragma once
#include <string>

namespace platform::sheet {

class Workbook;
class Worksheet;

// Writes the pages to `pdf_native_path`; the number of pages, 0 when the
// sheet has nothing to print or the file could not be written.
int render_print_pdf(Workbook& book, Worksheet& sheet, const std::string& pdf_native_path);

}  // namespace platform::sheet
