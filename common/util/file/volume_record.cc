// Filling the control record of a multi-volume disk set.
#include "common/util/file/volume_record.h"

#include <cstring>

#include "platform/codepage/sjis.h"

namespace yorb::file {

void set_record_name(VolumeControlRecord& record, std::string_view win_path) {
  namespace cp = platform::codepage;
  size_t name_start = 0;
  // Steps by whole characters, because the second byte of a Shift-JIS character can be 0x5C and
  // would pass for a backslash.
  for (size_t i = 0; i < win_path.size(); i += cp::char_length(win_path, i)) {
    char c = win_path[i];
    if (c == '\\' || c == '/' || c == ':') name_start = i + 1;
  }
  std::string_view name = win_path.substr(name_start);
  size_t keep = 0;
  while (keep < name.size() && keep + cp::char_length(name, keep) <= sizeof record.FileName) {
    keep += cp::char_length(name, keep);
  }
  // Clearing first pads a short name with NULs; one of exactly 12 bytes fills the field without
  // any.
  std::memset(record.FileName, 0, sizeof record.FileName);
  std::memcpy(record.FileName, name.data(), keep);
}

}  // namespace yorb::file
