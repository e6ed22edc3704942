// One request of the web helpers: headers checked and added, the send
// tried again a bounded number of times, the status read, a redirect to
// the same host followed a bounded number of times, and the reply read in
// blocks of 65,599 bytes into the caller's buffer.
#include "common/comm/html_request.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/util/runtime/message_pump.h"
#include "common/util/text/sjis_scan.h"
#include "platform/net/http_request.h"
#include "platform/net/transfer_limits.h"
#include "platform/net/url_parts.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;
namespace net = platform::net;

namespace yorb::comm {

namespace {

constexpr size_t kBlock = 65599;
constexpr const char* kUserAgent = "HttpTest1 Browser";

void box(HWND owner, const std::string& caption, const std::string& text) {
  pw::message_box(owner, text.c_str(), caption.c_str(), pw::MB_OK);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string header_name(const std::string& line) { return lower(line.substr(0, line.find(':'))); }

// The reply page, block by block, into the caller's buffer.
class ReplyReader {
 public:
  explicit ReplyReader(const HtmlRequest& r) : m_request(r) {}

  bool take(const char* data, size_t n) {
    while (n > 0) {
      size_t part = std::min(n, kBlock - m_block.size());
      m_block.append(data, part);
      data += part;
      n -= part;
      if (m_block.size() == kBlock && !end_block()) return false;
    }
    return true;
  }
  // The last, shorter block.
  void finish() {
    if (!m_block.empty() && !m_done) end_block();
  }
  bool appended() const { return m_appended; }
  bool overflow() const { return m_overflow; }
  void restart() { m_block.clear(); }

 private:
  // False when reading ends here (page end found, or no room left).
  bool end_block() {
    std::string text = m_block.substr(0, m_block.find('\0'));
    m_block.clear();
    std::erase(text, '\t');
    char* reply = m_request.reply;
    size_t used = std::strlen(reply);
    if (m_request.reply_size == 0 || used + text.size() > m_request.reply_size - 1) {
      m_overflow = true;
      m_done = true;
      return false;
    }
    std::memcpy(reply + used, text.data(), text.size());
    reply[used + text.size()] = 0;
    m_appended = true;
    if (std::strstr(reply, "</html>") || std::strstr(reply, "</HTML>")) {
      m_done = true;
      return false;
    }
    return true;
  }

  const HtmlRequest& m_request;
  std::string m_block;
  bool m_appended = false;
  bool m_overflow = false;
  bool m_done = false;
};

// The path and query of a Location that names the same host, else nullopt.
std::optional<std::string> same_host_target(const std::string& location, const std::string& server) {
  net::UrlParts parts;
  if (!net::split_url(location, &parts)) return std::nullopt;
  if (parts.service != net::Service::http && parts.service != net::Service::https) return std::nullopt;
  if (lower(parts.host) != lower(server)) return std::nullopt;
  std::string target = parts.object.substr(0, parts.object.find('#'));
  return target.empty() ? "/" : target;
}

std::string late_text(long reply_ms) {
  return "サーバーから" + std::to_string(reply_ms / 1000) + "秒以内に応答がありません";
}

void wait_before_retry(HWND owner) {
  char text[16] = "Timer()";
  Timer(owner, "Yorb32.dll", text, kRetryWaitMs);
}

}  // namespace

bool valid_header_line(const std::string& line) {
  size_t colon = line.find(':');
  if (colon == 0 || colon == std::string::npos) return false;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c <= 0x20 || c >= 0x7F || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  }
  return line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

BYTE send_html_request(HtmlRequest request, HeaderLines headers, const HeaderLines& redirect_headers, int hops) {
  if (!request.reply) return 0;  // nowhere to put a page: nothing to ask for
  if (request.server.empty()) {
    box(request.owner, request.caption, "GetHttpConnection エラー");
    return 0;
  }
  if (request.method != 1 && request.method != 2) {
    box(request.owner, request.caption, "OpenRequest エラー");
    return 0;
  }
  net::HttpCall call;
  call.secure = request.secure;
  call.host = request.server;
  call.port = request.port;
  call.method = request.method == 1 ? "POST" : "GET";
  call.path = request.path.empty() || request.path[0] != '/' ? "/" + request.path : request.path;
  call.body = request.body;
  call.user = request.user;
  call.password = request.password;
  call.user_agent = kUserAgent;
  // The windows stay alive while the server takes its time.
  const HWND owner = request.owner;
  call.waiting = [owner] { MessageQueue(owner); };

  // Lines are added only when new (a second line of the same name is refused).
  auto add_line = [&call](const std::string& line) {
    if (!valid_header_line(line)) return false;
    for (const auto& have : call.headers)
      if (header_name(have) == header_name(line)) return false;
    call.headers.push_back(line);
    return true;
  };
  if (headers.all_or_nothing) {
    std::vector<std::string> saved = call.headers;
    bool ok = true;
    for (const auto& line : headers.lines) ok = ok && add_line(line);
    if (!ok) {
      call.headers = saved;
      box(request.owner, request.caption, headers.failure_format);
    }
  } else {
    for (const auto& line : headers.lines) {
      if (!add_line(line)) {
        std::vector<char> text(line.size() + headers.failure_format.size() + 8);
        std::snprintf(text.data(), text.size(), headers.failure_format.c_str(), (line + "\r\n").c_str());
        box(request.owner, request.caption, text.data());
      }
    }
  }

  ReplyReader reader(request);
  auto sink = [&reader](const char* data, size_t n) { return reader.take(data, n); };
  net::HttpReply reply;
  for (int attempt = 0;; ++attempt) {
    reader.restart();
    reply = net::perform(call, sink);
    // A connection broken before the first block was taken is tried again
    // after a pause, a few times; then the send counts as failed.
    bool retry = reply.outcome == net::HttpOutcome::broken && !reader.appended();
    if (!retry) break;
    if (attempt == kMaxRetries) {
      box(request.owner, request.caption, "SendRequest エラー");
      return 1;
    }
    wait_before_retry(request.owner);
  }
  if (reply.outcome == net::HttpOutcome::late && !reply.headers_in) {
    box(request.owner, request.caption, "QueryInfoStatusCode エラー\n" + late_text(net::transfer_limits().reply_ms));
    return 1;
  }
  if (reply.outcome == net::HttpOutcome::late) {
    // What arrived in whole blocks stays; the page is not complete.
    box(request.owner, request.caption, "InternetReadFile エラー\nページが遅すぎて読み終わりません");
    return 0;
  }
  if (reply.outcome == net::HttpOutcome::cannot_connect) {
    box(request.owner, request.caption, "SendRequest エラー");
    return 1;
  }
  if (reply.status == 0) {
    box(request.owner, request.caption, "QueryInfoStatusCode エラー");
    return 1;
  }
  if (reply.status != 200) {
    if (!reply.location) return 0;
    auto target = same_host_target(*reply.location, request.server);
    if (!target || hops >= kMaxRedirects) return 0;
    HtmlRequest next = request;
    next.method = 2;
    next.path = *target;
    next.body.reset();
    send_html_request(next, redirect_headers, redirect_headers, hops + 1);
    return 0;
  }
  if (reply.outcome == net::HttpOutcome::broken) {
    // Cut before its declared length or its last chunk: what arrived in
    // whole blocks stays, and the caller learns the page is not complete.
    box(request.owner, request.caption, "InternetReadFile エラー\nページが途中で切れました");
    return 0;
  }
  if (reply.outcome == net::HttpOutcome::done) reader.finish();
  if (reader.overflow()) {
    box(request.owner, "1", request.reply);
    box(request.owner, "GetHtmlReturn()", "HtmlReturn Length is Over");
  }
  return 0;
}

}  // namespace yorb::comm
