// The common library's fixed code lists (SysSelSet): per kind the picker's
// title and rows and the converter's texts. Kinds 14 (windows) and 15
// (vehicle makers named by the caller) are built at the call.
#pragma once
#include <optional>
#include <string>

#include "common/dialogs/code_list_dialog.h"

namespace yorb::dialogs {

// The picker of a fixed kind: false when the kind names no fixed list.
// Kind 4 with an unknown variant names its list but has no rows and keeps
// the template's size (fill->layout false).
bool sys_code_list(int group, int detail, CodeListFill* fill);
// The mode-2 text of `code`; nothing for a kind without a converter.
std::optional<std::string> sys_code_text(int group, int code);
// The vehicle maker's 8-byte text, or nothing for an unknown code.
std::optional<std::string> vehicle_maker_text(int code);

}  // namespace yorb::dialogs
