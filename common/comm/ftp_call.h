// What the FTP exports share: the wait cursor and mouse capture for the
// call, the session with its time-outs, the server name split as an
// address and the connection; all given back when the call object goes.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/ftp_session.h"
#include "platform/win/types.h"

namespace yorb::comm {

// The host part of a server name: the name as an address, else with
// "ftp://" put in front. kFtpNotUrl or kFtpNotFtpUrl when neither gives an
// FTP address with a host; 0 otherwise.
BYTE ftp_host_of(std::string_view server, std::string* host);

class FtpCall {
 public:
  // `wait_cursor`: show the wait cursor and capture the mouse for the owner.
  FtpCall(HWND owner, bool wait_cursor);
  ~FtpCall();
  FtpCall(const FtpCall&) = delete;
  FtpCall& operator=(const FtpCall&) = delete;

  // The session and its three time-outs: 0, or the code 1 to 4.
  BYTE open(std::string_view user_agent, unsigned long timeout_ms);
  // Splits the server name and connects: 0, or 5, 6 or 7.
  BYTE connect(std::string_view server, const char* user, const char* password, uint16_t port, bool passive);

  platform::net::FtpSession& ftp() { return *m_session; }

 private:
  HWND m_owner;
  bool m_cursor;
  HCURSOR m_previous = 0;
  std::unique_ptr<platform::net::FtpSession> m_session;
};

}  // namespace yorb::comm
