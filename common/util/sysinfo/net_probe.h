// What the network functions ask of the machine, behind one replaceable
// accessor so that tests can answer instead of the real network.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yorb::sysinfo {

using Ipv4 = std::array<uint8_t, 4>;  // network order: first octet first

struct HostEntry {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<Ipv4> addresses;
};

class NetProbe {
 public:
  virtual ~NetProbe() = default;
  // The local host name; false with an errno value in *error on failure.
  virtual bool host_name(std::string* out, int* error);
  // IPv4 host look-ups through the system's resolver (hosts file, DNS).
  virtual std::optional<HostEntry> by_name(const std::string& name);
  virtual std::optional<HostEntry> by_addr(const Ipv4& address);
  // An interface other than loopback is up and the routing table has a
  // default route through it.
  virtual bool default_route_up();
  // The environment names a web proxy (http_proxy, https_proxy, all_proxy).
  virtual bool proxy_configured();
};

// The probe in use (the real one until replaced); returns the previous one.
// Null puts the real one back.
NetProbe& net_probe();
std::shared_ptr<NetProbe> set_net_probe(std::shared_ptr<NetProbe> probe);

}  // namespace yorb::sysinfo
