// Printer DCs: a document of pages drawn in device pixels at the
// printer's resolution. Each page is kept as a vector recording, so that
// it can be written to PDF at its paper size or to PNG at any scale; the
// pass-through escape (PASSTHROUGH, a 16-bit byte count and the bytes)
// hands raw printer bytes to the job's sink and keeps them in the job.
//
// Which printers exist, and where their output goes, is the print
// family's business: it makes the DC from a PrinterSetup.
#pragma once
#include <functional>
#include <string>

#include "platform/gdi/types.h"

namespace platform::gdi {

// A finished document as end_doc hands it to the printer, in the form the
// printer takes: the pass-through bytes for a control-code printer, the
// pages as PDF for a page printer.
struct FinishedDocument {
  std::string name;  // document name (Shift-JIS)
  bool raw = false;
  std::string bytes;
  std::string media;  // the paper's media name, when it has one
  // A large document already on disk: its body is read from this file in
  // pieces when it is handed over, and `bytes` stays empty.
  std::string body_file;
};

struct PrinterSetup {
  std::string device;             // device name (Shift-JIS)
  int paper_width = 2100;         // tenths of a millimetre, portrait
  int paper_length = 2970;
  int orientation = 1;            // 1 portrait, 2 landscape (width and length swap)
  int dpi = 300;
  std::string media;              // the paper's media name for the printer ("iso_a4_210x297mm")
  std::string pdf_path;           // end_doc writes the pages here; empty: nowhere
  // The printer's kind: a control-code printer takes the pass-through
  // bytes (a document with drawing on its pages cannot reach it whole),
  // a page printer the drawn pages (a document with pass-through bytes
  // cannot). Such a document fails end_doc and is delivered nowhere; a
  // control-code document of no bytes, or a page document of no pages, is
  // no job at all.
  bool control_codes = false;
  // A page document of no pages is still delivered (an empty document),
  // for receivers that make a job of every document, such as the fax spool.
  bool deliver_empty = false;
  // Receives the bytes of each pass-through block; answers > 0 when taken.
  // Null: the bytes are only kept in the job.
  std::function<int(const std::string& bytes)> raw_sink;
  // Takes the finished document to the printer; false when it could not,
  // and end_doc then fails. Null: the document goes nowhere but pdf_path.
  std::function<bool(const FinishedDocument& doc)> deliver;
};

HDC create_printer_dc(const PrinterSetup& setup);

// The document and page brackets: > 0 on success, <= 0 on failure
// (a page outside a document, a second document, a document the printer
// did not take, ...).
int start_doc(HDC hdc, const char* doc_name);
int start_page(HDC hdc);
int end_page(HDC hdc);
int end_doc(HDC hdc);
int abort_doc(HDC hdc);

// The platform's escape call: QUERYESCSUPPORT (the input is the escape
// number asked about) and PASSTHROUGH on printer DCs; 0 for anything else.
int escape(HDC hdc, int code, int in_size, const void* in, void* out);

// The pages of the printer's last (or current) document.
int printer_page_count(HDC hdc);
// Page `index` (from 0) as a PNG, `scale` times its pixel size, on white.
bool write_printer_page_png(HDC hdc, int index, const std::string& path, double scale = 1.0);
bool write_printer_pdf(HDC hdc, const std::string& path);
// Every pass-through byte sent in the last (or current) document.
std::string printer_raw_bytes(HDC hdc);
// The last `n` (or fewer) of them: what the printer was sent most recently.
std::string printer_raw_tail(HDC hdc, size_t n);

}  // namespace platform::gdi
