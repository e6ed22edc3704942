#include "platform/net/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace platform::net {

void ensure_curl_global() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace platform::net
