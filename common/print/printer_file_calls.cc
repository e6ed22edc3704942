// The file family of control-code printing.
#include "common/print/printer_file_calls.h"

#include <cstring>
#include <string>

#include "common/print/char_mode.h"
#include "common/print/printer_devices.h"
#include "common/print/printer_text.h"
#include "common/util/file/file_messages.h"
#include "platform/codepage/sjis.h"

namespace {

// Sends printer output through one handle that stands either for an ordinary file or for a device
// job. The exported calls run a static worker inside yorb::file::guarded, and the workers that
// produce bytes all go through put, which skips empty writes and ignores the result of the others.
// PrinterOpen must come first, and PrinterClose last, since it finds out which kind the handle is.
void put(HFILE file, const void* bytes, size_t n) {
  if (n) yorb::file::write_here(file, bytes, n);
}

}  // namespace

// A device name is a printer, never a file of that name in the current
// folder.
static HFILE printer_open(const char* path) {
  // Checked first because is_device_name takes a string_view, which cannot be built from a null
  // pointer.
  if (!path) return HFILE_ERROR;
  if (yorb::print::is_device_name(path)) return yorb::print::open_device(path);
  return yorb::file::create_file(path);
}

YORB_EXPORT HFILE PrinterOpen(const char* path) {
  return yorb::file::guarded<HFILE>(HFILE_ERROR, [&] { return printer_open(path); });
}

static void printer_control(HFILE file, const BYTE* control, PrintContext* context) {
  if (!control) return;
  // The first byte is the count, not data: {2, 0x1B, 0x40} sends 1B, then 40. A count of 0 sends
  // nothing but is still tracked below.
  for (int i = 1; i <= control[0]; ++i) put(file, control + i, 1);
  if (context) yorb::print::track_char_mode(*context, control);
}

YORB_EXPORT void PrinterControl(HFILE file, const BYTE* control, PrintContext* context) {
  yorb::file::guarded(0, [&] {
    printer_control(file, control, context);
    return 0;
  });
}

static void printer_put_s(HFILE file, const char* text, PrintContext* context) {
  if (!text || !context) return;
  size_t len = std::strlen(text);
  // Every value but 1 takes the single unconverted write, not just 0.
  if (context->KanjiSw != 1) {
    put(file, text, len);
    return;
  }
  for (size_t i = 0; i < len;) {
    // Stepping by whole characters keeps a trail byte from being widened as if it were a
    // character.
    size_t n = platform::codepage::char_length(std::string_view(text, len), i);
    if (n == 2) {
      put(file, text + i, 2);
    } else {
      // "A" goes out as 1C 0F 82 60 1C 12 in one write. A byte without a full-width form leaves
      // just the two switching codes.
      std::string framed = "\x1C\x0F" + yorb::print::full_width(static_cast<unsigned char>(text[i])) + "\x1C\x12";
      put(file, framed.data(), framed.size());
    }
    i += n;
  }
}

YORB_EXPORT void PrinterPutS(HFILE file, const char* text, PrintContext* context) {
  yorb::file::guarded(0, [&] {
    printer_put_s(file, text, context);
    return 0;
  });
}

static void printer_put_c(HFILE file, BYTE c) { put(file, &c, 1); }

YORB_EXPORT void PrinterPutC(HFILE file, BYTE c) {
  yorb::file::guarded(0, [&] {
    printer_put_c(file, c);
    return 0;
  });
}

static void printer_close(HFILE file) {
  // The device question comes first: on true the handle is already closed, and close_file must not
  // see it again.
  if (!yorb::print::close_device(file)) yorb::file::close_file(file);
}

YORB_EXPORT void PrinterClose(HFILE file) {
  yorb::file::guarded(0, [&] {
    printer_close(file);
    return 0;
  });
}

static void printer_flush(HFILE file) {}

YORB_EXPORT void PrinterFlush(HFILE file) {
  yorb::file::guarded(0, [&] {
    printer_flush(file);
    return 0;
  });
}
