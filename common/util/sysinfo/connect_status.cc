// GetInternetConnectStatus on the network probe.
#include "common/util/sysinfo/connect_status.h"

#include <cstring>
#include <string>

#include "common/util/sysinfo/net_probe.h"

namespace {

// The connected-state flags and their words, in the order they are listed.
constexpr DWORD kModem = 0x1, kLan = 0x2, kProxy = 0x4, kModemBusy = 0x8;
// Each word is padded to 10 characters, so a reader can split the joined list at fixed steps.
struct KindWord {
  DWORD flag;
  const char* word;
};
constexpr KindWord kKindWords[] = {
    {kModem, "MODEM     "}, {kLan, "LAN       "}, {kProxy, "PROXY     "}, {kModemBusy, "MODEM_BUSY"}};

// Fields of the phone-book entry that are cleared (byte offsets).
constexpr size_t kCountryId = 8, kCountryCode = 12, kAreaCode = 16, kAreaCodeRoom = 11, kLocalNumber = 27,
                 kLocalNumberRoom = 129;

}  // namespace

YORB_EXPORT BYTE GetInternetConnectStatus(HWND, const char*, ConnectStatusRecord* status) {
  if (!status) return 0;
  auto& probe = yorb::sysinfo::net_probe();
  DWORD flags = 0;
  // Only the LAN and proxy flags are ever set here, so the modem words are not listed.
  if (probe.default_route_up()) flags |= kLan;
  if (probe.proxy_configured()) flags |= kProxy;
  status->Connected = flags ? 1 : 0;
  std::string kinds;
  // Table order decides output order: with both flags set, Kinds holds "LAN       PROXY     ", 20
  // characters.
  for (const auto& k : kKindWords)
    if (flags & k.flag) kinds += k.word;
  if (!flags) kinds = "fault     ";
  // Clearing first supplies the NUL, since the copy brings none; even all four words take only 40
  // of the 100 bytes.
  std::memset(status->Kinds, 0, sizeof status->Kinds);
  std::memcpy(status->Kinds, kinds.data(), kinds.size());
  // Only these four ranges of the entry are cleared; its other bytes keep what the caller had
  // there. The area code's 11 bytes from 16 end where the local number starts, at 27.
  std::memset(status->PhoneBookEntry + kCountryId, 0, 4);
  std::memset(status->PhoneBookEntry + kCountryCode, 0, 4);
  std::memset(status->PhoneBookEntry + kAreaCode, 0, kAreaCodeRoom);
  std::memset(status->PhoneBookEntry + kLocalNumber, 0, kLocalNumberRoom);
  std::memset(status->AccessPoint, 0, sizeof status->AccessPoint);
  return status->Connected;
}
