// The record layer's view of the machine: host-name look-up, the pause
// between busy retries, the file-existence test and the network-resource
// probe. One process-wide instance; tests replace it to inject failing
// look-ups, as they would replace any other platform call. (The clock is
// the suite's own, common/util/date/clock.h.)
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/types.h"

namespace dbms {

class Env {
 public:
  virtual ~Env() = default;
  // Resolves a host name for IPv4 stream sockets. Returns 0 and the first
  // address (network byte order, first number in the lowest byte), or the
  // look-up's error code.
  virtual int resolve_ipv4(const std::string& host, uint32_t* address) = 0;
  // The pause between the passes of a busy retry; the user's windows are
  // expected to stay alive meanwhile.
  virtual void wait_ms(HWND owner, const char* caption, char* message, uint32_t ms) = 0;
  // Whether a file exists (an open that only tests for existence).
  virtual bool file_exists(const std::string& path) = 0;
  // Opens and closes an enumeration of the network resources of a server
  // ("\\server"). Returns 0 when the server answers, else the system's
  // error code (53: network path not found).
  virtual int open_network_resource(const std::string& remote_name) = 0;
};

// The real machine: getaddrinfo, a sleep, access().
class SystemEnv : public Env {
 public:
  int resolve_ipv4(const std::string& host, uint32_t* address) override;
  void wait_ms(HWND owner, const char* caption, char* message, uint32_t ms) override;
  bool file_exists(const std::string& path) override;
  // The server answers when its name resolves.
  int open_network_resource(const std::string& remote_name) override;
};

// A plain sleep of the calling thread.
void sleep_ms(uint32_t ms);

// The environment in use; SystemEnv until replaced. set_env returns the
// previous one (null restores the system's).
Env& env();
std::shared_ptr<Env> set_env(std::shared_ptr<Env> replacement);

}  // namespace dbms
