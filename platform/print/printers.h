// The printers of this machine: those declared in the user's profile
// (platform/profile/win_ini.h), each with its driver and port, and a
// default device mode from its driver.
//
// Ports: "CUPS:<queue>" is a queue of the CUPS scheduler (the setting
// "CupsServer", else libcups' own default); any other port is a folder,
// in the system's form ("C:\PRINTOUT\") or a native absolute path, that
// receives each document as a file (see ports.h).
#pragma once
#include <optional>
#include <string>

#include "platform/print/dev_mode.h"
#include "platform/profile/win_ini.h"

namespace platform::print {

// What the platform tells of an open printer (its level-2 information).
struct PrinterInfo {
  std::string name;
  std::string driver;
  std::string port;
  PrinterDevMode dev_mode;  // the driver's defaults
};

// The declared printer of that name (case ignored); nullopt when none,
// which is where opening a printer fails.
std::optional<PrinterInfo> open_printer(const std::string& name);

// The printer's kind by its driver: "YPDF" is this layer's page-printer
// driver, whose documents are drawn pages (PDF); every other driver
// drives a control-code printer, whose documents are the bytes sent to
// it (raw).
bool control_code_driver(const std::string& driver);

// Whether some declared printer uses this driver (the drivers this layer
// serves are those its printers name).
bool driver_declared(const std::string& driver);

}  // namespace platform::print
