// The dialog templates of the form (101) and the command bar (103).
#pragma once
#include "platform/win/dialog.h"

namespace app4070 {

inline constexpr int kFormTemplate = 101;
inline constexpr int kCommandBarTemplate = 103;
inline constexpr int kLabelId = 2001;
inline constexpr int kFieldId = 3001;
inline constexpr int kPromptId = 5001;
inline constexpr int kCommandFieldId = 6001;

const platform::win::DialogTemplate& form_template();
const platform::win::DialogTemplate& command_bar_template();

}  // namespace app4070
