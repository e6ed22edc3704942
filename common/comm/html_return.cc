// GetHtmlReturn1 and GetHtmlReturn2: the two argument forms of one request.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/comm/html_request.h"
#include "common/comm/http.h"

namespace {

using yorb::comm::HeaderLines;
using yorb::comm::HtmlRequest;

HtmlRequest base_request(HWND owner, const char* caption, const char* server, char* reply, DWORD reply_size,
                         const char* user, const char* password, BYTE method, WORD port) {
  HtmlRequest r;
  r.owner = owner;
  r.caption = caption ? caption : "";
  r.server = server ? server : "";
  r.reply = reply;
  r.reply_size = reply_size;
  r.user = user ? user : "";
  r.password = password ? password : "";
  r.method = method;
  r.port = port;
  // The port alone decides on TLS: 443 gives a secure call, 80 or 8080 a plain one.
  r.secure = port == 443;
  return r;
}

// "a: 1\r\nb: 2\r\n" as lines; empty lines (the text's end) left out.
std::vector<std::string> split_lines(const char* text) {
  std::vector<std::string> lines;
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    // Only the pair CR LF separates lines. A lone LF stays inside its line, which
    // valid_header_line then refuses.
    size_t end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  return lines;
}

void cut_at_question_mark(char* path) {
  if (char* q = path ? std::strchr(path, '?') : nullptr) *q = 0;
}

}  // namespace

YORB_EXPORT BYTE GetHtmlReturn1(HWND owner, const char* caption, const char* server, char* path, const char* headers,
                                char* reply, DWORD reply_size, const char* user, const char* password, BYTE method,
                                WORD port) {
  try {
    HtmlRequest r = base_request(owner, caption, server, reply, reply_size, user, password, method, port);
    r.path = path ? path : "";
    // The request took its copy of the path first, query included; from here only the caller's
    // buffer is shortened.
    cut_at_question_mark(path);
    // The lines serve twice: for the first request and for each redirected one.
    HeaderLines lines{split_lines(headers), "AddRequest エラー", true};
    return yorb::comm::send_html_request(r, lines, lines);
  } catch (...) {
    // No exception may leave an exported function; the caller sees the result of a failed send.
    return 1;
  }
}

YORB_EXPORT BYTE GetHtmlReturn2(HWND owner, const char* caption, const char* server, char* path,
                                std::deque<std::string>* headers, char* reply, DWORD reply_size, const char* user,
                                const char* password, BYTE method, WORD port) {
  try {
    HtmlRequest r = base_request(owner, caption, server, reply, reply_size, user, password, method, port);
    const std::string whole = path ? path : "";
    if (method == 1) {
      size_t q = whole.find('?');
      r.path = whole.substr(0, q);
      // For "/a?x=1" q is 2, the path "/a" and the body "x=1". Without a '?' the body is empty but
      // still set.
      r.body = q == std::string::npos ? std::string() : whole.substr(q + 1);
      cut_at_question_mark(path);
    } else {
      r.path = whole;
    }
    HeaderLines lines{{}, "AddRequestHeaders() エラー(%s)", false};
    if (headers) {
      lines.lines.assign(headers->begin(), headers->end());
      // Emptied once copied, so the list is used up even when the request is then refused.
      headers->clear();
    }
    // Given a reply buffer and a server, method 0 makes send_html_request stop at its OpenRequest
    // box and return 0; a POST path was already cut above.
    if (port != 80 && port != 443) {
      // No request kind is defined for other ports.
      r.method = 0;
    }
    // Redirected requests carry none of the caller's lines here, unlike in GetHtmlReturn1.
    return yorb::comm::send_html_request(r, lines, HeaderLines{{}, lines.failure_format, false});
  } catch (...) {
    return 1;
  }
}
