// One SMTP connection: TCP on POSIX sockets, optionally TLS through
// OpenSSL (from the start, or after STARTTLS), replies read line by line
// with a time-out. The certificate chain and the host name are always
// checked, and the host name is sent for SNI.
//
// Owned by one thread; not copyable.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::smtp {

struct Reply {
  int code = 0;       // 0: no reply (time-out, closed, garbled)
  std::string text;   // every line as received, CR LF between them
  bool ok() const { return code >= 200 && code < 400; }
};

// The addresses a host name resolves to (IPv4 first, as the platform's old
// look-up answered); empty when it does not resolve.
bool resolves(const std::string& host);

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects to the host's first address that answers; false with `error`.
  bool connect(const std::string& host, int port, int timeout_ms, std::string& error);
  // TLS on the open connection; `ca_file` empty: the system's trusted
  // authorities only, else that file's as well.
  bool start_tls(const std::string& host, const std::string& ca_file, std::string& error);
  bool is_tls() const;

  // Sends all of `bytes`; false when the connection fails.
  bool send(std::string_view bytes);
  // One reply (all its continuation lines).
  Reply read_reply();
  void close();

  int timeout_ms() const { return m_timeout_ms; }

 private:
  bool wait_readable();
  long read_some(char* buf, size_t n);
  struct Tls;
  int m_fd = -1;
  std::unique_ptr<Tls> m_tls;
  std::string m_pending;  // bytes read past the last reply line
  int m_timeout_ms = 60000;
};

}  // namespace platform::smtp
