/*
 * Settles host and port for an FTP connection; without a record, the name itself becomes the host
 * and the port stays 21.
 */
#include "common/comm/ftp_target.h"

#include <cstring>

#include "common/dbms/service_address.h"
#include "common/util/runtime/bounded_copy.h"

namespace yorb::comm {

FtpTarget resolve_ftp_target(HostPortRecord* record, const char* server) {
  FtpTarget t;
  const char* name = server ? server : "";
  if (!record) {
    t.host = name;
    return t;
  }
  yorb::runtime::copy_bounded(name, record->HostAlias, sizeof record->HostAlias);
  DomainPortConversion(record);
  // The bounded length also handles a HostName without a terminator.
  t.host.assign(record->HostName, strnlen(record->HostName, sizeof record->HostName));
  t.ftp_port = record->FtpPort;
  return t;
}

}  // namespace yorb::comm
