// Mapping of the process-wide section and the server table it carries.
#include "common/dbms/shared_server_inf.h"

#include <cstring>
#include <string>

#include "platform/settings/settings.h"
#include "platform/shm/shared_section.h"

namespace dbms {
namespace {

// Copies one field into a fixed slot, cut so that its NUL fits.
void put_field(char* slot, std::size_t size, const std::string& value) {
  std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(slot, value.data(), n);
  std::memset(slot + n, 0, size - n);
}

SharedServerInf* map_once() {
  void* p = platform::shm::map_section("SharedServerInf", sizeof(SharedServerInf));
  static SharedServerInf private_copy{};
  auto* inf = p ? static_cast<SharedServerInf*>(p) : &private_copy;
  // Rewritten on every load with the same table, so the shared copy stays the same.
  parse_server_table(platform::settings::get_or_empty("ServerEndpointTable").c_str(), &inf->ServerInf);
  return inf;
}

}  // namespace

SharedServerInf& shared_server_inf() {
  static SharedServerInf* inf = map_once();
  return *inf;
}

void parse_server_table(const char* text, ServerInfRecord* record) {
  struct Slot {
    char* at;
    std::size_t size;
  };
  Slot slots[56];
  int n = 0;
  for (auto& g : record->PartA)
    for (Slot s : {Slot{g.ServerName, 51}, Slot{g.HostName, 51}, Slot{g.Address1, 16}, Slot{g.Address2, 16}})
      slots[n++] = s;
  for (auto* part : {record->PartB, record->PartC})
    for (int k = 0; k < 4; ++k) {
      ServerGroup& g = part[k];
      for (Slot s : {Slot{g.ServerName, 51}, Slot{g.HostName, 51}, Slot{g.ShortText, 7}, Slot{g.Address1, 16},
                     Slot{g.Address2, 16}})
        slots[n++] = s;
    }
  // A comma never occurs as the second byte of a Shift-JIS character, so a
  // byte-wise split is safe.
  std::string all = text ? text : "";
  std::size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    std::string field;
    if (pos <= all.size()) {
      std::size_t comma = all.find(',', pos);
      field = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      pos = comma == std::string::npos ? all.size() + 1 : comma + 1;
    }
    put_field(slots[i].at, slots[i].size, field);
  }
}

}  // namespace dbms
