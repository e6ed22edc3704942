// Helpers of the address tests: records expected from slots and texts, a
// log of the drawing calls with fixed-metric fonts, and printer DCs that
// keep what reaches them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/call_trace.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {

// The record of a control slot as the recorder keeps it.
template <size_t N>
std::string slot_hex(const ControlString<N>& slot) {
  return hex(std::string_view(reinterpret_cast<const char*>(slot.bytes), slot.count));
}

// Type-1 text: one record per character, Shift-JIS as it stands.
inline std::vector<std::string> char_records(std::string_view sjis) {
  std::vector<std::string> out;
  for (size_t i = 0; i < sjis.size();) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    size_t w = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < sjis.size() ? 2 : 1;
    out.push_back(hex(sjis.substr(i, w)));
    i += w;
  }
  return out;
}

// Drawing calls logged with fixed-metric fonts for the life of a test.
class DrawLog {
 public:
  DrawLog() {
    gdi::set_fixed_metrics(true);
    gdi::set_call_trace(&lines);
  }
  ~DrawLog() {
    gdi::set_call_trace(nullptr);
    gdi::set_fixed_metrics(false);
  }
  DrawLog(const DrawLog&) = delete;
  DrawLog& operator=(const DrawLog&) = delete;
  // The lines that start with `prefix`.
  std::vector<std::string> only(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> lines;
};

// A printer DC of `dpi` with a document open (and a page when asked).
inline HDC open_printer(bool page, int dpi = 300, int width = 1000, int length = 1480) {
  gdi::PrinterSetup setup;
  setup.device = "Address";
  setup.dpi = dpi;
  setup.paper_width = width;
  setup.paper_length = length;
  HDC dc = gdi::create_printer_dc(setup);
  gdi::start_doc(dc, "address");
  if (page) gdi::start_page(dc);
  return dc;
}

}  // namespace printtest
