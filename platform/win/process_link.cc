// The per-process message socket: listening, taking requests into the
// owning threads' queues, and posting or calling another process.
#include "platform/win/process_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include "platform/proc/clock.h"
#include "platform/win/focus.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win::detail {
namespace {

constexpr uint32_t kMagic = 0x52574D31;  // "RWM1"

// One request per connection; the answer to a call comes back on it.
struct Request {
  uint32_t magic;
  uint16_t kind;
  uint16_t unused;
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wparam;
  int64_t lparam;
};
struct Answer {
  uint32_t magic;
  uint32_t status;
  int64_t result;
};
static_assert(sizeof(Request) == 32);
static_assert(sizeof(Answer) == 16);
constexpr uint32_t kAnswered = 0;
constexpr uint32_t kRefused = 1;

// Connections accepted before their request arrived; one that sends
// nothing for this long is dropped.
constexpr size_t kMaxPending = 256;
constexpr uint64_t kPendingMs = 2000;

// Real time, whatever clock the window system runs on: the peer is a real process.
uint64_t steady_ms() { return platform::proc::SystemClock().monotonic_ms(); }

socklen_t make_address(pid_t pid, uint32_t nonce, sockaddr_un* a) {
  std::string name =
      "r77140-win-" + std::to_string(geteuid()) + "-" + std::to_string(pid) + "-" + std::to_string(nonce);
  std::memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  // A leading NUL: the abstract namespace, gone with the process.
  std::memcpy(a->sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// The peer runs as this user (and, when given, is that process).
bool same_user(int fd, pid_t pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == geteuid() && (pid == 0 || cred.pid == pid);
}

void send_answer(int fd, uint32_t status, LRESULT result) {
  Answer a{kMagic, status, static_cast<int64_t>(result)};
  [[maybe_unused]] auto n = send(fd, &a, sizeof a, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The answer of a call from another process, written when the owning
// thread has run it; a call never run closes the connection unanswered.
class SocketAnswer : public RemoteAnswer {
 public:
  explicit SocketAnswer(int fd) : m_fd(fd) {}
  ~SocketAnswer() override { close(m_fd); }
  SocketAnswer(const SocketAnswer&) = delete;
  SocketAnswer& operator=(const SocketAnswer&) = delete;
  void answer(LRESULT result) override { send_answer(m_fd, kAnswered, result); }

 private:
  int m_fd;
};

void refuse(int fd) {
  send_answer(fd, kRefused, 0);
  close(fd);
}

struct Pending {
  int fd;
  uint64_t since;
};

struct Link {
  std::mutex mutex;
  pid_t pid = 0;  // the process the socket belongs to (a fork changes it)
  bool tried = false;
  int listen_fd = -1;
  uint32_t nonce = 0;
  std::vector<Pending> pending;
  std::atomic<bool> listening{false};
};

Link& link() {
  static Link l;
  return l;
}

void drop_pending(Link& l) {
  for (auto& p : l.pending) close(p.fd);
  l.pending.clear();
}

// Under the link's mutex. The child of a fork closes its copies of the
// parent's descriptors and opens a socket of its own when it needs one.
void own_process(Link& l) {
  pid_t pid = getpid();
  if (l.pid == pid) return;
  if (l.pid) {
    drop_pending(l);
    if (l.listen_fd >= 0) close(l.listen_fd);
  }
  l.pid = pid;
  l.tried = false;
  l.listen_fd = -1;
  l.nonce = 0;
  l.listening = false;
}

void open_socket(Link& l) {
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  std::random_device random;
  for (int tries = 0; tries < 8; ++tries) {
    uint32_t nonce = random() | 1;
    sockaddr_un a;
    socklen_t len = make_address(l.pid, nonce, &a);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0) {
      if (listen(fd, SOMAXCONN) != 0) break;
      l.listen_fd = fd;
      l.nonce = nonce;
      l.listening = true;
      return;
    }
    if (errno != EADDRINUSE) break;
  }
  close(fd);
}

// Hands one request to the thread that owns its window. Takes the descriptor.
void deliver(int fd, const Request& r) {
  auto kind = static_cast<LinkKind>(r.kind);
  HWND wnd = r.hwnd;
  auto w = lookup(wnd);
  std::shared_ptr<ThreadState> thread;
  if (w) {
    auto lock = lock_table();
    if (!w->destroying) thread = w->thread;
  }
  bool values = crosses_processes(r.msg, static_cast<LPARAM>(r.lparam));
  if (kind == LinkKind::Post) {
    if (thread && values) post_message(wnd, r.msg, static_cast<WPARAM>(r.wparam), static_cast<LPARAM>(r.lparam));
    close(fd);
    return;
  }
  if (!thread || (kind == LinkKind::Send && !values) ||
      (kind != LinkKind::Send && kind != LinkKind::Show && kind != LinkKind::Activate)) {
    refuse(fd);
    return;
  }
  auto item = std::make_shared<SentMessage>();
  item->hwnd = wnd;
  item->msg = r.msg;
  item->wp = static_cast<WPARAM>(r.wparam);
  item->lp = static_cast<LPARAM>(r.lparam);
  item->remote = std::make_shared<SocketAnswer>(fd);
  if (kind == LinkKind::Show) {
    int cmd = static_cast<int>(r.wparam);
    item->action = [wnd, cmd] { return static_cast<LRESULT>(show_window(wnd, cmd)); };
  } else if (kind == LinkKind::Activate) {
    item->action = [wnd] { return static_cast<LRESULT>(set_foreground_window(wnd)); };
  }
  {
    std::lock_guard lock(thread->mutex);
    if (!thread->alive) return;  // the answer closes the connection unanswered
    thread->sent.push_back(item);
  }
  thread->wake();
}

// A connected socket to the owner of `target`, checked to be that process
// of this user; -1 when it cannot be reached.
int connect_to(const DesktopEntry& target) {
  if (!target.nonce) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un a;
  socklen_t len = make_address(target.pid, target.nonce, &a);
  // Connecting never waits: a full backlog (a process that takes nothing)
  // fails at once, as a full queue does.
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || !same_user(fd, target.pid)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool send_request(int fd, LinkKind kind, HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  Request r{kMagic, static_cast<uint16_t>(kind), 0, wnd, msg, static_cast<uint64_t>(wp), static_cast<int64_t>(lp)};
  return send(fd, &r, sizeof r, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof r);
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : m_fd(fd) {}
  ~FdCloser() {
    if (m_fd >= 0) close(m_fd);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int m_fd;
};

}  // namespace

uint32_t link_nonce() {
  Link& l = link();
  std::lock_guard lock(l.mutex);
  own_process(l);
  if (!l.tried) {
    l.tried = true;
    open_socket(l);
  }
  return l.nonce;
}

void link_descriptors(std::vector<int>* out) {
  Link& l = link();
  if (!l.listening) return;
  std::lock_guard lock(l.mutex);
  own_process(l);
  if (l.listen_fd < 0) return;
  out->push_back(l.listen_fd);
  for (auto& p : l.pending) out->push_back(p.fd);
}

void link_receive() {
  Link& l = link();
  if (!l.listening) return;
  std::vector<std::pair<int, Request>> got;
  {
    std::lock_guard lock(l.mutex);
    own_process(l);
    if (l.listen_fd < 0) return;
    uint64_t now = steady_ms();
    // Every pump passes here: accept makes a socket before it finds the
    // queue empty, so ask first whether anyone is waiting.
    pollfd ready{l.listen_fd, POLLIN, 0};
    const bool incoming = ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN);
    for (; incoming;) {
      int c = accept4(l.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (c < 0) break;
      if (!same_user(c, 0) || l.pending.size() >= kMaxPending) {
        close(c);
        continue;
      }
      l.pending.push_back({c, now});
    }
    std::vector<Pending> waiting;
    for (auto& p : l.pending) {
      char buf[sizeof(Request) + 16];
      ssize_t n = recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && now - p.since < kPendingMs) {
        waiting.push_back(p);
        continue;
      }
      Request r;
      if (n == static_cast<ssize_t>(sizeof r)) {
        std::memcpy(&r, buf, sizeof r);
        if (r.magic == kMagic) {
          got.push_back({p.fd, r});
          continue;
        }
      }
      close(p.fd);
    }
    l.pending.swap(waiting);
  }
  // Outside the link's lock: delivering takes the window table's.
  for (auto& [fd, r] : got) deliver(fd, r);
}

bool crosses_processes(UINT msg, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_GETDLGCODE:
      return false;
    case WM_TIMER:
      return lp == 0;  // a callback timer's token means nothing elsewhere
    default:
      break;
  }
  // The built-in controls' messages (edit, button, combo box, static, list
  // box) pass buffers and records.
  if ((msg >= 0x00B0 && msg < 0x0100) || (msg >= 0x0140 && msg < 0x0200)) return false;
  return true;
}

bool link_post(const DesktopEntry& target, UINT msg, WPARAM wp, LPARAM lp) {
  if (!crosses_processes(msg, lp)) return false;
  int fd = connect_to(target);
  if (fd < 0) return false;
  FdCloser closer(fd);
  return send_request(fd, LinkKind::Post, target.handle, msg, wp, lp);
}

std::optional<LRESULT> link_call(const DesktopEntry& target, LinkKind kind, UINT msg, WPARAM wp, LPARAM lp,
                                 DWORD timeout_ms) {
  if (kind == LinkKind::Send && !crosses_processes(msg, lp)) return std::nullopt;
  int fd = connect_to(target);
  if (fd < 0) return std::nullopt;
  FdCloser closer(fd);
  if (!send_request(fd, kind, target.handle, msg, wp, lp)) return std::nullopt;
  auto me = this_thread_ptr();
  const uint64_t deadline = steady_ms() + timeout_ms;
  std::vector<int> incoming;
  std::vector<pollfd> p;
  for (;;) {
    service_sent(*me);
    uint64_t now = steady_ms();
    if (now >= deadline) return std::nullopt;
    incoming.clear();
    link_descriptors(&incoming);
    p.assign({{fd, POLLIN, 0}, {me->wake_fd, POLLIN, 0}});
    for (int in : incoming) p.push_back({in, POLLIN, 0});
    int ms = static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX));
    if (poll(p.data(), p.size(), ms) < 0 && errno != EINTR) return std::nullopt;
    if (p[0].revents) {
      Answer a;
      ssize_t n = recv(fd, &a, sizeof a, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n != static_cast<ssize_t>(sizeof a) || a.magic != kMagic || a.status != kAnswered) return std::nullopt;
      return static_cast<LRESULT>(a.result);
    }
    if (p[1].revents) me->drain_wake();
    for (size_t i = 2; i < p.size(); ++i) {
      if (p[i].revents) {
        link_receive();
        break;
      }
    }
  }
}

void reset_link() {
  Link& l = link();
  std::lock_guard lock(l.mutex);
  own_process(l);
  drop_pending(l);
}

}  // namespace platform::win::detail
