// GetHostName, GetHostByName and GetHostByAddr on the network probe.
#include "common/util/sysinfo/host_lookup.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/util/sysinfo/net_probe.h"
#include "common/util/runtime/bounded_copy.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;
using yorb::sysinfo::net_probe;

namespace {

// Answers host name and IPv4 look-ups from the shared network probe and copies the results into
// caller memory. The two look-ups check their arguments, ask the probe and pass a hit to fill,
// which writes the packed record. GetHostName alone reports its failures in a message box.
constexpr size_t kHostNameRoom = 200;

// The socket error's text, as the look-ups report it.
const char* socket_error_text(int error) {
  // GetHostName also passes ENAMETOOLONG itself, for a name its buffer can't hold.
  switch (error) {
    case ENAMETOOLONG:
    case EFAULT:
    case EINVAL:
      return "The namelen parameter is too small.";
    case EINPROGRESS:
      return "A blocking Windows Sockets operation is in progress.";
    case ENETDOWN:
      return "The Windows Sockets implementation has detected that the network subsystem has failed.";
    default:
      return "Default";
  }
}

void show_socket_error(HWND owner, int error) {
  pw::message_box(owner, socket_error_text(error), "GetHostName()", pw::MB_OK);
}

// The entry must have at least one address, as the first is taken without a test. Missing aliases
// give an empty string.
void fill(const yorb::sysinfo::HostEntry& e, HostEntryRecord* out) {
  yorb::runtime::copy_bounded(e.name, out->HostName, sizeof out->HostName);
  yorb::runtime::copy_bounded(e.aliases.empty() ? std::string() : e.aliases.front(), out->Alias, sizeof out->Alias);
  out->AddrType = 2;
  out->AddrLength = 4;
  std::memcpy(out->Addr, e.addresses.front().data(), 4);
}

}  // namespace

YORB_EXPORT signed char GetHostName(HWND owner, const char*, char* buf) {
  std::string name;
  int error = 0;
  if (!net_probe().host_name(&name, &error)) {
    show_socket_error(owner, error);
    return -1;
  }
  // The NUL needs a byte too: 199 characters fit the 200-byte buffer, 200 are refused.
  if (name.size() >= kHostNameRoom) {
    show_socket_error(owner, ENAMETOOLONG);
    return -1;
  }
  // A null buffer is accepted: the name is still looked up and 0 returned.
  if (buf) std::memcpy(buf, name.c_str(), name.size() + 1);
  return 0;
}

YORB_EXPORT BYTE GetHostByName(HWND, const char*, const char* name, HostEntryRecord* entry) {
  if (!name || !entry) return 1;
  auto found = net_probe().by_name(name);
  // Returning before fill is what keeps the record untouched on a miss.
  if (!found) return 1;
  fill(*found, entry);
  return 0;
}

YORB_EXPORT BYTE GetHostByAddr(HWND, const char*, DWORD address, DWORD, DWORD, HostEntryRecord* entry) {
  if (address == 0 || !entry) return 1;
  yorb::sysinfo::Ipv4 bytes;
  // Copied without swapping bytes, so the octets keep the order they have in memory.
  std::memcpy(bytes.data(), &address, 4);
  auto found = net_probe().by_addr(bytes);
  if (!found) return 1;
  fill(*found, entry);
  return 0;
}
