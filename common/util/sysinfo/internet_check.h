// Whether the internet can be reached.
#pragma once
#include <string>

#include "platform/win/types.h"
#include "shared/export.h"

// TRUE when a network interface is up with a default route, or when the
// host that `text` names (a host name or a URL) resolves. The owner is not
// used.
YORB_EXPORT BOOL InternetCheck(HWND owner, const char* text);

namespace yorb::sysinfo {

// The host part of a URL ("scheme://user@host:port/path"), or the text
// itself when it is a plain host name; empty when there is none.
std::string host_of(const std::string& text);

}  // namespace yorb::sysinfo
