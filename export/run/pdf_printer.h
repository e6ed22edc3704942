// The one place where a run hands a printed document to the printing core:
// a PDF of the pages, sent to the default printer. Kept to one function so
// that the printing core can take it over without touching the run.
#pragma once
#include <functional>
#include <string>

namespace yorb::tabulo {

using PdfPrinter = std::function<bool(const std::string& pdf_native_path, const std::string& title)>;

// Sends the PDF to the default printer; false when it could not.
bool print_pdf(const std::string& pdf_native_path, const std::string& title);

// Tests: a printer that records; an empty function restores the default.
void set_pdf_printer(PdfPrinter printer);

}  // namespace yorb::tabulo
