// The one place where a run hands a printed document to the printing
// core: the PDF of the pages goes to the default printer (the device line
// of the profile) through that printer's port. Kept to one function so the
// run does not depend on more of the printing core than this.
#pragma once
#include <optional>
#include <string>

namespace yorb::tabulo {

// The default printer's name when it is a control-code printer, which
// takes the bytes of its control codes only, never a page document.
std::optional<std::string> control_code_default_printer();

// False when no default printer is declared, it is a control-code printer,
// its port cannot be used or it does not take the document.
bool print_pdf(const std::string& pdf_native_path, const std::string& title);

}  // namespace yorb::tabulo
