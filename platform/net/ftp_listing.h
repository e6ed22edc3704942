// Reading the lines of an FTP folder listing (LIST) in the two forms
// servers send: the Unix "ls -l" form and the MS-DOS form.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

struct FtpEntry {
  std::string name;  // as the server listed it
  bool folder = false;
  bool link = false;
};

// One line, without its line end; nullopt for lines that name no entry
// ("total 12", blank lines, lines of an unknown form).
std::optional<FtpEntry> parse_listing_line(std::string_view line);

// Every entry of a listing (lines ended by LF or CR LF). A link's name
// keeps only the part before " -> ".
std::vector<FtpEntry> parse_listing(std::string_view listing);

}  // namespace platform::net
