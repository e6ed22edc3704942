// The transfer library's process-wide start, done once before the first
// handle is made.
#pragma once

namespace platform::net {

void ensure_curl_global();

}  // namespace platform::net
