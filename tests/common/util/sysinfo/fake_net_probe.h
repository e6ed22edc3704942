// A network probe that answers from tables, installed for a test's life.
#pragma once
#include <map>
#include <memory>

#include "common/util/sysinfo/net_probe.h"

namespace sysinfotest {

// Tests set the public fields directly, and an entry's key in m_hosts is the name asked for, which
// may differ from the host name the entry holds.
class FakeNetProbe : public yorb::sysinfo::NetProbe {
 public:
  // A non-zero m_host_error makes the call fail with that code and leaves *out untouched; on
  // success *error is left alone.
  bool host_name(std::string* out, int* error) override {
    if (m_host_error) {
      *error = m_host_error;
      return false;
    }
    *out = m_host;
    return true;
  }
  std::optional<yorb::sysinfo::HostEntry> by_name(const std::string& name) override {
    // Misses count too, so an unchanged m_lookups proves that the probe was not asked at all.
    ++m_lookups;
    auto it = m_hosts.find(name);
    if (it == m_hosts.end()) return std::nullopt;
    return it->second;
  }
  std::optional<yorb::sysinfo::HostEntry> by_addr(const yorb::sysinfo::Ipv4& a) override {
    ++m_lookups;
    // Entries are compared by their first address alone, in key order. Every entry needs at least
    // one address, since front() on an empty list is undefined.
    for (auto& [name, e] : m_hosts)
      if (e.addresses.front() == a) return e;
    return std::nullopt;
  }
  bool default_route_up() override { return m_route; }
  bool proxy_configured() override { return m_proxy; }

  std::string m_host = "yorb-host";
  int m_host_error = 0;
  std::map<std::string, yorb::sysinfo::HostEntry> m_hosts;
  bool m_route = false;
  bool m_proxy = false;
  int m_lookups = 0;
};

// Installs a FakeNetProbe and puts the previous probe back afterwards.
class ProbeScope {
 public:
  ProbeScope() : m_fake(std::make_shared<FakeNetProbe>()), m_previous(yorb::sysinfo::set_net_probe(m_fake)) {}
  ~ProbeScope() { yorb::sysinfo::set_net_probe(m_previous); }
  FakeNetProbe& operator*() { return *m_fake; }
  FakeNetProbe* operator->() { return m_fake.get(); }

 private:
  // Must stay declared before m_previous: members are initialised in declaration order, and the
  // initialiser of m_previous passes m_fake to set_net_probe.
  std::shared_ptr<FakeNetProbe> m_fake;
  std::shared_ptr<yorb::sysinfo::NetProbe> m_previous;
};

}  // namespace sysinfotest
