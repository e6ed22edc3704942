// GetCookie and SetCookie on the user's own cookie store, which the web
// requests share.
#include <cstring>
#include <string>

#include "common/comm/http.h"
#include "common/util/runtime/last_error.h"
#include "platform/net/cookie_store.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace {

constexpr DWORD kErrorNoMoreItems = 259;

}  // namespace

YORB_EXPORT BOOL GetCookie(const char* url, const char* name, char* buffer, DWORD* size) {
  using namespace yorb::runtime;
  try {
    auto text = platform::net::cookies::get(url ? url : "");
    if (!text) {
      set_last_error(kErrorNoMoreItems);
      return 0;
    }
    const DWORD needed = static_cast<DWORD>(text->size() + 1);
    if (!size || !buffer || *size < needed) {
      // Never past the caller's stated size: say how much is needed.
      if (size) *size = needed;
      set_last_error(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, text->c_str(), needed);
    *size = needed;
    return 1;
  } catch (...) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

YORB_EXPORT BOOL SetCookie(const char* url, const char* name, const char* data) {
  try {
    std::string problem;
    if (platform::net::cookies::set(url ? url : "", name ? name : "", data ? data : "", &problem)) return 1;
    if (!problem.empty()) {
      // No safe store: said, never written somewhere others could reach.
      yorb::runtime::set_last_error(yorb::runtime::ERROR_ACCESS_DENIED);
      const std::string text = "クッキーを保存できません。\n" + problem;
      platform::win::message_box(0, text.c_str(), "SetCookie", platform::win::MB_OK);
    }
    return 0;
  } catch (...) {
    return 0;
  }
}

YORB_EXPORT BOOL GetCookieEx(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) { return 1; }
YORB_EXPORT BOOL SetCookieEx(DWORD, DWORD, DWORD, DWORD, DWORD) { return 1; }
