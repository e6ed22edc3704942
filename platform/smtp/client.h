// An SMTP submission client on a Connection: EHLO, STARTTLS, AUTH PLAIN or
// LOGIN, the envelope and the message, each reply checked. The message
// text is sent dot-stuffed with CR LF line ends.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/smtp/connection.h"

namespace platform::smtp {

enum class TlsMode { None, Implicit, StartTls };

struct ClientOptions {
  std::string host;
  int port = 587;
  TlsMode tls = TlsMode::StartTls;
  std::string ca_file;        // extra trusted authorities (empty: the system's)
  std::string user, password; // AUTH when the user is not empty
  std::string helo_name;      // the name sent with EHLO (empty: the host's own name)
  int timeout_ms = 60000;
};

// Body bytes as they go between DATA and the final dot: every line end
// made CR LF, a "." at a line start doubled, and a CR LF at the end.
std::string data_lines(std::string_view body);

// True when an address can go into the envelope: no CR, LF or NUL, no
// angle brackets, not empty.
bool envelope_address_ok(std::string_view address);

class Client {
 public:
  // Connects, greets, secures and logs in; false with `error` (the
  // server's reply or the connection's failure).
  bool open(const ClientOptions& options, std::string& error);
  // One message to the recipients; `message` holds headers and body.
  bool send(const std::string& from, const std::vector<std::string>& to, std::string_view message, std::string& error);
  // QUIT and close.
  void quit();
  // Called while the client waits for the server (the caller's message loop).
  void set_waiting(std::function<void()> waiting) { m_conn.set_waiting(std::move(waiting)); }

 private:
  // One command line (named by its first word in an error) and its reply.
  bool command(const std::string& line, int expect_class, std::string& error, Reply* reply = nullptr);
  // Bytes sent as the step `name` and its reply, checked.
  bool step(const std::string& name, std::string_view bytes, int expect_class, std::string& error,
            Reply* reply = nullptr);
  bool ehlo(std::string& error);
  bool authenticate(const ClientOptions& o, std::string& error);
  Connection m_conn;
  std::string m_helo;
  Reply m_ehlo;
};

}  // namespace platform::smtp
