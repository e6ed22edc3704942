// The caption of a program's main window: title, association name, product
// title with version, today's date and the processing date in the Japanese
// era, and on listed computers the hosts of connections 1 and 2.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/work_area.h"

namespace setup {

// The converted era date of `rec` as "yy.mm.dd" (era year, month, day).
std::string era_date_text(const DateRecord& rec);

// Whether `computer` is one of the names in `list` (separated by commas,
// blanks around a name ignored), compared without regard to case.
bool listed_computer(std::string_view computer, std::string_view list);

struct CaptionParts {
  std::string title;
  std::string association;  // without blanks
  std::string today;
  std::string processing;
  bool with_hosts = false;
  std::string host1;
  std::string host2;
};

// The caption in `out` (room `size`, at least 1): cut on a character
// boundary when the texts would make it longer than size - 1 bytes.
void format_caption(char* out, std::size_t size, const CaptionParts& parts);

// WindowText: loads the base information (false, nothing changed, when it
// cannot), sets TodayTm and DateRec, formats CaptionBuf and sets it on
// `wnd`.
bool window_text(PCC& pcc, HWND wnd);

}  // namespace setup
