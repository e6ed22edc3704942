// The request road shared by GetHtmlReturn1 and GetHtmlReturn2.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace yorb::comm {

struct HtmlRequest {
  HWND owner = 0;
  std::string caption;
  std::string server;
  bool secure = false;
  WORD port = 80;
  BYTE method = 2;  // 1 POST, 2 GET
  std::string path;
  std::optional<std::string> body;
  std::string user, password;
  char* reply = nullptr;
  DWORD reply_size = 0;
};

// Header lines as the caller gave them; each is checked when added.
struct HeaderLines {
  std::vector<std::string> lines;
  // Box shown for a line that cannot be added: "%s" takes the line.
  std::string failure_format;
  // One box for the whole text (GetHtmlReturn1) or one per line.
  bool all_or_nothing = false;
};

// How many redirects in a row are followed before the call gives up.
inline constexpr int kMaxRedirects = 5;
// How many times a send or a first read broken on the way is tried again.
inline constexpr int kMaxRetries = 2;
// The wait before each new try.
inline constexpr WORD kRetryWaitMs = 60000;

// Sends the request, reads the reply, follows redirects to the same host
// (as GETs with `redirect_headers`). The result byte of the exports.
BYTE send_html_request(HtmlRequest request, HeaderLines headers, const HeaderLines& redirect_headers,
                       int hops = 0);

// A header line that may be added: "Name: value", the name a token, no
// CR, LF or NUL anywhere.
bool valid_header_line(const std::string& line);

}  // namespace yorb::comm
