// The small compose dialog the mail service shows when a message sent with
// MAPI_DIALOG names a recipient it cannot use: the address can be put
// right (or the send cancelled) instead of the send failing.
#pragma once
#include <optional>
#include <string>

#include "platform/win/types.h"

namespace platform::mapi {

// The edit field of the address.
inline constexpr int kAddressField = 101;

// Shows the address for correction; the corrected text, or nullopt when
// the user cancels.
std::optional<std::string> ask_address(HWND owner, const std::string& subject, const std::string& address);

}  // namespace platform::mapi
