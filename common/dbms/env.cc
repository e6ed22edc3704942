// The system environment of the record layer and its replaceable accessor.
#include "common/dbms/env.h"

#include "common/util/runtime/message_pump.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dbms {

int SystemEnv::resolve_ipv4(const std::string& host, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0) return rc;
  if (address) {
    *address = 0;
    if (found && found->ai_addr)
      std::memcpy(address, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, 4);
  }
  freeaddrinfo(found);
  return 0;
}

void sleep_ms(uint32_t ms) {
  // <chrono> cannot be compiled for code page 932 (its µ suffix), so POSIX.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The pumped window-timer wait needs a window; without one, a plain sleep.
void SystemEnv::wait_ms(HWND owner, const char* caption, char* buffer, uint32_t ms) {
  if (owner)
    Timer(owner, caption, buffer, static_cast<WORD>(ms > 0xFFFF ? 0xFFFF : ms));
  else
    sleep_ms(ms);
}

bool SystemEnv::file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int SystemEnv::open_network_resource(const std::string& remote_name) {
  constexpr int kBadNetPath = 53;
  std::size_t start = remote_name.find_first_not_of('\\');
  if (start == std::string::npos) return kBadNetPath;
  return resolve_ipv4(remote_name.substr(start), nullptr) == 0 ? 0 : kBadNetPath;
}

namespace {

std::shared_ptr<Env>& current() {
  static std::shared_ptr<Env> env = std::make_shared<SystemEnv>();
  return env;
}

}  // namespace

Env& env() { return *current(); }

std::shared_ptr<Env> set_env(std::shared_ptr<Env> replacement) {
  auto previous = current();
  current() = replacement ? std::move(replacement) : std::make_shared<SystemEnv>();
  return previous;
}

}  // namespace dbms
