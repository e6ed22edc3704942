// InternetConnectionCheck: a plain IPv4 look-up that answers local names
// without asking the resolver.
#include <cerrno>
#include <string>

#include "common/dbms/env.h"
#include "common/dbms/service_address.h"
#include "common/dbms/text_util.h"
#include "platform/settings/settings.h"

YORB_EXPORT uint32_t InternetConnectionCheck(const char* host) {
  std::string name = host ? host : "";
  const std::string parts = platform::settings::get_or_empty("PartsServerName");
  if (dbms::same_name(name, "localhost") || (!parts.empty() && dbms::same_name(name, parts))) {
    const unsigned char loopback[4] = {127, 0, 0, 1};
    uint32_t a;
    // Copying bytes keeps 127 first in memory on either endianness, which is network order.
    __builtin_memcpy(&a, loopback, 4);
    return a;
  }
  uint32_t address = 0;
  int rc = dbms::env().resolve_ipv4(name, &address);
  if (rc != 0) {
    errno = rc;
    return 0;
  }
  return address;
}
