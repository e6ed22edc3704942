// Pass-through records and where they go: a 16-bit little-endian count and
// the bytes, handed to a printer DC's pass-through escape (19) or, in
// output mode 2, appended to the print context's spool file in one write.
// Also the fatal end of the mode-aware calls, owned by the calling
// thread's main window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/util/file/file_handle.h"
#include "platform/win/types.h"
#include "shared/print_context.h"

namespace yorb::print {

// A record of at most 0xFFFF bytes (longer input is cut; the system's
// writers stay far below).
std::string make_record(std::string_view bytes);
// The same appended to `out`.
void append_record(std::string& out, std::string_view bytes);

// A page end in a spool file: the count word 0xFFFF (no record is that
// long), then the record of the eject that ended the page, whose bytes may
// be none. It says where the program ended the page, which the bytes alone
// cannot: an empty page, a page that ejected itself and a control string
// that ends in a form feed all look alike.
inline constexpr unsigned kSpoolPageEnd = 0xFFFF;
std::string make_page_end(std::string_view eject);

// The escape's result for one record on `hdc`.
int pass_through(HDC hdc, std::string_view bytes);

// Sending one record by PrintMode.
struct SendResult {
  enum Kind { Sent, Nothing, EscapeFailed, ShortWrite } kind;
  int escape_result = 0;
};
SendResult send_by_mode(PrintContext& pc, std::string_view bytes);

// Appends whole records (already framed) to a spool file in one write; a
// short write is cut back to where the file ended before, so the file
// never ends inside a record. False on a short write.
bool append_records(HFILE file, std::string_view records);

// The fatal end of the mode-aware calls; does not return.
[[noreturn]] void fatal(const char* caption, const char* text);

// A control string's bytes (count byte first).
inline std::string_view control_bytes(const uint8_t* str) {
  return str ? std::string_view(reinterpret_cast<const char*>(str + 1), str[0]) : std::string_view();
}

}  // namespace yorb::print
