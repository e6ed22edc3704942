// The user's profile WIN.INI, where printers are declared as the platform
// declares them:
//   [windows]      device=<name>,<driver>,<port>      the default printer
//   [devices]      <name>=<driver>,<port>             one line per printer
//   [PrinterPorts] <name>=<driver>,<port>,15,45
// Its file is the setting "WinIniPath" (a native absolute path, or a path
// in the system's form), by default WIN.INI in fs::windows_directory().
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::profile {

std::optional<std::filesystem::path> win_ini_path();

struct PrinterDeclaration {
  std::string name;    // device name, Shift-JIS
  std::string driver;  // driver name
  std::string port;    // "LPT1:", "FILE:", ...
};

// The default printer as the device line holds it ("name,driver,port"),
// "" when none is declared.
std::string default_printer_device();
// Makes a declared printer the default one; false when it is not declared
// or WIN.INI cannot be written.
bool set_default_printer(const std::string& name);

// The printers of [devices] in file order (a line without a port gives an
// empty port).
std::vector<PrinterDeclaration> declared_printers();
// Adds or replaces a printer in [devices] and [PrinterPorts].
bool declare_printer(const PrinterDeclaration& printer);
// Removes a printer from both sections, and the device line when it was
// the default.
bool remove_printer(const std::string& name);

// Splits "a,b,c" at commas (whole characters), dropping blanks around
// each part; empty parts are kept.
std::vector<std::string> split_device_line(const std::string& line);

}  // namespace platform::profile
