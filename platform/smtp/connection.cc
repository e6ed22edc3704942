/*
 * Carries bytes over a non-blocking TCP socket, in the clear or through OpenSSL, and cuts what
 * comes in into replies. connect sets m_fd, start_tls wraps it in m_tls, and from then on send and
 * read_some take the TLS path. A read, write or handshake that would block goes to wait_for, which
 * polls in short slices and runs the waiting function, and is then tried again. read_reply gathers
 * bytes in m_pending and leaves what follows a reply for the next call. connect starts with close,
 * so one object can be used for several connections in turn.
 */
#include "platform/smtp/connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform::smtp {
namespace {

struct AddrInfoDeleter {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// The list holds both IPv4 and IPv6 addresses, in the resolver's order, and is freed with the
// returned pointer. Null stands for an empty host as well as for a failed look-up.
AddrList lookup(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0) return nullptr;
  return AddrList(res);
}

// <chrono> cannot be compiled for code page 932 (its µ suffix), so POSIX.
int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Takes the oldest queued OpenSSL error and drops the rest, so that they are not reported for a
// later failure.
std::string ssl_error_text() {
  unsigned long e = ERR_get_error();
  if (!e) return "TLS error";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

// The socket under TLS, read and written by ourselves: a write to a
// connection the server dropped fails with EPIPE instead of raising
// SIGPIPE, which would end the calling program.
int bio_write(BIO* b, const char* data, int size) {
  // Old retry flags must go first: left set, they would make a hard failure look like a mere wait.
  // Set again on EAGAIN, they are what makes SSL_get_error answer WANT_WRITE, on which the callers
  // wait and try again.
  BIO_clear_retry_flags(b);
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(b)));
  ssize_t n;
  do n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_write(b);
  return static_cast<int>(n);
}

int bio_read(BIO* b, char* data, int size) {
  BIO_clear_retry_flags(b);
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(b)));
  ssize_t n;
  do n = ::recv(fd, data, static_cast<size_t>(size), 0);
  while (n < 0 && errno == EINTR);
  // A result of 0, the peer's end of stream, sets no retry flag, so it is not mistaken for a wait.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_read(b);
  return static_cast<int>(n);
}

int bio_puts(BIO* b, const char* text) { return bio_write(b, text, static_cast<int>(std::strlen(text))); }

// OpenSSL flushes during the handshake and takes a result of 0 as failure, so the flush must
// answer 1 although nothing is buffered here.
long bio_ctrl(BIO* b, int cmd, long, void* ptr) {
  switch (cmd) {
    case BIO_CTRL_FLUSH: return 1;
    case BIO_C_GET_FD:
      if (ptr) *static_cast<int*>(ptr) = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(b)));
      return static_cast<long>(reinterpret_cast<intptr_t>(BIO_get_data(b)));
    default: return 0;
  }
}

int bio_create(BIO* b) {
  // OpenSSL refuses to read or write through a BIO that is not marked initialised. The descriptor
  // itself is set afterwards, by socket_bio.
  BIO_set_init(b, 1);
  return 1;
}

const BIO_METHOD* socket_without_sigpipe() {
  // Built once, on first use, and kept for the life of the process, since every BIO made from it
  // points to it.
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "socket (no SIGPIPE)");
    BIO_meth_set_write(m, bio_write);
    BIO_meth_set_read(m, bio_read);
    BIO_meth_set_puts(m, bio_puts);
    BIO_meth_set_ctrl(m, bio_ctrl);
    BIO_meth_set_create(m, bio_create);
    return m;
  }();
  return method;
}

// A BIO over `fd` (which stays ours to close).
BIO* socket_bio(int fd) {
  BIO* b = BIO_new(socket_without_sigpipe());
  if (b) BIO_set_data(b, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  return b;
}

}  // namespace

bool resolves(const std::string& host) { return lookup(host, 0) != nullptr; }

// The SSL object owns its BIO once SSL_set_bio has run, so freeing it frees the BIO too. The
// socket stays open, as no destroy callback is set.
struct Connection::Tls {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  ~Tls() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
  }
};

// Defined here and not in the header, because destroying the unique_ptr needs the complete Tls
// type.
Connection::Connection() = default;
Connection::~Connection() { close(); }

bool Connection::connect(const std::string& host, int port, int timeout_ms, std::string& error) {
  close();
  m_timeout_ms = timeout_ms;
  AddrList list = lookup(host, port);
  if (!list) {
    error = host + ": the host name does not resolve";
    return false;
  }
  // Tries the addresses in turn, each with the full `timeout_ms`, so a host with two silent
  // addresses can take twice as long. `error` keeps the reason of the last attempt that failed at
  // connecting.
  for (addrinfo* a = list.get(); a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int soerr = 0;
      socklen_t len = sizeof soerr;
      // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
      // succeeded.
      if (::poll(&p, 1, timeout_ms) == 1 &&
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) == 0 && soerr == 0)
        r = 0;
      else
        errno = soerr ? soerr : ETIMEDOUT;
    }
    if (r == 0) {
      // Stays non-blocking: every wait is ours, bounded and pumping.
      m_fd = fd;
      return true;
    }
    error = host + ": " + std::strerror(errno);
    ::close(fd);
  }
  if (error.empty()) error = host + ": cannot connect";
  return false;
}

// Everything is built in a local Tls and moved to m_tls only after the handshake, so a failure
// frees it and leaves is_tls false, with the socket still open.
bool Connection::start_tls(const std::string& host, const std::string& ca_file, std::string& error) {
  if (m_fd < 0) {
    error = "not connected";
    return false;
  }
  auto tls = std::make_unique<Tls>();
  tls->ctx = SSL_CTX_new(TLS_client_method());
  if (!tls->ctx) {
    error = ssl_error_text();
    return false;
  }
  SSL_CTX_set_min_proto_version(tls->ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(tls->ctx, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_default_verify_paths(tls->ctx);
  if (!ca_file.empty() && SSL_CTX_load_verify_locations(tls->ctx, ca_file.c_str(), nullptr) != 1) {
    error = "cannot read the certificate authority file " + ca_file;
    return false;
  }
  tls->ssl = SSL_new(tls->ctx);
  BIO* bio = tls->ssl ? socket_bio(m_fd) : nullptr;
  if (!bio) {
    error = ssl_error_text();
    return false;
  }
  // Given the same BIO for both directions, SSL_set_bio takes over a single reference, so it must
  // not be freed here.
  SSL_set_bio(tls->ssl, bio, bio);
  SSL_set_tlsext_host_name(tls->ssl, host.c_str());
  // The name the certificate must carry: a DNS name, or an address.
  X509_VERIFY_PARAM* param = SSL_get0_param(tls->ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) SSL_set1_host(tls->ssl, host.c_str());
  const int64_t deadline = now_ms() + m_timeout_ms;
  for (;;) {
    int r = SSL_connect(tls->ssl);
    if (r == 1) break;
    int why = SSL_get_error(tls->ssl, r);
    if ((why == SSL_ERROR_WANT_READ && wait_for(POLLIN, deadline)) ||
        (why == SSL_ERROR_WANT_WRITE && wait_for(POLLOUT, deadline)))
      continue;
    // The verify result comes first, because a rejected certificate also ends the handshake with a
    // general error that would say less.
    long v = SSL_get_verify_result(tls->ssl);
    error = v != X509_V_OK ? std::string("certificate check failed: ") + X509_verify_cert_error_string(v)
            : why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE ? std::string("TLS handshake timed out")
                                                                         : ssl_error_text();
    return false;
  }
  m_tls = std::move(tls);
  // Bytes left over from the clear connection must not be read as replies that came through TLS.
  m_pending.clear();
  return true;
}

bool Connection::is_tls() const { return m_tls != nullptr; }

// Polls at most 100 ms at a time: with 250 ms left and no event, it waits 100, 100 and 50, calling
// m_waiting after each. An error or hang-up on the socket also counts as an event, and the
// caller's next read or write then reports it.
bool Connection::wait_for(short events, int64_t deadline) {
  for (;;) {
    int64_t left = deadline - now_ms();
    if (left <= 0) return false;
    pollfd p{m_fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 100)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
    if (m_waiting) m_waiting();
  }
}

bool Connection::send(std::string_view bytes) {
  if (m_fd < 0) return false;
  int64_t deadline = now_ms() + m_timeout_ms;
  while (!bytes.empty()) {
    long n;
    short want = POLLOUT;
    if (m_tls) {
      // After a want-read or want-write, OpenSSL expects the same buffer and length again. `bytes`
      // moves on only after success, so the repeated call meets that. The 1 MiB cap keeps the
      // length within an int.
      n = SSL_write(m_tls->ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)));
      if (n <= 0) {
        int why = SSL_get_error(m_tls->ssl, static_cast<int>(n));
        if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE) return false;
        want = why == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
      }
    } else {
      n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    }
    if (n <= 0) {
      if (!wait_for(want, deadline)) return false;
      continue;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    deadline = now_ms() + m_timeout_ms;  // the server takes our bytes: not stalled
  }
  return true;
}

// Reads before it waits, because OpenSSL may already hold decrypted bytes that poll on the socket
// would not show.
long Connection::read_some(char* buf, size_t n, int64_t deadline) {
  for (;;) {
    long r;
    short want = POLLIN;
    if (m_tls) {
      r = SSL_read(m_tls->ssl, buf, static_cast<int>(n));
      if (r > 0) return r;
      int why = SSL_get_error(m_tls->ssl, static_cast<int>(r));
      if (why == SSL_ERROR_ZERO_RETURN) return 0;
      if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE) return -1;
      if (why == SSL_ERROR_WANT_WRITE) want = POLLOUT;
    } else {
      r = ::recv(m_fd, buf, n, 0);
      if (r >= 0) return r;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    }
    if (!wait_for(want, deadline)) return -1;
  }
}

Reply Connection::read_reply() {
  Reply reply;
  if (m_fd < 0) return reply;
  // One limit for the whole reply, however the server spreads its lines.
  const int64_t deadline = now_ms() + m_timeout_ms;
  for (;;) {
    size_t eol;
    while ((eol = m_pending.find('\n')) == std::string::npos) {
      char buf[4096];
      long n = read_some(buf, sizeof buf, deadline);
      if (n <= 0) {
        Reply none;
        // Only a failure at or past the deadline counts as a time-out; a connection closed by the
        // server gives 0 and does not.
        none.timed_out = n < 0 && now_ms() >= deadline;
        return none;
      }
      m_pending.append(buf, static_cast<size_t>(n));
      // A server that never ends its line or its reply is cut off at 64 KiB, here for the unread
      // bytes and below for the reply's text.
      if (m_pending.size() > 65536) return Reply{};
    }
    std::string line = m_pending.substr(0, eol + 1);
    m_pending.erase(0, eol + 1);
    reply.text += line;
    if (reply.text.size() > 65536) return Reply{};
    if (line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])))
      return Reply{0, reply.text, false};
    // "250-SIZE" announces more lines, while "250 OK" or a bare "250" ends the reply. The code is
    // taken from that last line, the text from all of them.
    if (line[3] != '-') {
      reply.code = std::stoi(line.substr(0, 3));
      while (!reply.text.empty() && (reply.text.back() == '\n' || reply.text.back() == '\r')) reply.text.pop_back();
      return reply;
    }
  }
}

void Connection::close() {
  if (m_tls) {
    // The TLS close notice has to go out while the socket is still open. Calling close again does
    // nothing, as m_tls is then null and m_fd is -1.
    SSL_shutdown(m_tls->ssl);
    m_tls.reset();
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pending.clear();
}

}  // namespace platform::smtp
