// Records, the escape and the spool-file append.
#include "common/print/pass_through.h"

#include <unistd.h>

#include "common/util/file/file_handle.h"
#include "common/util/message_box.h"
#include "platform/gdi/printer.h"
#include "platform/win/focus.h"
#include "platform/win/window.h"

namespace yorb::print {
namespace {

// The calling thread's main window: the top-level window of the active
// one, else the process's first top-level window.
HWND main_window() {
  if (HWND active = platform::win::get_active_window()) return platform::win::get_top_level(active);
  auto all = platform::win::top_level_windows();
  return all.empty() ? 0 : all.back();
}

}  // namespace

void append_record(std::string& out, std::string_view bytes) {
  size_t n = bytes.size() > 0xFFFF ? 0xFFFF : bytes.size();
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>(n >> 8);
  out.append(bytes.data(), n);
}

std::string make_record(std::string_view bytes) {
  std::string rec;
  append_record(rec, bytes);
  return rec;
}

std::string make_page_end(std::string_view eject) {
  std::string out(2, static_cast<char>(0xFF));
  append_record(out, eject);
  return out;
}

int pass_through(HDC hdc, std::string_view bytes) {
  std::string rec = make_record(bytes);
  return platform::gdi::escape(hdc, platform::gdi::PASSTHROUGH, static_cast<int>(rec.size()), rec.data(), nullptr);
}

SendResult send_by_mode(PrintContext& pc, std::string_view bytes) {
  if (pc.PrintMode == 1) {
    int r = pass_through(pc.cDC1.hDC, bytes);
    return {r > 0 ? SendResult::Sent : SendResult::EscapeFailed, r};
  }
  if (pc.PrintMode == 2) {
    // An empty string has nothing for the printer: no record at all.
    if (bytes.empty()) return {SendResult::Sent, 0};
    return {append_records(pc.OutputFile, make_record(bytes)) ? SendResult::Sent : SendResult::ShortWrite, 0};
  }
  return {SendResult::Nothing, 0};
}

bool append_records(HFILE file, std::string_view records) {
  off_t start = ::lseek(file, 0, SEEK_CUR);
  int64_t n = yorb::file::write_here(file, records.data(), records.size());
  if (n == static_cast<int64_t>(records.size())) return true;
  if (start >= 0 && n > 0) {
    // Nothing of a record that did not go in whole stays in the file.
    if (::ftruncate(file, start) == 0) ::lseek(file, start, SEEK_SET);
  }
  return false;
}

void fatal(const char* caption, const char* text) { AbnormalEndMessageBox(main_window(), caption, text); }

}  // namespace yorb::print
