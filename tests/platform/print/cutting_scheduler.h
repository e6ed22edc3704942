// A CUPS scheduler for one test, on a local socket: it answers the
// queue's attributes and Create-Job, loses the connection as soon as a
// document starts to come in, answers Cancel-Job, and records the IPP
// operations that reach it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace printtest {

class CuttingScheduler {
 public:
  explicit CuttingScheduler(const std::filesystem::path& socket_path) : m_path(socket_path) {
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", m_path.c_str());
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 4);
    (void)!::pipe2(m_stop, O_CLOEXEC);
    m_thread = std::thread([this] { serve(); });
  }
  ~CuttingScheduler() {
    ::close(m_stop[1]);
    m_thread.join();
    ::close(m_listen);
    ::close(m_stop[0]);
  }
  CuttingScheduler(const CuttingScheduler&) = delete;
  CuttingScheduler& operator=(const CuttingScheduler&) = delete;

  // IPP operation ids in arrival order (11 Get-Printer-Attributes,
  // 5 Create-Job, 6 Send-Document, 8 Cancel-Job).
  std::vector<int> operations() {
    std::lock_guard lock(m_mutex);
    return m_ops;
  }

 private:
  // Reads up to the end of the headers; false when the peer went away.
  static bool read_headers(int fd, std::string& in, std::string& headers) {
    char buf[4096];
    for (;;) {
      if (auto end = in.find("\r\n\r\n"); end != std::string::npos) {
        headers = in.substr(0, end + 4);
        in.erase(0, end + 4);
        return true;
      }
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      in.append(buf, static_cast<size_t>(n));
    }
  }
  static std::string attribute(uint8_t tag, const std::string& name, const std::string& value) {
    std::string a(1, static_cast<char>(tag));
    a += static_cast<char>(name.size() >> 8);
    a += static_cast<char>(name.size() & 0xFF);
    a += name;
    a += static_cast<char>(value.size() >> 8);
    a += static_cast<char>(value.size() & 0xFF);
    return a + value;
  }
  // An address of this scheduler: its socket path as the URI's host.
  std::string uri(const std::string& resource) const {
    std::string host;
    for (char c : m_path.string()) host += c == '/' ? std::string("%2F") : std::string(1, c);
    return "ipp://" + host + resource;
  }
  void answer(int fd, const std::string& request, int op) {
    std::string body = std::string("\x02\x00\x00\x00", 4) + request.substr(4, 4) + "\x01";
    body += attribute(0x47, "attributes-charset", "utf-8") + attribute(0x48, "attributes-natural-language", "en");
    if (op == 11) {  // the queue's attributes
      body += "\x04" + attribute(0x42, "printer-name", "cut") +
              attribute(0x45, "printer-uri-supported", uri("/printers/cut")) +
              attribute(0x45, "device-uri", "file:///dev/null") +
              attribute(0x23, "printer-state", std::string("\x00\x00\x00\x03", 4)) +
              attribute(0x22, "printer-is-accepting-jobs", std::string("\x01", 1)) +
              attribute(0x21, "printer-type", std::string("\x00\x00\x00\x00", 4)) +
              attribute(0x49, "document-format-supported", "application/octet-stream");
    }
    if (op == 5) {  // the job
      body += "\x02" + attribute(0x21, "job-id", std::string("\x00\x00\x00\x07", 4)) +
              attribute(0x45, "job-uri", uri("/jobs/7")) +
              attribute(0x23, "job-state", std::string("\x00\x00\x00\x03", 4));
    }
    body += "\x03";
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)!::write(fd, reply.data(), reply.size());
  }
  void record(int op) {
    std::lock_guard lock(m_mutex);
    m_ops.push_back(op);
  }
  void connection(int fd) {
    std::string in, headers;
    while (read_headers(fd, in, headers)) {
      size_t at = headers.find("Content-Length: ");
      if (at == std::string::npos) {  // a document streamed in chunks: cut it off
        record(6);
        return;
      }
      size_t length = std::stoul(headers.substr(at + 16));
      char buf[4096];
      while (in.size() < length) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return;
        in.append(buf, static_cast<size_t>(n));
      }
      std::string request = in.substr(0, length);
      in.erase(0, length);
      int op = request.size() >= 8 ? static_cast<unsigned char>(request[2]) << 8 | static_cast<unsigned char>(request[3])
                                   : 0;
      record(op);
      if (op == 6) return;  // a whole document sent at once: cut off as well
      answer(fd, request, op);
    }
  }
  void serve() {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) > 0 && !(fds[1].revents & (POLLIN | POLLHUP))) {
      int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      connection(fd);
      ::close(fd);
    }
  }

  std::filesystem::path m_path;
  int m_listen = -1;
  int m_stop[2] = {-1, -1};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<int> m_ops;
};

}  // namespace printtest
