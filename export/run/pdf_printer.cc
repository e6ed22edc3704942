// Printing a PDF on the printing core's default printer.
#include "export/run/pdf_printer.h"

#include <filesystem>
#include <system_error>

#include "platform/gdi/printer.h"
#include "platform/print/ports.h"
#include "platform/print/printers.h"
#include "platform/profile/win_ini.h"

namespace yorb::tabulo {

namespace {

std::optional<platform::print::PrinterInfo> default_printer() {
  auto device = platform::profile::split_device_line(platform::profile::default_printer_device());
  if (device.empty() || device[0].empty()) return std::nullopt;
  return platform::print::open_printer(device[0]);
}

}  // namespace

std::optional<std::string> control_code_default_printer() {
  auto printer = default_printer();
  if (printer && platform::print::control_code_driver(printer->driver)) return printer->name;
  return std::nullopt;
}

bool print_pdf(const std::string& pdf_native_path, const std::string& title) {
  auto printer = default_printer();
  if (!printer || platform::print::control_code_driver(printer->driver)) return false;
  auto port = platform::print::parse_port(printer->port);
  if (!port) return false;
  // The PDF goes from its file in pieces: a large result's PDF is never
  // held in memory.
  std::error_code ec;
  const auto size = std::filesystem::file_size(pdf_native_path, ec);
  if (ec || size == 0) return false;
  platform::gdi::FinishedDocument doc{title, false, {}, {}, pdf_native_path};
  return platform::print::deliver(*port, doc);
}

}  // namespace yorb::tabulo
