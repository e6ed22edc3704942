// The real network probe: the resolver, /proc/net/route and the
// interfaces' operational state under /sys/class/net.
#include "common/util/sysinfo/net_probe.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace yorb::sysinfo {

namespace {

// Answers host name, connectivity and proxy questions from libc, procfs, sysfs and the
// environment, afresh on each call. Both look-ups hand a lambda to look_up, which owns the scratch
// memory that the resolver's result points into; entry_of therefore copies name, aliases and
// addresses out before that memory goes. An entry that is not IPv4 or has no address counts as no
// answer. The one piece of shared state is the pointer in installed(), which net_probe()
// dereferences and set_net_probe() replaces.
std::optional<HostEntry> entry_of(const hostent* h) {
  if (!h || h->h_addrtype != AF_INET || h->h_length != 4) return std::nullopt;
  HostEntry e;
  e.name = h->h_name ? h->h_name : "";
  for (char** a = h->h_aliases; a && *a; ++a) e.aliases.emplace_back(*a);
  for (char** p = h->h_addr_list; p && *p; ++p) {
    Ipv4 v;
    std::memcpy(v.data(), *p, 4);
    e.addresses.push_back(v);
  }
  if (e.addresses.empty()) return std::nullopt;
  return e;
}

// The reentrant look-ups want a scratch buffer that grows on ERANGE.
template <class Call>
std::optional<HostEntry> look_up(Call call) {
  std::vector<char> scratch(2048);
  for (;;) {
    hostent h{};
    hostent* found = nullptr;
    int herr = 0;
    int rc = call(&h, scratch.data(), scratch.size(), &found, &herr);
    // Doubling from 2,048 bytes stops at 1,048,576, after nine resizes; ERANGE at that size falls
    // through to the failure return, so the loop ends.
    if (rc == ERANGE && scratch.size() < (1u << 20)) {
      scratch.resize(scratch.size() * 2);
      continue;
    }
    // A name that is not found can come back as rc 0 with a null result, so both are tested.
    if (rc != 0 || !found) return std::nullopt;
    return entry_of(found);
  }
}

bool interface_up(const std::string& name) {
  std::ifstream f("/sys/class/net/" + name + "/operstate");
  std::string state;
  // A missing operstate file leaves the string empty, which counts as down.
  f >> state;
  // Some virtual interfaces never report a state of their own.
  return state == "up" || state == "unknown";
}

}  // namespace

bool NetProbe::host_name(std::string* out, int* error) {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf) != 0) {
    *error = errno;
    return false;
  }
  *out = buf;
  return true;
}

std::optional<HostEntry> NetProbe::by_name(const std::string& name) {
  return look_up([&](hostent* h, char* buf, size_t len, hostent** found, int* herr) {
    return ::gethostbyname2_r(name.c_str(), AF_INET, h, buf, len, found, herr);
  });
}

std::optional<HostEntry> NetProbe::by_addr(const Ipv4& address) {
  return look_up([&](hostent* h, char* buf, size_t len, hostent** found, int* herr) {
    return ::gethostbyaddr_r(address.data(), 4, AF_INET, h, buf, len, found, herr);
  });
}

bool NetProbe::default_route_up() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the heading
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags_hex;
    if (!(fields >> iface >> destination >> gateway >> flags_hex)) continue;
    const unsigned long flags = std::strtoul(flags_hex.c_str(), nullptr, 16);
    const bool up = flags & 0x1;  // RTF_UP
    if (iface != "lo" && destination == "00000000" && up && interface_up(iface)) return true;
  }
  return false;
}

bool NetProbe::proxy_configured() {
  for (const char* var : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

namespace {

std::shared_ptr<NetProbe>& installed() {
  static std::shared_ptr<NetProbe> probe = std::make_shared<NetProbe>();
  return probe;
}

}  // namespace

NetProbe& net_probe() { return *installed(); }

std::shared_ptr<NetProbe> set_net_probe(std::shared_ptr<NetProbe> probe) {
  // This copy keeps the old probe alive through the assignment; a reference from net_probe() stays
  // valid only while some shared_ptr still holds its probe.
  auto previous = installed();
  installed() = probe ? std::move(probe) : std::make_shared<NetProbe>();
  return previous;
}

}  // namespace yorb::sysinfo
