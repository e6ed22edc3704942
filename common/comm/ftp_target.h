// Step one of every FTP transfer: the server name through the service
// addressing into the caller's record, giving the host and the FTP port.
#pragma once
#include <cstdint>
#include <string>

#include "shared/host_port_record.h"

namespace yorb::comm {

struct FtpTarget {
  std::string host;
  uint16_t ftp_port = 21;
};

// Writes the name into HostAlias (at most 255 bytes), converts, reads back.
FtpTarget resolve_ftp_target(HostPortRecord* record, const char* server);

}  // namespace yorb::comm
