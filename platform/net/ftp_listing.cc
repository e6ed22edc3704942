// Listing lines: fields are separated by runs of blanks; the name is the
// rest of the line after the last fixed field, so names keep inner blanks.
#include "platform/net/ftp_listing.h"

#include <cctype>
#include <cstring>

namespace platform::net {

namespace {

// Skips `count` blank-separated fields and the blanks after them; npos
// when the line has fewer fields.
size_t after_fields(std::string_view line, int count) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  for (int f = 0; f < count; ++f) {
    if (i >= line.size()) return std::string_view::npos;
    while (i < line.size() && line[i] != ' ') ++i;
    while (i < line.size() && line[i] == ' ') ++i;
  }
  return i < line.size() ? i : std::string_view::npos;
}

std::string_view field(std::string_view line, int index) {
  size_t start = index == 0 ? after_fields(line, 0) : after_fields(line, index);
  if (start == std::string_view::npos) return {};
  size_t end = line.find(' ', start);
  return line.substr(start, end == std::string_view::npos ? line.size() - start : end - start);
}

std::optional<FtpEntry> unix_form(std::string_view line) {
  std::string_view mode = field(line, 0);
  if (mode.size() < 10 || !std::strchr("-dlcbps", mode[0])) return std::nullopt;
  // mode, links, owner, group, size, month, day, time or year, name. Some
  // servers leave out the group: then the sixth field is already the day.
  int fixed = 8;
  std::string_view sixth = field(line, 5);
  if (!sixth.empty() && std::isdigit(static_cast<unsigned char>(sixth[0]))) fixed = 7;
  size_t at = after_fields(line, fixed);
  if (at == std::string_view::npos) return std::nullopt;
  FtpEntry e;
  e.name = std::string(line.substr(at));
  e.folder = mode[0] == 'd';
  e.link = mode[0] == 'l';
  if (e.link) {
    if (size_t arrow = e.name.find(" -> "); arrow != std::string::npos) e.name.resize(arrow);
  }
  return e;
}

// "12-31-20  11:59PM       <DIR>          name" or "... 1234 name".
std::optional<FtpEntry> dos_form(std::string_view line) {
  std::string_view date = field(line, 0);
  if (date.size() < 8 || !std::isdigit(static_cast<unsigned char>(date[0])) || date[2] != '-') return std::nullopt;
  std::string_view kind = field(line, 2);
  size_t at = after_fields(line, 3);
  if (kind.empty() || at == std::string_view::npos) return std::nullopt;
  FtpEntry e;
  e.name = std::string(line.substr(at));
  e.folder = kind == "<DIR>";
  return e;
}

}  // namespace

std::optional<FtpEntry> parse_listing_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty()) return std::nullopt;
  if (auto e = unix_form(line)) return e;
  return dos_form(line);
}

std::vector<FtpEntry> parse_listing(std::string_view listing) {
  std::vector<FtpEntry> entries;
  while (!listing.empty()) {
    size_t nl = listing.find('\n');
    std::string_view line = listing.substr(0, nl);
    if (auto e = parse_listing_line(line)) entries.push_back(std::move(*e));
    if (nl == std::string_view::npos) break;
    listing.remove_prefix(nl + 1);
  }
  return entries;
}

}  // namespace platform::net
