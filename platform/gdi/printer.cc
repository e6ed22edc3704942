// Printer DCs: documents, pages, pass-through bytes, PDF and PNG output.
#include "platform/gdi/printer.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gdi/call_trace.h"
#include "platform/gdi/internal.h"

namespace platform::gdi {

using namespace detail;

namespace {

// A print job hangs off a printer DC and moves through a document bracket with page brackets
// inside it, tracked by two flags. Pages are cairo recordings in device pixels, while pass-through
// blocks collect in a separate byte string. Ending the document writes the optional PDF file and
// hands either the bytes or a PDF to the delivery callback. Pages and bytes stay readable
// afterwards, until the next document starts or one is aborted.
constexpr int SP_ERROR = -1;

// Null for a bad handle and for a DC of another kind, so callers need a single test.
PrintJob* job_of(HDC hdc) {
  Dc* dc = find_dc(hdc);
  return dc && dc->kind == DcKind::Printer ? dc->job.get() : nullptr;
}

// Cairo calls this repeatedly with successive pieces of the PDF; the closure is the string that
// gathers them.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The pages as PDF into a file (`path`) or, with an empty path, into `out`.
bool render_pdf(const PrintJob& job, const std::string& path, std::string* out = nullptr) {
  // The page is the paper's exact size; the pixels are scaled onto it.
  int w = job.setup.paper_width, h = job.setup.paper_length;
  if (job.setup.orientation == 2) std::swap(w, h);
  // Paper sizes are tenths of a millimetre, 254 to the inch, and PDF units are 72 to the inch:
  // 2100 becomes 595.28 points.
  double w_pt = w / 254.0 * 72, h_pt = h / 254.0 * 72;
  // Each axis has its own factor because the pixel counts were rounded separately.
  double sx = w_pt / job.width_px, sy = h_pt / job.height_px;
  cairo_surface_t* pdf = out ? cairo_pdf_surface_create_for_stream(append_bytes, out, w_pt, h_pt)
                             : cairo_pdf_surface_create(path.c_str(), w_pt, h_pt);
  if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pdf);
    return false;
  }
  cairo_t* cr = cairo_create(pdf);
  for (const auto& page : job.pages) {
    // Save and restore keep the scale from multiplying up from page to page.
    cairo_save(cr);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, page.recording->surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the PDF, so only the status after it tells whether the output
  // succeeded.
  cairo_surface_finish(pdf);
  bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok;
}

bool has_drawing(const PrintJob& job) {
  for (const auto& page : job.pages) {
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(page.recording->surface, &x, &y, &w, &h);
    if (w > 0 && h > 0) return true;
  }
  return false;
}

}  // namespace

HDC create_printer_dc(const PrinterSetup& setup) {
  if (setup.dpi <= 0 || setup.paper_width <= 0 || setup.paper_length <= 0) return 0;
  Lock lock(table().mutex);
  Object o{ObjectKind::Dc};
  o.dc = std::make_unique<Dc>();
  Dc& dc = *o.dc;
  dc.kind = DcKind::Printer;
  dc.dpi = setup.dpi;
  dc.job = std::make_unique<PrintJob>();
  dc.job->setup = setup;
  int w = setup.paper_width, h = setup.paper_length;
  if (setup.orientation == 2) std::swap(w, h);
  // At 300 dpi, A4 portrait gives 2480 by 3508 pixels, rounded from 2480.3 and 3507.9.
  dc.job->width_px = static_cast<int>(std::lround(w / 254.0 * setup.dpi));
  dc.job->height_px = static_cast<int>(std::lround(h / 254.0 * setup.dpi));
  dc.state.pen = get_stock_object(BLACK_PEN);
  dc.state.brush = get_stock_object(WHITE_BRUSH);
  dc.state.font = get_stock_object(SYSTEM_FONT);
  return add(std::move(o));
}

int start_doc(HDC hdc, const char* doc_name) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  if (!job || job->in_doc) return SP_ERROR;
  job->in_doc = true;
  job->doc_name = doc_name ? doc_name : "";
  // The previous document is dropped only here, once the new one is accepted.
  job->pages.clear();
  job->raw.clear();
  return 1;
}

int start_page(HDC hdc) {
  Lock lock(table().mutex);
  trace_call("start_page");
  PrintJob* job = job_of(hdc);
  if (!job || !job->in_doc || job->in_page) return SP_ERROR;
  // The extents bound the recording to the page's pixel size.
  cairo_rectangle_t extents{0, 0, static_cast<double>(job->width_px), static_cast<double>(job->height_px)};
  job->pages.push_back({std::make_shared<Surface>(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents))});
  job->in_page = true;
  return 1;
}

int end_page(HDC hdc) {
  Lock lock(table().mutex);
  trace_call("end_page");
  PrintJob* job = job_of(hdc);
  if (!job || !job->in_page) return SP_ERROR;
  job->in_page = false;
  return 1;
}

int end_doc(HDC hdc) {
  // A unique_lock, because the lock has to be given up before delivery.
  std::unique_lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  if (!job || !job->in_doc) return SP_ERROR;
  // The flags are cleared before any output, so a failure below still leaves the DC ready for
  // another start_doc. A page left open is closed as well.
  job->in_page = false;
  job->in_doc = false;
  // The file is written for either kind of printer, before the checks on what can be delivered.
  if (!job->setup.pdf_path.empty() && !render_pdf(*job, job->setup.pdf_path)) return SP_ERROR;
  if (!job->setup.deliver) return 1;
  FinishedDocument doc;
  doc.name = job->doc_name;
  doc.raw = job->setup.control_codes;
  doc.media = job->setup.media;
  if (doc.raw) {
    if (has_drawing(*job)) return SP_ERROR;
    // Nothing was sent: there is no job for the printer.
    if (job->raw.empty()) return 1;
    doc.bytes = job->raw;
  } else if (!job->raw.empty()) {
    return SP_ERROR;
  } else if (job->pages.empty() && !job->setup.deliver_empty) {
    return 1;  // no page: no job either
  } else if (!render_pdf(*job, std::string(), &doc.bytes)) {
    return SP_ERROR;
  }
  // The callback is copied and the document holds its own strings, because the DC may be deleted
  // by another thread once the lock is gone. Nothing after the unlock may touch the job.
  auto deliver = job->setup.deliver;
  // The printer may take its time; other threads keep drawing meanwhile.
  lock.unlock();
  return deliver(doc) ? 1 : SP_ERROR;
}

int abort_doc(HDC hdc) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  if (!job || !job->in_doc) return SP_ERROR;
  job->in_doc = job->in_page = false;
  job->pages.clear();
  job->raw.clear();
  return 1;
}

int escape(HDC hdc, int code, int in_size, const void* in, void* out) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  if (!job) return 0;
  if (code == QUERYESCSUPPORT) {
    if (!in || in_size < 2) return 0;
    int asked = 0;
    // Takes two to four bytes, whatever the caller passed, and copies them so that the input needs
    // no alignment; only the low 16 bits count.
    std::memcpy(&asked, in, std::min<size_t>(static_cast<size_t>(in_size), sizeof asked));
    asked &= 0xFFFF;
    return asked == QUERYESCSUPPORT || asked == PASSTHROUGH ? 1 : 0;
  }
  if (code != PASSTHROUGH) return 0;
  if (!in || in_size < 2 || !job->in_doc) return SP_ERROR;
  const auto* bytes = static_cast<const unsigned char*>(in);
  // The count is stored low byte first: bytes 05 01 mean 261, and the input must then hold at
  // least 263 bytes.
  size_t count = static_cast<size_t>(bytes[0] | bytes[1] << 8);
  if (count + 2 > static_cast<size_t>(in_size)) return SP_ERROR;
  std::string data(reinterpret_cast<const char*>(bytes + 2), count);
  // Without a sink the answer is the count plus one, so that even an empty block reports success.
  int result = job->setup.raw_sink ? job->setup.raw_sink(data) : static_cast<int>(count) + 1;
  // Bytes the sink refuses are not kept, so they do not reach the delivered document.
  if (result > 0) job->raw += data;
  return result;
}

int printer_page_count(HDC hdc) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  return job ? static_cast<int>(job->pages.size()) : 0;
}

bool write_printer_page_png(HDC hdc, int index, const std::string& path, double scale) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  if (!job || index < 0 || index >= static_cast<int>(job->pages.size()) || scale <= 0) return false;
  // At least one pixel, however small the scale.
  int w = std::max(1, static_cast<int>(std::lround(job->width_px * scale)));
  int h = std::max(1, static_cast<int>(std::lround(job->height_px * scale)));
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(img);
  // The recording has a transparent background, so the white must be painted first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, job->pages[static_cast<size_t>(index)].recording->surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(img);
  return ok;
}

bool write_printer_pdf(HDC hdc, const std::string& path) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  return job && render_pdf(*job, path);
}

std::string printer_raw_bytes(HDC hdc) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  return job ? job->raw : std::string();
}

std::string printer_raw_tail(HDC hdc, size_t n) {
  Lock lock(table().mutex);
  PrintJob* job = job_of(hdc);
  if (!job) return std::string();
  // The minimum keeps the start from going below zero: with 10 bytes kept, n = 4 starts at 6 and n
  // = 50 at 0.
  return job->raw.substr(job->raw.size() - std::min(n, job->raw.size()));
}

}  // namespace platform::gdi
