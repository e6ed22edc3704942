// One SMTP connection: TCP on POSIX sockets, optionally TLS through
// OpenSSL (from the start, or after STARTTLS), replies read line by line.
// The certificate chain and the host name are always checked, and the host
// name is sent for SNI.
//
// The time-out bounds the whole of each reply (all its lines), of the TLS
// handshake, and each wait of a send for the server to take more; while
// the connection waits it calls the waiting function (the caller's message
// loop) at least every 100 ms.
//
// Owned by one thread; not copyable.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::smtp {

struct Reply {
  int code = 0;       // 0: no reply (time-out, closed, garbled)
  std::string text;   // every line as received, CR LF between them
  bool timed_out = false;  // the whole reply did not come within the time-out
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
  // Called while the connection waits for the server.
  void set_waiting(std::function<void()> waiting) { m_waiting = std::move(waiting); }

 private:
  // Waits for `events` on the socket until `deadline` (a monotonic time in
  // milliseconds); false when it passed.
  bool wait_for(short events, int64_t deadline);
  // Bytes read (> 0), 0 when the connection closed, -1 on failure or when
  // the deadline passed.
  long read_some(char* buf, size_t n, int64_t deadline);
  struct Tls;
  int m_fd = -1;
  std::unique_ptr<Tls> m_tls;
  std::string m_pending;  // bytes read past the last reply line
  int m_timeout_ms = 60000;
  std::function<void()> m_waiting;
};

}  // namespace platform::smtp
