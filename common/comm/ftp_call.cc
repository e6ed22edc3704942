// Opening and closing of every FTP call.
#include "common/comm/ftp_call.h"

#include "common/comm/ftp.h"
#include "common/util/runtime/message_pump.h"
#include "platform/net/url_parts.h"
#include "platform/win/focus.h"
#include "platform/win/system_metrics.h"

namespace pw = platform::win;
namespace net = platform::net;

namespace yorb::comm {

BYTE ftp_host_of(std::string_view server, std::string* host) {
  net::UrlParts parts;
  if (!net::split_url(server, &parts) && !net::split_url("ftp://" + std::string(server), &parts)) return kFtpNotUrl;
  // The caller's string is written only after both tests pass, so on 5 or 7 it keeps its old
  // value.
  if (parts.service != net::Service::ftp || parts.host.empty()) return kFtpNotFtpUrl;
  *host = parts.host;
  // A numeric IPv6 host comes in brackets, which are cut off before connecting: "[::1]" has 5
  // characters, so substr(1, 3) leaves "::1".
  if (host->size() > 2 && host->front() == '[') *host = host->substr(1, host->size() - 2);
  return kFtpDone;
}

FtpCall::FtpCall(HWND owner, bool wait_cursor) : m_owner(owner), m_cursor(wait_cursor) {
  if (!m_cursor) return;
  HCURSOR wait = pw::load_standard_cursor(pw::IDC_WAIT);
  if (m_owner) pw::set_capture(m_owner);
  m_previous = pw::set_cursor(wait);
}

FtpCall::~FtpCall() {
  // The session must go first, so that the wait cursor and the capture still stand while the
  // connection closes.
  m_session.reset();  // closes the connection
  if (!m_cursor) return;
  pw::set_cursor(m_previous);
  pw::release_capture();
}

BYTE FtpCall::open(std::string_view user_agent, unsigned long timeout_ms) {
  m_session = net::FtpSession::create(user_agent);
  if (!m_session) return kFtpNoSession;
  // The windows stay alive while the server takes its time.
  const HWND owner = m_owner;
  // The handler holds its own copy of the window handle, so it does not depend on this object.
  m_session->set_waiting([owner] { MessageQueue(owner); });
  // The order must follow the result codes, because the index is added to
  // kFtpConnectTimeoutRefused: receive refused at i = 1 gives 2 + 1 = 3.
  const net::FtpTimeout order[] = {net::FtpTimeout::connect, net::FtpTimeout::receive, net::FtpTimeout::send};
  for (int i = 0; i < 3; ++i) {
    if (!m_session->set_timeout(order[i], timeout_ms)) {
      m_session.reset();
      return static_cast<BYTE>(kFtpConnectTimeoutRefused + i);
    }
  }
  return kFtpDone;
}

// Call this only after open() has answered 0: m_session is used without a test. A null user or
// password is sent as empty text.
BYTE FtpCall::connect(std::string_view server, const char* user, const char* password, uint16_t port,
                      bool passive) {
  std::string host;
  if (BYTE code = ftp_host_of(server, &host)) return code;
  net::FtpResult r = m_session->connect(host, port, user ? user : "", password ? password : "", passive);
  return r == net::FtpResult::ok ? kFtpDone : kFtpConnectFailed;
}

}  // namespace yorb::comm
