// The default printer through CUPS until the printing core offers its own
// default-printer job; everything else of the run stays on its side of
// print_pdf.
#include "export/run/pdf_printer.h"

#include <cups/cups.h>

#include <mutex>

namespace yorb::tabulo {
namespace {

std::mutex g_mutex;
PdfPrinter g_printer;

bool cups_default(const std::string& pdf, const std::string& title) {
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests);
  bool ok = false;
  if (dest) ok = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, pdf.c_str(), title.c_str(), 0, nullptr) > 0;
  cupsFreeDests(count, dests);
  return ok;
}

}  // namespace

bool print_pdf(const std::string& pdf_native_path, const std::string& title) {
  PdfPrinter printer;
  {
    std::lock_guard lock(g_mutex);
    printer = g_printer;
  }
  return printer ? printer(pdf_native_path, title) : cups_default(pdf_native_path, title);
}

void set_pdf_printer(PdfPrinter printer) {
  std::lock_guard lock(g_mutex);
  g_printer = std::move(printer);
}

}  // namespace yorb::tabulo
