// ServerInfGet and ServerInf: the server table in the shared section.
#include <cstring>

#include "common/dbms/service_address.h"
#include "common/dbms/shared_server_inf.h"

YORB_EXPORT void ServerInfGet(void* buffer) {
  if (buffer) std::memcpy(buffer, &dbms::shared_server_inf().ServerInf, sizeof(ServerInfRecord));
}

YORB_EXPORT char* ServerInf(int32_t field) {
  const int n = field & 0xFF;
  ServerInfRecord& r = dbms::shared_server_inf().ServerInf;
  if (n < 20) {
    ServerGroup& g = r.PartC[n / 5];
    switch (n % 5) {
      case 0: return g.ServerName;
      case 1: return g.HostName;
      case 3: return g.Address1;
      case 4: return g.Address2;
      default: return nullptr;
    }
  }
  // In both ranges below the address fields of every group answer with
  // those of group 3; callers know the table by these numbers.
  auto pick = [](ServerGroup* part, int i) -> char* {
    ServerGroup& g = part[i / 5];
    switch (i % 5) {
      case 0: return g.ServerName;
      case 1: return g.HostName;
      case 2: return g.ShortText;
      case 3: return part[3].Address1;
      default: return part[3].Address2;
    }
  };
  if (n >= 50 && n < 70) return pick(r.PartB, n - 50);
  if (n >= 100 && n < 120) return pick(r.PartC, n - 100);
  return nullptr;
}
