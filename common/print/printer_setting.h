// The printer setting "device,driver,port": where each printer-DC call
// reads it from, how it is split, and the paper rule of device modes.
#pragma once
#include <optional>
#include <string>

#include "platform/print/dev_mode.h"

namespace yorb::print {

struct PrinterSetting {
  std::string device, driver, port;
};

// Split at commas (whole characters); empty parts do not count. nullopt
// for fewer than three parts; parts after the third are ignored.
std::optional<PrinterSetting> split_printer_setting(const std::string& text);

// The key "printer" of `section` in `ini_path` when both are given, else
// the key "device" of [Windows] in the user's profile (default ",,,"),
// split. A setting longer than its 79 characters is not split: `length`
// tells how long it is, to be refused, never used cut.
struct ReadSetting {
  std::optional<PrinterSetting> parts;
  size_t length = 0;
  bool too_long = false;
};
ReadSetting read_printer_setting(const char* ini_path, const char* section);
// The INI file of a folder name: "\<folder>\DATA\<folder>.INI".
std::string folder_ini_path(const char* folder);

// Paper size not 0: the mask holds orientation and paper size only, with
// the size given; size 0: all four fields, a user size (256) of the
// length and width (tenths of a millimetre, truncated).
void apply_paper_rule(platform::print::DevMode& mode, int orientation, uint32_t paper_size, float length, float width);

}  // namespace yorb::print
