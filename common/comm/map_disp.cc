// MapDisp: a telephone number looked up on the phone-directory site, and
// the map page the site links to opened in the browser.
#include <cstring>
#include <string>
#include <vector>

#include "common/comm/http.h"
#include "common/util/text/code_convert.h"
#include "platform/settings/settings.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;

namespace {

constexpr DWORD kReplySize = 204800;
constexpr const char* kCaption = "MapAccess";
constexpr const char* kMissingParameters = "パラメーターが不足しています。";

void box(HWND owner, const char* caption, const char* text) { pw::message_box(owner, text, caption, pw::MB_OK); }

// The site's own pages: its error page and its start page.
void check_reply(HWND owner, const char* reply) {
  std::vector<char> euc(2 * std::strlen(kMissingParameters) + 1);
  std::strcpy(euc.data(), kMissingParameters);
  cnvSJIS2EUC(euc.data());
  if (std::strstr(reply, euc.data())) box(owner, kCaption, kMissingParameters);
  if (std::strstr(reply, "denwa2.gif")) box(owner, kCaption, "恐らく、トップ画面");
}

}  // namespace

YORB_EXPORT void MapDisp(HWND owner, const char* phone, const char* address) {
  try {
    std::vector<char> reply(kReplySize, 0);
    if (phone && *phone) {
      // Only the digits go into the address: the number is the caller's
      // text, and other bytes would change what the address asks for.
      std::string digits;
      for (size_t i = 0; phone[i] && i < 255; ++i)
        if (phone[i] >= '0' && phone[i] <= '9') digits += phone[i];
      std::string path = "/wtel/tel?svp=&indata=" + digits;
      const std::string host = platform::settings::get_or_empty("PhoneDirectoryHost");
      if (GetHtmlReturn1(owner, kCaption, host.c_str(), path.data(), nullptr, reply.data(), kReplySize, "", "", 1,
                         80) == 1)
        return;
      check_reply(owner, reply.data());
      const char* link = std::strstr(reply.data(), "/wtel/locate?");
      if (!link) {
        box(owner, "HtmlReturn", "no-good");
        return;
      }
      const char* end = std::strchr(link, '"');
      std::string url = "http://" + host + std::string(link, end ? end - link : std::strlen(link));
      Browser(owner, kCaption, url.c_str(), "");
      return;
    }
    box(owner, kCaption, "Search Adr");
    const std::string host = platform::settings::get_or_empty("MapSiteHost");
    char path[] = "/index.aspx";
    if (GetHtmlReturn1(owner, kCaption, host.c_str(), path, nullptr, reply.data(), kReplySize, "", "", 1, 80) == 1) {
      box(owner, "HtmlReturn", "no-good");
      return;
    }
    check_reply(owner, reply.data());
  } catch (...) {
  }
}

YORB_EXPORT void MapSearch(DWORD, DWORD, DWORD, DWORD) {}
