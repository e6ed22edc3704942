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
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::smtp {
namespace {

struct AddrInfoDeleter {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

AddrList lookup(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0) return nullptr;
  return AddrList(res);
}

std::string ssl_error_text() {
  unsigned long e = ERR_get_error();
  if (!e) return "TLS error";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

}  // namespace

bool resolves(const std::string& host) { return lookup(host, 0) != nullptr; }

struct Connection::Tls {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  ~Tls() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
  }
};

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
  for (addrinfo* a = list.get(); a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int soerr = 0;
      socklen_t len = sizeof soerr;
      if (::poll(&p, 1, timeout_ms) == 1 &&
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) == 0 && soerr == 0)
        r = 0;
      else
        errno = soerr ? soerr : ETIMEDOUT;
    }
    if (r == 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      timeval tv{static_cast<time_t>(timeout_ms / 1000), static_cast<suseconds_t>(timeout_ms % 1000 * 1000)};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      m_fd = fd;
      return true;
    }
    error = host + ": " + std::strerror(errno);
    ::close(fd);
  }
  if (error.empty()) error = host + ": cannot connect";
  return false;
}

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
  SSL_set_fd(tls->ssl, m_fd);
  SSL_set_tlsext_host_name(tls->ssl, host.c_str());
  // The name the certificate must carry: a DNS name, or an address.
  X509_VERIFY_PARAM* param = SSL_get0_param(tls->ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) SSL_set1_host(tls->ssl, host.c_str());
  if (SSL_connect(tls->ssl) != 1) {
    long v = SSL_get_verify_result(tls->ssl);
    error = v != X509_V_OK ? std::string("certificate check failed: ") + X509_verify_cert_error_string(v)
                           : ssl_error_text();
    return false;
  }
  m_tls = std::move(tls);
  m_pending.clear();
  return true;
}

bool Connection::is_tls() const { return m_tls != nullptr; }

bool Connection::send(std::string_view bytes) {
  if (m_fd < 0) return false;
  while (!bytes.empty()) {
    long n;
    if (m_tls) {
      n = SSL_write(m_tls->ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)));
    } else {
      n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

long Connection::read_some(char* buf, size_t n) {
  if (m_tls) return SSL_read(m_tls->ssl, buf, static_cast<int>(n));
  for (;;) {
    long r = ::recv(m_fd, buf, n, 0);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

Reply Connection::read_reply() {
  Reply reply;
  if (m_fd < 0) return reply;
  for (;;) {
    size_t eol;
    while ((eol = m_pending.find('\n')) == std::string::npos) {
      char buf[4096];
      long n = read_some(buf, sizeof buf);
      if (n <= 0) return Reply{};  // time-out or closed
      m_pending.append(buf, static_cast<size_t>(n));
      if (m_pending.size() > 65536) return Reply{};
    }
    std::string line = m_pending.substr(0, eol + 1);
    m_pending.erase(0, eol + 1);
    reply.text += line;
    if (line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])))
      return Reply{0, reply.text};
    if (line[3] != '-') {
      reply.code = std::stoi(line.substr(0, 3));
      while (!reply.text.empty() && (reply.text.back() == '\n' || reply.text.back() == '\r')) reply.text.pop_back();
      return reply;
    }
  }
}

void Connection::close() {
  if (m_tls) {
    SSL_shutdown(m_tls->ssl);
    m_tls.reset();
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pending.clear();
}

}  // namespace platform::smtp
